// The page's one renderer: WebGL context, scene, camera, the hemisphere and sun
// lights, the horizon fog and the day-night lighting. Created once before any
// game session and kept for the page's life; sessions add and remove their own
// groups in `scene`.

import {
  BasicShadowMap,
  Color,
  DirectionalLight,
  Fog,
  HemisphereLight,
  Mesh,
  PCFShadowMap,
  PCFSoftShadowMap,
  PerspectiveCamera,
  Scene,
  Vector3,
  WebGLRenderer,
  type Material,
  type ShadowMapType,
} from 'three';
import { createDaylightCycle, createDaylightState } from './daylight';
import { readRenderFlags, type FlagStorage, type RenderFlags } from './render-flags';
import {
  clampManualPixelRatio,
  clampShadowMapSize,
  defaultPixelRatio,
  sunShadowFrame,
  type SunShadowFrame,
} from './view-budget';

export const BACKGROUND_HEX = 0x0e1116;
export const FOG_NEAR = 55;
export const FOG_FAR = 80;
const FOG_OFF_NEAR = 1_000_000;
const FOG_OFF_FAR = 2_000_000;
const SHADOW_MAP_SIZE = 2048;

export type ShadowFilterName = 'soft' | 'pcf' | 'basic';

const SHADOW_FILTERS: Readonly<Record<ShadowFilterName, ShadowMapType>> = {
  soft: PCFSoftShadowMap,
  pcf: PCFShadowMap,
  basic: BasicShadowMap,
};

export interface RendererView {
  readonly innerWidth: number;
  readonly innerHeight: number;
  readonly devicePixelRatio: number;
  addEventListener(type: 'resize', listener: () => void): void;
  removeEventListener(type: 'resize', listener: () => void): void;
}

export interface SceneRendererOptions {
  /** Where the render flags are read; the page's local storage by default. */
  storage?: FlagStorage | null;
  /** Size fallback, device pixel ratio and resize events; the page's window by default. */
  view?: RendererView;
}

export interface SceneRenderer {
  readonly renderer: WebGLRenderer;
  readonly scene: Scene;
  readonly camera: PerspectiveCamera;
  readonly ambient: HemisphereLight;
  readonly sun: DirectionalLight;
  resize(): void;
  render(): void;
  applyDaylight(dayFraction: number, season?: string | null): void;
  updateSunShadow(x: number, y: number, z: number, radius: number): void;
  setHorizonFog(on: boolean): boolean;
  setShadows(on: boolean): boolean;
  readonly shadowsEnabled: boolean;
  setShadowFilter(name: string): string;
  setShadowMapSize(size: unknown): number;
  shadowInfo(): { enabled: boolean; filter: string; mapSize: number };
  setPixelRatio(ratio?: unknown): number;
  readonly renderFlags: RenderFlags & { pixelRatio: number; defaultPixelRatio: number };
  dispose(): void;
}

export interface RendererContainer {
  readonly clientWidth: number;
  readonly clientHeight: number;
  appendChild(node: Node): unknown;
}

export function createSceneRenderer(container: RendererContainer, options: SceneRendererOptions = {}): SceneRenderer {
  const view = options.view ?? window;
  const flags = readRenderFlags(options.storage);

  const renderer = new WebGLRenderer({
    antialias: flags.antialias,
    preserveDrawingBuffer: flags.preserveDrawingBuffer,
  });
  renderer.shadowMap.enabled = true;
  renderer.shadowMap.type = PCFShadowMap;
  container.appendChild(renderer.domElement);

  const scene = new Scene();
  const background = new Color(BACKGROUND_HEX);
  scene.background = background;
  const fog = new Fog(BACKGROUND_HEX, FOG_NEAR, FOG_FAR);
  scene.fog = fog;

  const camera = new PerspectiveCamera(50, 1, 0.1, 2000);
  camera.position.set(40, 46, 40);
  camera.lookAt(0, 0, 0);

  const ambient = new HemisphereLight(0xffffff, 0x404040, 0.6);
  scene.add(ambient);

  const sun = new DirectionalLight(0xffffff, 1);
  sun.position.set(5, 10, 7);
  sun.castShadow = true;
  sun.shadow.mapSize.set(SHADOW_MAP_SIZE, SHADOW_MAP_SIZE);
  sun.shadow.bias = -0.0003;
  sun.shadow.normalBias = 0.03;
  scene.add(sun);
  scene.add(sun.target);
  // The sun never travels across the sky; only its colour and strength change.
  const sunDirection = new Vector3(5, 6.97, 7).normalize();
  const shadowFrame: SunShadowFrame = { half: 0, distance: 0, near: 0, far: 0, sunX: 0, sunY: 0, sunZ: 0 };

  const daylight = createDaylightCycle();
  const light = createDaylightState();

  let manualPixelRatio: number | null = null;
  let currentDefaultRatio = 1;

  function viewSize(): { width: number; height: number } {
    const width = container.clientWidth || view.innerWidth;
    const height = container.clientHeight || view.innerHeight;
    return { width, height };
  }

  function resize(): void {
    const { width, height } = viewSize();
    currentDefaultRatio = defaultPixelRatio(view.devicePixelRatio, width, height);
    renderer.setPixelRatio(manualPixelRatio ?? currentDefaultRatio);
    // The canvas style is set by hand below, so the renderer must leave it alone.
    renderer.setSize(width, height, false);
    renderer.domElement.style.width = `${width}px`;
    renderer.domElement.style.height = `${height}px`;
    camera.aspect = width / Math.max(1, height);
    camera.updateProjectionMatrix();
  }

  function markMaterialsForRecompile(): void {
    scene.traverse((object) => {
      const mesh = object as Mesh;
      if (!mesh.isMesh) return;
      const materials: Material[] = Array.isArray(mesh.material) ? mesh.material : [mesh.material];
      for (const material of materials) material.needsUpdate = true;
    });
  }

  function filterName(type: ShadowMapType): string {
    for (const name of Object.keys(SHADOW_FILTERS) as ShadowFilterName[]) {
      if (SHADOW_FILTERS[name] === type) return name;
    }
    return 'unknown';
  }

  const sceneRenderer: SceneRenderer = {
    renderer,
    scene,
    camera,
    ambient,
    sun,
    resize,

    render() {
      renderer.render(scene, camera);
    },

    applyDaylight(dayFraction, season) {
      daylight.compute(dayFraction, season, light);
      background.setRGB(light.sky.r, light.sky.g, light.sky.b);
      fog.color.copy(background);
      ambient.color.setRGB(light.ambientSky.r, light.ambientSky.g, light.ambientSky.b);
      ambient.groundColor.setRGB(light.ambientGround.r, light.ambientGround.g, light.ambientGround.b);
      ambient.intensity = light.ambientIntensity;
      sun.color.setRGB(light.sun.r, light.sun.g, light.sun.b);
      sun.intensity = light.sunIntensity;
    },

    updateSunShadow(x, y, z, radius) {
      sunShadowFrame(x, y, z, radius, sunDirection, shadowFrame);
      sun.target.position.set(x, y, z);
      sun.target.updateMatrixWorld();
      sun.position.set(shadowFrame.sunX, shadowFrame.sunY, shadowFrame.sunZ);
      const shadowCamera = sun.shadow.camera;
      shadowCamera.left = -shadowFrame.half;
      shadowCamera.right = shadowFrame.half;
      shadowCamera.top = shadowFrame.half;
      shadowCamera.bottom = -shadowFrame.half;
      shadowCamera.near = shadowFrame.near;
      shadowCamera.far = shadowFrame.far;
      shadowCamera.updateProjectionMatrix();
    },

    setHorizonFog(on) {
      const enabled = Boolean(on);
      fog.near = enabled ? FOG_NEAR : FOG_OFF_NEAR;
      fog.far = enabled ? FOG_FAR : FOG_OFF_FAR;
      return enabled;
    },

    setShadows(on) {
      const enabled = Boolean(on);
      if (renderer.shadowMap.enabled !== enabled) {
        renderer.shadowMap.enabled = enabled;
        markMaterialsForRecompile();
        if (enabled) renderer.shadowMap.needsUpdate = true;
      }
      return enabled;
    },

    get shadowsEnabled() {
      return renderer.shadowMap.enabled;
    },

    setShadowFilter(name) {
      if (Object.prototype.hasOwnProperty.call(SHADOW_FILTERS, name)) {
        const type = SHADOW_FILTERS[name as ShadowFilterName];
        if (renderer.shadowMap.type !== type) {
          renderer.shadowMap.type = type;
          markMaterialsForRecompile();
          renderer.shadowMap.needsUpdate = true;
        }
      }
      return filterName(renderer.shadowMap.type);
    },

    setShadowMapSize(size) {
      const current = sun.shadow.mapSize.x;
      const next = clampShadowMapSize(size, current);
      if (next !== current) {
        sun.shadow.mapSize.set(next, next);
        if (sun.shadow.map !== null) {
          sun.shadow.map.dispose();
          sun.shadow.map = null;
        }
        renderer.shadowMap.needsUpdate = true;
      }
      return next;
    },

    shadowInfo() {
      return {
        enabled: renderer.shadowMap.enabled,
        filter: filterName(renderer.shadowMap.type),
        mapSize: sun.shadow.mapSize.x,
      };
    },

    setPixelRatio(ratio) {
      if (ratio === undefined || ratio === null) {
        manualPixelRatio = null;
        resize();
        return renderer.getPixelRatio();
      }
      const clamped = clampManualPixelRatio(ratio);
      if (clamped === null) return renderer.getPixelRatio();
      manualPixelRatio = clamped;
      resize();
      return clamped;
    },

    get renderFlags() {
      return {
        antialias: flags.antialias,
        preserveDrawingBuffer: flags.preserveDrawingBuffer,
        lambert: flags.lambert,
        pixelRatio: renderer.getPixelRatio(),
        defaultPixelRatio: currentDefaultRatio,
      };
    },

    dispose() {
      view.removeEventListener('resize', resize);
      renderer.dispose();
      renderer.domElement.remove();
    },
  };

  resize();
  view.addEventListener('resize', resize);
  sceneRenderer.applyDaylight(0, null);
  return sceneRenderer;
}

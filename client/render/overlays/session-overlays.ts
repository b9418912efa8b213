// The session's ground overlays: the warmth, light and wear planning views (hidden until their keys show
// them) and the loose stones beside gravel paths, over the engine's reads. The session passes on every
// changed tile (structures, columns) and every wear band change, and updates them once a frame with the
// camera target.

import type { Camera, InstancedMesh, Material, Object3D, Scene, WebGLRenderer } from 'three';
import { prewarmMaterials } from '../buildings/prewarm';
import type { EngineHearth } from '../../engine/hearth';
import type { EngineWorld, WornTile } from '../../engine/world';
import type { WorldGround } from '../world-ground';
import { createLightOverlay, type LightOverlay } from './light-overlay';
import { createPathScatter, type PathScatter } from './path-scatter';
import type { ScatterWorld } from './scatter-layout';
import type { TileOverlayReadout } from './tile-overlay';
import { createWarmthOverlay, type WarmthOverlay } from './warmth-overlay';
import { createWornOverlay, type WornOverlay } from './worn-overlay';

export interface SessionOverlays {
  readonly warmth: WarmthOverlay;
  readonly light: LightOverlay;
  readonly worn: WornOverlay;
  readonly scatter: PathScatter;
  update(target: { x: number; z: number }, radius: number): void;
  /** A structure or column changed at a tile. */
  tileChanged(x: number, y: number): void;
  /** Some tile's wear band changed. */
  wearChanged(): void;
  /** Compiles the overlays' and stones' shaders, so the first key press or path stalls no frame. */
  prewarm(renderer: WebGLRenderer, scene: Scene, camera: Camera): void;
  readout(): { warmth: TileOverlayReadout; light: TileOverlayReadout; worn: TileOverlayReadout & { on: boolean }; scatter: ReturnType<PathScatter['readout']> };
  dispose(): void;
}

export interface SessionOverlaysOptions {
  parent: Object3D;
  ground: WorldGround;
  world: EngineWorld;
  hearth: Pick<EngineHearth, 'warmthOverlay' | 'lightOverlay'>;
  isWalkable(x: number, y: number): boolean;
  wornTiles(): readonly WornTile[];
}

/** The scatter's reads over the engine's world views (taken afresh each call) and walkability. */
export function engineScatterWorld(world: EngineWorld, ground: WorldGround, isWalkable: (x: number, y: number) => boolean): ScatterWorld {
  const { width, height } = world;
  const floor = world.tables.structures.indexOf('floor');
  const gravel = world.tables.floorMaterials.indexOf('gravel');
  return {
    width,
    height,
    seed: world.seed,
    heightAt: (x, y) => world.views().heights[y * width + x] ?? 0,
    isGravel: (x, y) => {
      const views = world.views();
      const i = y * width + x;
      return floor > 0 && gravel > 0 && views.structures[i] === floor && views.floorMaterials[i] === gravel;
    },
    hasStructure: (x, y) => (world.views().structures[y * width + x] ?? 0) !== 0,
    isWalkable,
    isWater: (x, y) => ground.isWater(x, y),
  };
}

export function createSessionOverlays(options: SessionOverlaysOptions): SessionOverlays {
  const { ground, hearth } = options;
  const warmth = createWarmthOverlay(ground, () => hearth.warmthOverlay());
  const light = createLightOverlay(ground, () => hearth.lightOverlay());
  const worn = createWornOverlay(ground, options.wornTiles);
  const scatter = createPathScatter(ground, engineScatterWorld(options.world, ground, options.isWalkable));
  options.parent.add(warmth.group, light.group, worn.group, scatter.mesh);
  return {
    warmth,
    light,
    worn,
    scatter,
    update(target, radius) {
      warmth.update(target.x, target.z, radius);
      light.update(target.x, target.z, radius);
      worn.update(target.x, target.z, radius);
      scatter.update(target.x, target.z, radius);
    },
    tileChanged(x, y) {
      // The quads stand on the ground and floors there; the light and warmth around walls change too.
      warmth.invalidate();
      light.invalidate();
      worn.invalidate();
      scatter.tileChanged(x, y);
    },
    wearChanged: () => worn.invalidate(),
    prewarm(renderer, scene, camera) {
      const overlayMaterial = (warmth.group.children[0] as InstancedMesh).material as Material;
      prewarmMaterials(renderer, scene, camera, [
        { material: scatter.mesh.material as Material, instanced: true, coloured: true },
        { material: overlayMaterial, instanced: true, coloured: true },
      ]);
    },
    readout: () => ({
      warmth: warmth.readout(),
      light: light.readout(),
      worn: { ...worn.readout(), on: worn.on },
      scatter: scatter.readout(),
    }),
    dispose() {
      warmth.dispose();
      light.dispose();
      worn.dispose();
      scatter.dispose();
    },
  };
}

// The orbit camera controller: turns mouse, wheel and keys into the camera
// rig's moves and places the scene's perspective camera from the rig. One per
// game session; `update` runs every frame on wall-clock time, paused or not.

import { Plane, Raycaster, Vector2, Vector3, type PerspectiveCamera } from 'three';
import { orbitOffset, streamRadiusFrom, type CameraLimits, type CameraWorld } from './camera-math';
import { asHeldKey, createCameraRig, type CameraRig, type Point3, type TrackSource } from './camera-rig';

/** The canvas as the controller uses it: events, size and cursor. */
export interface CameraCanvas extends EventTarget {
  readonly clientHeight: number;
  getBoundingClientRect(): { left: number; top: number; width: number; height: number };
  readonly style: { cursor: string };
}

export interface CameraControllerOptions {
  camera: PerspectiveCamera;
  canvas: CameraCanvas;
  world: CameraWorld;
  /** Whether a left-drag may pan now (refused while a tool or placement is active). */
  canPan?: () => boolean;
  /** Where mouse-move, mouse-up and keys are heard; the page's window by default. */
  keyTarget?: EventTarget;
  /** Wall clock in milliseconds; `performance.now` by default. */
  now?: () => number;
}

export interface CameraController {
  update(): void;
  focusOn(x: number, y: number, z: number): void;
  snapTo(x: number, y: number, z: number, zoom?: number | null): void;
  track(source: TrackSource): void;
  getTarget(): Point3;
  getYaw(): number;
  getDistance(): number;
  getLimits(): CameraLimits;
  getStreamRadius(): number;
  setZoomOutCap(developerCap: boolean): boolean;
  setCinePan(factor?: number | null): number;
  /** The cinematic factor in force (0: off). */
  getCinePan(): number;
  dispose(): void;
}

interface PointerLike {
  clientX: number;
  clientY: number;
}

/** True for key events typed into a text field or editable element. */
export function isTypingTarget(target: EventTarget | null): boolean {
  if (target === null || typeof target !== 'object') return false;
  const el = target as { tagName?: unknown; isContentEditable?: unknown };
  if (el.isContentEditable === true) return true;
  const tag = typeof el.tagName === 'string' ? el.tagName.toUpperCase() : '';
  return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT';
}

const CORNERS: readonly [number, number][] = [
  [-1, -1],
  [1, -1],
  [1, 1],
  [-1, 1],
];

export function createCameraController(options: CameraControllerOptions): CameraController {
  const { camera, canvas, world } = options;
  const canPan = options.canPan ?? (() => true);
  const keyTarget: EventTarget = options.keyTarget ?? window;
  const now = options.now ?? (() => performance.now());
  const rig: CameraRig = createCameraRig(world);

  const originalCursor = canvas.style.cursor;
  const raycaster = new Raycaster();
  const ndc = new Vector2();
  const plane = new Plane(new Vector3(0, 1, 0), 0);
  const hitPoint = new Vector3();
  const offset = { x: 0, y: 0, z: 0 };
  let dragMode: 'none' | 'pan' | 'rotate' = 'none';
  let lastX = 0;
  let lastY = 0;
  let lastTime = now();

  function place(): void {
    orbitOffset(rig.yaw(), rig.distance(), offset);
    const t = rig.target;
    camera.position.set(t.x + offset.x, t.y + offset.y, t.z + offset.z);
    camera.lookAt(t.x, t.y, t.z);
    camera.updateMatrixWorld();
  }

  /**
   * Where the ray through normalised screen point (nx, ny) meets the plane at
   * the target's height, written into `out`; null when it looks at the sky.
   */
  function hitOnTargetPlane(nx: number, ny: number, out: { x: number; z: number }): { x: number; z: number } | null {
    ndc.set(nx, ny);
    raycaster.setFromCamera(ndc, camera);
    plane.constant = -rig.target.y;
    const hit = raycaster.ray.intersectPlane(plane, hitPoint);
    if (hit === null) return null;
    out.x = hit.x;
    out.z = hit.z;
    return out;
  }

  // Reused every frame by the stream radius, which runs once per frame.
  const cornerPoints = CORNERS.map(() => ({ x: 0, z: 0 }));
  const cornerHits: ({ x: number; z: number } | null)[] = cornerPoints.slice();

  function onWheel(event: Event): void {
    const wheel = event as Event & PointerLike & { deltaY: number };
    event.preventDefault();
    const rect = canvas.getBoundingClientRect();
    let hit: { x: number; z: number } | null = null;
    if (rect.width > 0 && rect.height > 0) {
      const nx = ((wheel.clientX - rect.left) / rect.width) * 2 - 1;
      const ny = -((wheel.clientY - rect.top) / rect.height) * 2 + 1;
      hit = hitOnTargetPlane(nx, ny, { x: 0, z: 0 });
    }
    rig.zoom(wheel.deltaY, hit);
    place();
  }

  function onMouseDown(event: Event): void {
    const mouse = event as Event & PointerLike & { button: number };
    rig.cancelGlides();
    if (mouse.button === 0) {
      if (!canPan()) return;
      rig.cancelTracking();
      dragMode = 'pan';
      canvas.style.cursor = 'grabbing';
    } else if (mouse.button === 1) {
      // The middle button would otherwise start the browser's auto-scroll.
      event.preventDefault();
      dragMode = 'rotate';
    } else {
      return;
    }
    lastX = mouse.clientX;
    lastY = mouse.clientY;
  }

  function onMouseMove(event: Event): void {
    if (dragMode === 'none') return;
    const mouse = event as Event & PointerLike;
    const dx = mouse.clientX - lastX;
    const dy = mouse.clientY - lastY;
    lastX = mouse.clientX;
    lastY = mouse.clientY;
    if (dragMode === 'pan') rig.pan(dx, dy, canvas.clientHeight);
    else rig.rotate(dx);
    place();
  }

  function endDrag(): void {
    if (dragMode === 'pan') canvas.style.cursor = originalCursor;
    dragMode = 'none';
  }

  function onContextMenu(event: Event): void {
    event.preventDefault();
  }

  function onKeyDown(event: Event): void {
    if (isTypingTarget(event.target)) return;
    const keyEvent = event as Event & { key?: unknown; shiftKey?: boolean; repeat?: boolean };
    if (typeof keyEvent.key !== 'string') return;
    if (keyEvent.shiftKey === true && keyEvent.key.toLowerCase() === 'r') {
      // Holding the keys would restart the glide on every repeat and never let it land.
      if (keyEvent.repeat !== true) rig.reset();
      return;
    }
    const held = asHeldKey(keyEvent.key);
    if (held !== null) rig.pressKey(held);
  }

  function onKeyUp(event: Event): void {
    // Released even inside a text field, so a key held while focus moved never sticks.
    const keyEvent = event as Event & { key?: unknown };
    if (typeof keyEvent.key !== 'string') return;
    const held = asHeldKey(keyEvent.key);
    if (held !== null) rig.releaseKey(held);
  }

  function onBlur(): void {
    // A key let go while the window is in the background sends no key-up.
    rig.releaseAllKeys();
    endDrag();
  }

  canvas.addEventListener('wheel', onWheel, { passive: false });
  canvas.addEventListener('mousedown', onMouseDown);
  canvas.addEventListener('contextmenu', onContextMenu);
  keyTarget.addEventListener('mousemove', onMouseMove);
  keyTarget.addEventListener('mouseup', endDrag);
  keyTarget.addEventListener('keydown', onKeyDown);
  keyTarget.addEventListener('keyup', onKeyUp);
  keyTarget.addEventListener('blur', onBlur);
  place();

  return {
    update() {
      const t = now();
      const dt = (t - lastTime) / 1000;
      lastTime = t;
      rig.update(dt);
      place();
    },
    focusOn(x, y, z) {
      rig.focusOn(x, y, z);
    },
    snapTo(x, y, z, zoom) {
      rig.snapTo(x, y, z, zoom);
      place();
    },
    track(source) {
      rig.track(source);
    },
    getTarget: () => rig.target,
    getYaw: () => rig.yaw(),
    getDistance: () => rig.distance(),
    getLimits: () => rig.limits,
    getStreamRadius() {
      place();
      for (let i = 0; i < CORNERS.length; i++) {
        const [nx, ny] = CORNERS[i]!;
        cornerHits[i] = hitOnTargetPlane(nx, ny, cornerPoints[i]!);
      }
      return streamRadiusFrom(rig.distance(), rig.target.x, rig.target.z, cornerHits);
    },
    setZoomOutCap(developerCap) {
      const on = rig.setZoomOutCap(developerCap);
      place();
      return on;
    },
    setCinePan(factor) {
      return rig.setCinePan(factor);
    },
    getCinePan: () => rig.cinematicFactor(),
    dispose() {
      canvas.removeEventListener('wheel', onWheel);
      canvas.removeEventListener('mousedown', onMouseDown);
      canvas.removeEventListener('contextmenu', onContextMenu);
      keyTarget.removeEventListener('mousemove', onMouseMove);
      keyTarget.removeEventListener('mouseup', endDrag);
      keyTarget.removeEventListener('keydown', onKeyDown);
      keyTarget.removeEventListener('keyup', onKeyUp);
      keyTarget.removeEventListener('blur', onBlur);
      canvas.style.cursor = originalCursor;
    },
  };
}

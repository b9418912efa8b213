// A game session's share of the scene: its orbit camera, and each frame the sun
// shadow moved with the camera target and the daylight for the time of day.
// The session builds one, updates it every frame (paused or not) and disposes it.

import { groundHeightAt, type CameraWorld } from './camera-math';
import { createCameraController, type CameraController } from './camera-controller';
import type { Point3 } from './camera-rig';
import { standardDayFraction } from './daylight';
import type { SceneRenderer } from './scene-renderer';
import { createStandInGround, type StandInGround } from './stand-in-ground';

/** The time of day as the clock reports it: a phase index and how far into that phase. */
export interface DayPhase {
  index: number;
  elapsedInPhase: number;
  remainingInPhase: number;
}

export interface SessionScene {
  readonly camera: CameraController;
  /** Camera first, then shadows and daylight; returns the target and stream radius for this frame. */
  update(phase: DayPhase, season: string): { target: Point3; radius: number };
  /** The camera as the browser tests read it. */
  readout(): { target: Point3; yaw: number; distance: number; streamRadius: number };
  dispose(): void;
}

export interface SessionSceneOptions {
  scene: SceneRenderer;
  world: CameraWorld;
  canPan?: () => boolean;
  /** Where keys and mouse moves are heard; the page's window by default. */
  keyTarget?: EventTarget;
  /** Wall clock in milliseconds; `performance.now` by default. */
  now?: () => number;
  /** Draws the flat stand-in meadow; off once the terrain renderer draws the world. */
  standInGround?: boolean;
}

/** Zoom level of the opening view (0 = far, 1 = near). */
const OPENING_ZOOM = 0.8;

/** A world of one flat height, for the camera until the engine's height view is wired in. */
export function flatCameraWorld(width: number, height: number, layers = 0): CameraWorld {
  return {
    width,
    height,
    inBounds: (x, y) => x >= 0 && y >= 0 && x < width && y < height,
    getHeight: () => layers,
  };
}

/**
 * The camera's world over the engine's column heights, indexed y × width + x.
 * `heights` is asked each time, because a view into engine memory is replaced
 * whenever that memory grows.
 */
export function heightViewCameraWorld(
  width: number,
  height: number,
  heights: () => ArrayLike<number>,
): CameraWorld {
  const inBounds = (x: number, y: number): boolean =>
    Number.isInteger(x) && Number.isInteger(y) && x >= 0 && y >= 0 && x < width && y < height;
  return {
    width,
    height,
    inBounds,
    getHeight: (x, y) => (inBounds(x, y) ? (heights()[y * width + x] ?? 0) : 0),
  };
}

/** The share of a phase already elapsed, 0 for a phase of no length. */
export function phaseProgress(phase: DayPhase): number {
  const length = phase.elapsedInPhase + phase.remainingInPhase;
  return length > 0 ? phase.elapsedInPhase / length : 0;
}

export function createSessionScene(options: SessionSceneOptions): SessionScene {
  const { scene, world } = options;
  const camera = createCameraController({
    camera: scene.camera,
    canvas: scene.renderer.domElement,
    world,
    canPan: options.canPan,
    keyTarget: options.keyTarget,
    now: options.now,
  });
  let ground: StandInGround | null = null;
  if (options.standInGround !== false) {
    ground = createStandInGround(scene.scene, world.width, world.height, world.getHeight(world.width >> 1, world.height >> 1));
  }
  // The camera starts over the map centre.
  camera.snapTo(0, groundHeightAt(world, 0, 0), 0, OPENING_ZOOM);

  const frame = { target: camera.getTarget(), radius: 0 };
  return {
    camera,
    update(phase, season) {
      camera.update();
      const target = camera.getTarget();
      const radius = camera.getStreamRadius();
      scene.updateSunShadow(target.x, target.y, target.z, radius);
      scene.applyDaylight(standardDayFraction(phase.index, phaseProgress(phase)), season);
      frame.target = target;
      frame.radius = radius;
      return frame;
    },
    readout() {
      const t = camera.getTarget();
      return {
        target: { x: t.x, y: t.y, z: t.z },
        yaw: camera.getYaw(),
        distance: camera.getDistance(),
        streamRadius: frame.radius,
      };
    },
    dispose() {
      camera.dispose();
      ground?.dispose();
      ground = null;
    },
  };
}

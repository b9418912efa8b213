// The orbit camera's state and how input moves it: a target point, a yaw, a
// distance and a fixed pitch, with the reset, focus and follow glides and the
// developer cinematic mode. No three.js and no DOM here: the camera controller
// feeds it events and wall-clock steps and places the real camera from it.

import {
  ANIMATION_SECONDS,
  CINEMATIC_FACTOR_MAX,
  CINEMATIC_FACTOR_MIN,
  CINEMATIC_SNAP,
  CINEMATIC_TIME_CONSTANT,
  DEFAULT_YAW,
  FRAME_STEP_CAP,
  KEY_PAN_SPEED,
  KEY_ROTATE_SPEED,
  MOUSE_PAN_FACTOR,
  MOUSE_ROTATE_PER_PIXEL,
  WHEEL_ZOOM_STEP,
  cameraLimits,
  clamp,
  distanceForZoom,
  ease,
  groundHeightAt,
  shortestAngle,
  targetHeightFor,
  type CameraLimits,
  type CameraWorld,
} from './camera-math';

export interface Point3 {
  x: number;
  y: number;
  z: number;
}

export type TrackSource = () => Point3 | null | undefined;

export type HeldKey = 'q' | 'e' | 'w' | 'a' | 's' | 'd';

const HELD_KEYS: readonly HeldKey[] = ['q', 'e', 'w', 'a', 's', 'd'];
const TRACK_CANCELLING_KEYS: readonly HeldKey[] = ['w', 'a', 's', 'd'];

export function asHeldKey(key: string): HeldKey | null {
  const k = key.toLowerCase();
  return (HELD_KEYS as readonly string[]).includes(k) ? (k as HeldKey) : null;
}

interface Glide {
  elapsed: number;
  startTarget: Point3;
}

interface ResetGlide extends Glide {
  startYaw: number;
  startDistance: number;
}

interface FocusGlide extends Glide {
  goal: Point3;
}

interface Tracking {
  source: TrackSource;
  /** Blend-in from the target at the moment tracking began; null once done. */
  blend: Glide | null;
}

export interface CameraRig {
  readonly limits: CameraLimits;
  readonly target: Point3;
  yaw(): number;
  distance(): number;
  zoomCap(): number;
  cinematicFactor(): number;
  /** Advances glides and key movement by dt seconds (capped at 0.1); true when the view moved. */
  update(dt: number): boolean;
  pressKey(key: HeldKey): void;
  releaseKey(key: HeldKey): void;
  releaseAllKeys(): void;
  isHeld(key: HeldKey): boolean;
  focusOn(x: number, y: number, z: number): void;
  snapTo(x: number, y: number, z: number, zoom?: number | null): void;
  track(source: TrackSource): void;
  reset(): void;
  /** A mouse-button press or wheel event: reset and focus glides stop. */
  cancelGlides(): void;
  cancelTracking(): void;
  isTracking(): boolean;
  isGliding(): boolean;
  /**
   * One wheel event. `hit` is where the ray under the cursor met the plane at
   * the target's current height, or null when it looks at the sky.
   */
  zoom(deltaY: number, hit: { x: number; z: number } | null): void;
  pan(dx: number, dy: number, canvasHeight: number): void;
  rotate(dx: number): void;
  setZoomOutCap(developerCap: boolean): boolean;
  setCinePan(factor?: number | null): number;
}

export function createCameraRig(world: CameraWorld): CameraRig {
  const limits = cameraLimits(world.width, world.height);
  let cap = limits.playerCap;
  let yaw = DEFAULT_YAW;
  let distance = Math.min(limits.maxDistance, cap);
  const target: Point3 = { x: 0, y: limits.defaultHeight, z: 0 };

  let resetGlide: ResetGlide | null = null;
  let focusGlide: FocusGlide | null = null;
  let tracking: Tracking | null = null;

  const held = new Set<HeldKey>();
  let cineFactor = 0;
  const smooth = { rotate: 0, strafe: 0, forward: 0 };

  function clampTarget(): void {
    target.x = clamp(target.x, -limits.halfWidth, limits.halfWidth);
    target.z = clamp(target.z, -limits.halfHeight, limits.halfHeight);
  }

  function applyHeightRule(): void {
    target.y = targetHeightFor(distance, groundHeightAt(world, target.x, target.z), limits);
  }

  function copyTarget(): Point3 {
    return { x: target.x, y: target.y, z: target.z };
  }

  function anyHeld(): boolean {
    return held.size > 0;
  }

  function key(k: HeldKey): number {
    return held.has(k) ? 1 : 0;
  }

  function smoothInput(current: number, raw: number, k: number): number {
    const next = current + (raw - current) * k;
    return raw === 0 && Math.abs(next) < CINEMATIC_SNAP ? 0 : next;
  }

  function advanceReset(glide: ResetGlide, dt: number): void {
    glide.elapsed += dt;
    const p = Math.min(glide.elapsed / ANIMATION_SECONDS, 1);
    const e = ease(p);
    yaw = glide.startYaw + shortestAngle(DEFAULT_YAW - glide.startYaw) * e;
    distance = glide.startDistance + (Math.min(limits.maxDistance, cap) - glide.startDistance) * e;
    target.x = glide.startTarget.x + (0 - glide.startTarget.x) * e;
    target.y = glide.startTarget.y + (limits.defaultHeight - glide.startTarget.y) * e;
    target.z = glide.startTarget.z + (0 - glide.startTarget.z) * e;
    if (p >= 1) resetGlide = null;
  }

  function advanceFocus(glide: FocusGlide, dt: number): void {
    glide.elapsed += dt;
    const p = Math.min(glide.elapsed / ANIMATION_SECONDS, 1);
    const e = ease(p);
    target.x = glide.startTarget.x + (glide.goal.x - glide.startTarget.x) * e;
    target.y = glide.startTarget.y + (glide.goal.y - glide.startTarget.y) * e;
    target.z = glide.startTarget.z + (glide.goal.z - glide.startTarget.z) * e;
    if (p >= 1) focusGlide = null;
  }

  function advanceTracking(follow: Tracking, dt: number): boolean {
    const point = follow.source();
    if (point == null) {
      tracking = null;
      return false;
    }
    const px = clamp(point.x, -limits.halfWidth, limits.halfWidth);
    const pz = clamp(point.z, -limits.halfHeight, limits.halfHeight);
    const blend = follow.blend;
    if (blend !== null) {
      blend.elapsed += dt;
      const p = Math.min(blend.elapsed / ANIMATION_SECONDS, 1);
      const e = ease(p);
      target.x = blend.startTarget.x + (px - blend.startTarget.x) * e;
      target.y = blend.startTarget.y + (point.y - blend.startTarget.y) * e;
      target.z = blend.startTarget.z + (pz - blend.startTarget.z) * e;
      if (p >= 1) follow.blend = null;
    } else {
      target.x = px;
      target.y = point.y;
      target.z = pz;
    }
    return true;
  }

  const rig: CameraRig = {
    limits,
    target,
    yaw: () => yaw,
    distance: () => distance,
    zoomCap: () => cap,
    cinematicFactor: () => cineFactor,

    update(rawDt) {
      const dt = Number.isFinite(rawDt) ? clamp(rawDt, 0, FRAME_STEP_CAP) : 0;
      if (resetGlide !== null) {
        if (anyHeld()) {
          resetGlide = null;
        } else {
          advanceReset(resetGlide, dt);
          return true;
        }
      } else if (focusGlide !== null) {
        if (anyHeld()) {
          focusGlide = null;
        } else {
          advanceFocus(focusGlide, dt);
          return true;
        }
      }

      let changed = false;
      if (tracking !== null) changed = advanceTracking(tracking, dt);

      const rotate = key('e') - key('q');
      const strafe = key('a') - key('d');
      const forward = key('w') - key('s');
      let m = 1;
      if (cineFactor > 0) {
        const k = 1 - Math.exp(-dt / CINEMATIC_TIME_CONSTANT);
        smooth.rotate = smoothInput(smooth.rotate, rotate, k);
        smooth.strafe = smoothInput(smooth.strafe, strafe, k);
        smooth.forward = smoothInput(smooth.forward, forward, k);
        m = cineFactor;
      } else {
        smooth.rotate = rotate;
        smooth.strafe = strafe;
        smooth.forward = forward;
      }

      if (smooth.rotate !== 0) {
        yaw += smooth.rotate * KEY_ROTATE_SPEED * m * dt;
        changed = true;
      }
      if (smooth.strafe !== 0 || smooth.forward !== 0) {
        const step = distance * KEY_PAN_SPEED * m * dt;
        const cos = Math.cos(yaw);
        const sin = Math.sin(yaw);
        target.x += -smooth.strafe * step * cos - smooth.forward * step * sin;
        target.z += smooth.strafe * step * sin - smooth.forward * step * cos;
        clampTarget();
        changed = true;
      }
      return changed;
    },

    pressKey(k) {
      held.add(k);
      if (TRACK_CANCELLING_KEYS.includes(k)) tracking = null;
    },
    releaseKey(k) {
      held.delete(k);
    },
    releaseAllKeys() {
      held.clear();
    },
    isHeld: (k) => held.has(k),

    focusOn(x, y, z) {
      resetGlide = null;
      tracking = null;
      focusGlide = {
        elapsed: 0,
        startTarget: copyTarget(),
        goal: {
          x: clamp(x, -limits.halfWidth, limits.halfWidth),
          y,
          z: clamp(z, -limits.halfHeight, limits.halfHeight),
        },
      };
    },

    snapTo(x, y, z, zoom) {
      resetGlide = null;
      focusGlide = null;
      tracking = null;
      target.x = x;
      target.y = y;
      target.z = z;
      clampTarget();
      if (zoom != null && Number.isFinite(zoom)) distance = distanceForZoom(zoom, limits, cap);
    },

    track(source) {
      resetGlide = null;
      focusGlide = null;
      tracking = { source, blend: { elapsed: 0, startTarget: copyTarget() } };
    },

    reset() {
      focusGlide = null;
      tracking = null;
      resetGlide = { elapsed: 0, startTarget: copyTarget(), startYaw: yaw, startDistance: distance };
    },

    cancelGlides() {
      resetGlide = null;
      focusGlide = null;
    },
    cancelTracking() {
      tracking = null;
    },
    isTracking: () => tracking !== null,
    isGliding: () => resetGlide !== null || focusGlide !== null,

    zoom(deltaY, hit) {
      rig.cancelGlides();
      // A sideways swipe on a touchpad carries no vertical delta and is not a zoom.
      if (deltaY === 0 || !Number.isFinite(deltaY)) return;
      const factor = deltaY > 0 ? WHEEL_ZOOM_STEP : 1 / WHEEL_ZOOM_STEP;
      const before = distance;
      distance = clamp(distance * factor, limits.minDistance, cap);
      const ratio = distance / before;
      if (ratio !== 1 && hit !== null) {
        target.x = hit.x + (target.x - hit.x) * ratio;
        target.z = hit.z + (target.z - hit.z) * ratio;
        clampTarget();
      }
      applyHeightRule();
    },

    pan(dx, dy, canvasHeight) {
      const s = (distance * MOUSE_PAN_FACTOR * limits.spanTiles) / Math.max(canvasHeight, 1);
      const cos = Math.cos(yaw);
      const sin = Math.sin(yaw);
      target.x += -dx * s * cos - dy * s * sin;
      target.z += dx * s * sin - dy * s * cos;
      clampTarget();
    },

    rotate(dx) {
      yaw += dx * MOUSE_ROTATE_PER_PIXEL;
    },

    setZoomOutCap(developerCap) {
      const on = Boolean(developerCap);
      cap = on ? limits.developerCap : limits.playerCap;
      if (distance > cap) {
        distance = cap;
        applyHeightRule();
      }
      return on;
    },

    setCinePan(factor) {
      const f = Number(factor ?? 0);
      if (!Number.isFinite(f) || f === 0) {
        cineFactor = 0;
        smooth.rotate = 0;
        smooth.strafe = 0;
        smooth.forward = 0;
      } else {
        cineFactor = clamp(f, CINEMATIC_FACTOR_MIN, CINEMATIC_FACTOR_MAX);
      }
      return cineFactor;
    },
  };
  return rig;
}

import { describe, expect, it } from 'vitest';
import type { CameraWorld } from './camera-math';
import { createCameraRig, type CameraRig } from './camera-rig';

function flatWorld(width = 1088, height = 1088, layers = 7): CameraWorld {
  return {
    width,
    height,
    inBounds: (x, y) => x >= 0 && y >= 0 && x < width && y < height,
    getHeight: () => layers,
  };
}

const GROUND = (7 + 1) * 0.25;

/** A rig turned to yaw 0: the camera sits towards +z, screen right is +x. */
function rigFacingNorth(world: CameraWorld = flatWorld()): CameraRig {
  const rig = createCameraRig(world);
  rig.rotate(-Math.PI / 4 / 0.005);
  expect(rig.yaw()).toBeCloseTo(0, 12);
  return rig;
}

/** 0.225 s in steps under the 0.1 s frame cap: half of a 0.45 s glide. */
function halfwayThroughGlide(rig: CameraRig): void {
  for (let i = 0; i < 3; i++) rig.update(0.075);
}

function targetOf(rig: CameraRig): [number, number, number] {
  return [rig.target.x, rig.target.y, rig.target.z];
}

function expectTarget(rig: CameraRig, x: number, y: number, z: number): void {
  expect(rig.target.x).toBeCloseTo(x, 9);
  expect(rig.target.y).toBeCloseTo(y, 9);
  expect(rig.target.z).toBeCloseTo(z, 9);
}

describe('the camera at creation', () => {
  it('orbits the centre at the default height, yaw π/4, at the player zoom-out cap', () => {
    const rig = createCameraRig(flatWorld());
    expectTarget(rig, 0, 24, 0);
    expect(rig.yaw()).toBe(Math.PI / 4);
    expect(rig.distance()).toBeCloseTo(18.144, 12);
    expect(rig.zoomCap()).toBeCloseTo(18.144, 12);
  });
});

describe('keys', () => {
  it.each([
    // key, expected target movement per unit step at yaw 0
    ['w', 0, -1],
    ['s', 0, 1],
    ['a', -1, 0],
    ['d', 1, 0],
  ])('%s moves the target on the ground plane', (key, ux, uz) => {
    const rig = rigFacingNorth();
    rig.pressKey(key as 'w');
    rig.update(0.05);
    const step = 18.144 * 1.6 * 0.05;
    expectTarget(rig, ux * step, 24, uz * step);
  });

  it('e and q turn the yaw at 1.4 rad/s, and opposite keys cancel out', () => {
    const rig = createCameraRig(flatWorld());
    rig.pressKey('e');
    rig.update(0.1);
    expect(rig.yaw()).toBeCloseTo(Math.PI / 4 + 0.14, 12);
    rig.pressKey('q');
    rig.update(0.1);
    expect(rig.yaw()).toBeCloseTo(Math.PI / 4 + 0.14, 12);
    rig.releaseKey('e');
    rig.update(0.1);
    expect(rig.yaw()).toBeCloseTo(Math.PI / 4, 12);
  });

  it('moves after a long stall as if 0.1 s had passed, and not at all for a bad step', () => {
    const a = rigFacingNorth();
    const b = rigFacingNorth();
    a.pressKey('w');
    b.pressKey('w');
    a.update(5);
    b.update(0.1);
    expect(targetOf(a)).toEqual(targetOf(b));
    for (const dt of [Number.NaN, -1, Infinity]) a.update(dt);
    expect(targetOf(a)).toEqual(targetOf(b));
  });

  it('never carries the target past the edges of the world', () => {
    const rig = createCameraRig(flatWorld(512, 256));
    rig.pressKey('w');
    rig.pressKey('a');
    for (let i = 0; i < 500; i++) rig.update(0.1);
    expect(Math.abs(rig.target.x)).toBeLessThanOrEqual(64);
    expect(Math.abs(rig.target.z)).toBeLessThanOrEqual(32);
    expect(rig.target.x === -64 || rig.target.z === -32).toBe(true);
  });
});

describe('the focus glide', () => {
  it('eases the target to the clamped goal over 0.45 s', () => {
    const rig = createCameraRig(flatWorld());
    rig.focusOn(500, 3, -20);
    halfwayThroughGlide(rig);
    // Halfway through, the cubic ease is exactly half way.
    expectTarget(rig, 68, 13.5, -10);
    expect(rig.isGliding()).toBe(true);
    rig.update(0.1);
    rig.update(0.1);
    expect(rig.isGliding()).toBe(true);
    rig.update(0.1);
    expectTarget(rig, 136, 3, -20);
    expect(rig.isGliding()).toBe(false);
  });

  it('ends in the frame that sees a held key, and that key moves the target in the same frame', () => {
    const rig = rigFacingNorth();
    rig.focusOn(10, 2, 10);
    rig.update(0.1);
    const [x, y, z] = targetOf(rig);
    rig.pressKey('w');
    rig.update(0.05);
    expect(rig.isGliding()).toBe(false);
    expectTarget(rig, x, y, z - 18.144 * 1.6 * 0.05);
  });

  it('is stopped by a mouse press or wheel, and replaced by a snap', () => {
    const rig = createCameraRig(flatWorld());
    rig.focusOn(10, 2, 10);
    rig.update(0.1);
    rig.cancelGlides();
    const before = targetOf(rig);
    rig.update(0.1);
    expect(targetOf(rig)).toEqual(before);

    rig.focusOn(10, 2, 10);
    rig.snapTo(-5, 1, 5);
    rig.update(0.1);
    expectTarget(rig, -5, 1, 5);
  });
});

describe('the reset glide (Shift+R)', () => {
  it('returns yaw, distance and target to the opening view by the shorter way round', () => {
    const rig = createCameraRig(flatWorld());
    rig.setZoomOutCap(true);
    rig.snapTo(40, 3, -30, 1);
    // Turn a full circle and a half radian on: the way home is half a radian back.
    rig.rotate((2 * Math.PI + 0.5) / 0.005);
    const startYaw = rig.yaw();
    rig.reset();
    halfwayThroughGlide(rig);
    expect(rig.yaw()).toBeCloseTo(startYaw - 0.25, 9);
    expect(rig.distance()).toBeCloseTo(5 + (86.4 - 5) / 2, 9);
    expectTarget(rig, 20, 3 + (24 - 3) / 2, -15);
    rig.update(0.1);
    rig.update(0.1);
    rig.update(0.1);
    expect(rig.isGliding()).toBe(false);
    expect(rig.yaw()).toBeCloseTo(Math.PI / 4 + 2 * Math.PI, 9);
    expect(rig.distance()).toBeCloseTo(86.4, 9);
    expectTarget(rig, 0, 24, 0);
  });

  it('lands at the player cap when the player cap is in force', () => {
    const rig = createCameraRig(flatWorld());
    rig.snapTo(4, 2, 4, 1);
    rig.reset();
    for (let i = 0; i < 5; i++) rig.update(0.1);
    expect(rig.distance()).toBeCloseTo(18.144, 9);
  });

  it('gives way to a held key and stops following', () => {
    const rig = createCameraRig(flatWorld());
    rig.track(() => ({ x: 5, y: 2, z: 5 }));
    rig.reset();
    expect(rig.isTracking()).toBe(false);
    rig.pressKey('q');
    rig.update(0.1);
    expect(rig.isGliding()).toBe(false);
    expect(rig.yaw()).toBeCloseTo(Math.PI / 4 - 0.14, 12);
  });
});

describe('following a moving point', () => {
  it('blends in over 0.45 s, then follows exactly, clamped to the world', () => {
    const rig = createCameraRig(flatWorld());
    const point = { x: 10, y: 4, z: -6 };
    rig.track(() => point);
    halfwayThroughGlide(rig);
    expectTarget(rig, 5, 14, -3);
    for (let i = 0; i < 3; i++) rig.update(0.1);
    expectTarget(rig, 10, 4, -6);
    point.x = 900;
    rig.update(0.016);
    expectTarget(rig, 136, 4, -6);
  });

  it('ends when the source has nothing to give', () => {
    const rig = createCameraRig(flatWorld());
    let alive = true;
    rig.track(() => (alive ? { x: 1, y: 2, z: 3 } : null));
    for (let i = 0; i < 5; i++) rig.update(0.1);
    alive = false;
    rig.update(0.1);
    expect(rig.isTracking()).toBe(false);
    expectTarget(rig, 1, 2, 3);
  });

  it.each([
    ['w', false],
    ['a', false],
    ['s', false],
    ['d', false],
    ['q', true],
    ['e', true],
  ])('pressing %s keeps following: %s', (key, keeps) => {
    const rig = createCameraRig(flatWorld());
    rig.track(() => ({ x: 1, y: 2, z: 3 }));
    rig.pressKey(key as 'w');
    expect(rig.isTracking()).toBe(keeps);
  });

  it('is cancelled by a focus glide and by a snap', () => {
    const rig = createCameraRig(flatWorld());
    rig.track(() => ({ x: 1, y: 2, z: 3 }));
    rig.focusOn(0, 0, 0);
    expect(rig.isTracking()).toBe(false);
    rig.track(() => ({ x: 1, y: 2, z: 3 }));
    rig.snapTo(0, 0, 0);
    expect(rig.isTracking()).toBe(false);
  });
});

describe('wheel zoom', () => {
  it('zooms toward the point under the cursor', () => {
    const rig = createCameraRig(flatWorld());
    rig.snapTo(2, 24, 2);
    rig.zoom(-100, { x: 6, z: -2 });
    const ratio = 1 / 1.06;
    expect(rig.distance()).toBeCloseTo(18.144 * ratio, 12);
    expect(rig.target.x).toBeCloseTo(6 + (2 - 6) * ratio, 12);
    expect(rig.target.z).toBeCloseTo(-2 + (2 + 2) * ratio, 12);
    const t = (18.144 * ratio - 5) / 81.4;
    expect(rig.target.y).toBeCloseTo(GROUND + (24 - GROUND) * t, 12);
  });

  it('over the sky changes the distance but not where the target stands', () => {
    const rig = createCameraRig(flatWorld());
    rig.snapTo(2, 24, 2);
    rig.zoom(-100, null);
    expect(rig.distance()).toBeCloseTo(18.144 / 1.06, 12);
    expect([rig.target.x, rig.target.z]).toEqual([2, 2]);
  });

  it('stops at the cap and at the minimum, where the target stays put and sits on the ground', () => {
    const rig = createCameraRig(flatWorld());
    rig.snapTo(2, 9, 2);
    rig.zoom(100, { x: 50, z: 50 });
    expect(rig.distance()).toBeCloseTo(18.144, 12);
    expect([rig.target.x, rig.target.z]).toEqual([2, 2]);
    for (let i = 0; i < 60; i++) rig.zoom(-1, null);
    expect(rig.distance()).toBe(5);
    rig.zoom(-1, { x: 50, z: 50 });
    expect([rig.target.x, rig.target.z]).toEqual([2, 2]);
    expect(rig.target.y).toBe(GROUND);
  });

  it('ignores a sideways swipe, though it still stops a glide', () => {
    const rig = createCameraRig(flatWorld());
    rig.focusOn(10, 2, 10);
    rig.zoom(0, { x: 1, z: 1 });
    expect(rig.isGliding()).toBe(false);
    expect(rig.distance()).toBeCloseTo(18.144, 12);
    expectTarget(rig, 0, 24, 0);
  });
});

describe('mouse drags', () => {
  it('pan grabs the ground: dragging right moves the view right, so the target moves left', () => {
    const rig = rigFacingNorth();
    rig.pan(10, 0, 600);
    const s = (18.144 * 0.022 * 768) / 600;
    expectTarget(rig, -10 * s, 24, 0);
    rig.pan(0, 10, 600);
    expectTarget(rig, -10 * s, 24, -10 * s);
  });

  it('pan stops at the edges of the world', () => {
    const rig = createCameraRig(flatWorld());
    rig.pan(-1e6, 3e6, 600);
    expect(Math.abs(rig.target.x)).toBe(136);
    expect(Math.abs(rig.target.z)).toBe(136);
  });

  it('rotate turns 0.005 rad per pixel', () => {
    const rig = createCameraRig(flatWorld());
    rig.rotate(100);
    expect(rig.yaw()).toBeCloseTo(Math.PI / 4 + 0.5, 12);
  });
});

describe('the zoom-out cap', () => {
  it('the developer cap lets the view out to L × 1.15; going back pulls it in and lowers the target', () => {
    const rig = createCameraRig(flatWorld());
    expect(rig.setZoomOutCap(true)).toBe(true);
    for (let i = 0; i < 60; i++) rig.zoom(1, null);
    expect(rig.distance()).toBeCloseTo(99.36, 9);
    expect(rig.target.y).toBeCloseTo(24, 12);
    expect(rig.setZoomOutCap(false)).toBe(false);
    expect(rig.distance()).toBeCloseTo(18.144, 12);
    expect(rig.target.y).toBeCloseTo(GROUND + (24 - GROUND) * ((18.144 - 5) / 81.4), 12);
  });

  it('a snap with a zoom level respects the cap in force', () => {
    const rig = createCameraRig(flatWorld());
    rig.snapTo(0, 2, 0, 0.8);
    expect(rig.distance()).toBeCloseTo(18.144, 12);
    rig.setZoomOutCap(true);
    rig.snapTo(0, 2, 0, 0.8);
    expect(rig.distance()).toBeCloseTo(86.4 - 81.4 * 0.8, 12);
  });
});

describe('cinematic mode', () => {
  it.each([
    [0.3, 0.3],
    [5, 1],
    [0.01, 0.05],
    [-2, 0.05],
    [0, 0],
    [null, 0],
    [undefined, 0],
  ])('a factor of %s is in force as %s', (factor, expected) => {
    const rig = createCameraRig(flatWorld());
    expect(rig.setCinePan(factor)).toBe(expected);
    expect(rig.cinematicFactor()).toBe(expected);
  });

  it('eases a released key out with a 0.45 s time constant and stops below 0.01', () => {
    const rig = rigFacingNorth();
    rig.setCinePan(0.3);
    const dt = 0.05;
    rig.pressKey('w');
    for (let i = 0; i < 200; i++) rig.update(dt);
    rig.releaseKey('w');

    // The target's movement per frame reveals the smoothed forward input.
    const inputs: number[] = [];
    for (let i = 0; i < 200; i++) {
      const z = rig.target.z;
      rig.update(dt);
      inputs.push((z - rig.target.z) / (18.144 * 1.6 * 0.3 * dt));
    }
    const moving = inputs.filter((v) => v !== 0);
    expect(moving.length).toBeGreaterThan(10);
    expect(inputs.slice(moving.length).every((v) => v === 0)).toBe(true);
    for (let i = 1; i < moving.length; i++) {
      expect(moving[i]! / moving[i - 1]!).toBeCloseTo(Math.exp(-dt / 0.45), 6);
    }
    expect(moving[moving.length - 1]!).toBeGreaterThanOrEqual(0.01);
    expect(moving[moving.length - 1]! * Math.exp(-dt / 0.45)).toBeLessThan(0.01);
  });

  it('turning it off drops the smoothed inputs at once', () => {
    const rig = rigFacingNorth();
    rig.setCinePan(0.3);
    rig.pressKey('w');
    for (let i = 0; i < 10; i++) rig.update(0.1);
    rig.releaseKey('w');
    rig.setCinePan(0);
    const z = rig.target.z;
    rig.update(0.1);
    expect(rig.target.z).toBe(z);
  });
});

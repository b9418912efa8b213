import { describe, expect, it } from 'vitest';
import {
  cameraLimits,
  distanceForZoom,
  ease,
  groundHeightAt,
  shortestAngle,
  streamRadiusFrom,
  targetHeightFor,
  type CameraWorld,
} from './camera-math';

describe('limits from the world size', () => {
  it.each([
    // width, height, span, min, L, player cap, developer cap, H, half width, half height
    [1088, 1088, 192, 5, 86.4, 18.144, 99.36, 24, 136, 136],
    [512, 512, 128, 5, 57.6, 12.096, 66.24, 16, 64, 64],
    [512, 256, 128, 5, 57.6, 12.096, 66.24, 16, 64, 32],
    [32, 32, 8, 3.6, 3.6, 0.756, 4.14, 1, 4, 4],
  ])('a %i × %i world', (w, h, span, min, max, player, dev, height, hw, hh) => {
    const limits = cameraLimits(w, h);
    expect(limits.span).toBeCloseTo(span, 12);
    expect(limits.spanTiles).toBeCloseTo(span / 0.25, 12);
    expect(limits.minDistance).toBeCloseTo(min, 12);
    expect(limits.maxDistance).toBeCloseTo(max, 12);
    expect(limits.playerCap).toBeCloseTo(player, 12);
    expect(limits.developerCap).toBeCloseTo(dev, 12);
    expect(limits.defaultHeight).toBeCloseTo(height, 12);
    expect(limits.halfWidth).toBe(hw);
    expect(limits.halfHeight).toBe(hh);
  });
});

describe('the ease and the angle difference', () => {
  it.each([
    [0, 0],
    [0.25, 0.0625],
    [0.5, 0.5],
    [0.75, 0.9375],
    [1, 1],
  ])('ease(%s) = %s', (p, e) => {
    expect(ease(p)).toBeCloseTo(e, 12);
  });

  it.each([
    [0, 0],
    [Math.PI, Math.PI],
    [-Math.PI, Math.PI],
    [1.5 * Math.PI, -0.5 * Math.PI],
    [-1.5 * Math.PI, 0.5 * Math.PI],
    [5 * Math.PI + 0.25, -Math.PI + 0.25],
    [-0.3, -0.3],
  ])('shortestAngle(%s) = %s', (delta, expected) => {
    expect(shortestAngle(delta)).toBeCloseTo(expected, 12);
  });
});

describe('ground height under a scene point', () => {
  // Heights tell their column apart: x × 100 + y layers.
  const world: CameraWorld = {
    width: 8,
    height: 4,
    inBounds: (x, y) => x >= 0 && y >= 0 && x < 8 && y < 4,
    getHeight: (x, y) => x * 100 + y,
  };

  it.each([
    // scene x, scene z, column x, column y
    [-1, -0.5, 0, 0],
    [-0.76, -0.26, 0, 0],
    [-0.75, -0.25, 1, 1],
    [0, 0, 4, 2],
    [0.99, 0.49, 7, 3],
  ])('point (%s, %s) reads column (%i, %i)', (x, z, cx, cy) => {
    expect(groundHeightAt(world, x, z)).toBeCloseTo((cx * 100 + cy + 1) * 0.25, 12);
  });

  it.each([
    [-1.01, 0],
    [1, 0],
    [0, -0.51],
    [0, 0.5],
  ])('outside the world at (%s, %s) it is the top of layer 0', (x, z) => {
    expect(groundHeightAt(world, x, z)).toBe(0.25);
  });
});

describe('the target height rule', () => {
  const limits = cameraLimits(1088, 1088);

  it.each([
    // distance, ground, target height
    [5, 2, 2],
    [2, 2, 2],
    [86.4, 2, 24],
    [99.36, 2, 24],
    [45.7, 2, 2 + 22 * 0.5],
    [18.144, 0.25, 0.25 + 23.75 * ((18.144 - 5) / 81.4)],
  ])('at distance %s over ground %s the target sits at %s', (distance, ground, y) => {
    expect(targetHeightFor(distance, ground, limits)).toBeCloseTo(y, 12);
  });

  it('stays a number on a world too small to zoom at all', () => {
    const tiny = cameraLimits(16, 16);
    expect(tiny.minDistance).toBe(tiny.maxDistance);
    expect(targetHeightFor(tiny.minDistance, 0.25, tiny)).toBe(tiny.defaultHeight);
  });
});

describe('distance for a zoom level', () => {
  const limits = cameraLimits(1088, 1088);

  it.each([
    // zoom, cap, distance
    [0.8, limits.playerCap, limits.playerCap],
    [0.8, limits.developerCap, 86.4 - 81.4 * 0.8],
    [0, limits.developerCap, 86.4],
    [1, limits.developerCap, 5],
    [3, limits.developerCap, 5],
    [-1, limits.developerCap, 86.4],
  ])('zoom %s under cap %s is distance %s', (zoom, cap, distance) => {
    expect(distanceForZoom(zoom, limits, cap)).toBeCloseTo(distance, 12);
  });
});

describe('the stream radius from the screen corners', () => {
  it('is the distance itself when every corner lands nearer than it', () => {
    const hits = [
      { x: 1, z: 1 },
      { x: -2, z: 1 },
      { x: 0, z: 3 },
      { x: 2, z: -2 },
    ];
    expect(streamRadiusFrom(8, 0, 0, hits)).toBe(8);
  });

  it('is the farthest corner from the target when that is beyond the distance', () => {
    const hits = [
      { x: 13, z: 4 },
      { x: 10, z: 10 },
      { x: 10, z: 0 },
      { x: 10, z: -10 },
    ];
    expect(streamRadiusFrom(8, 10, 0, hits)).toBeCloseTo(10, 12);
  });

  it('is capped at 90, and a corner above the horizon means the cap', () => {
    expect(streamRadiusFrom(8, 0, 0, [{ x: 200, z: 0 }])).toBe(90);
    expect(streamRadiusFrom(8, 0, 0, [{ x: 1, z: 0 }, null])).toBe(90);
    expect(streamRadiusFrom(120, 0, 0, [])).toBe(90);
  });
});

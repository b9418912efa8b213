import { Matrix4, Vector3 } from 'three';
import { describe, expect, it } from 'vitest';
import type { WorldGround } from '../world-ground';
import { FISH_PER_SHOAL, SHOALS, createFishShoals } from './fish-shoals';

/** A 200 × 200 world, water east of x = 100 (a lake), land west of it. */
function lakeside(): WorldGround {
  const inBounds = (x: number, y: number) => x >= 0 && y >= 0 && x < 200 && y < 200;
  return {
    width: 200,
    height: 200,
    originX: -25,
    originZ: -25,
    inBounds,
    columnTopY: () => 1.5,
    hasFloor: () => false,
    isWater: (x: number, y: number) => inBounds(x, y) && x >= 100,
    sceneX: (x: number) => -25 + (x + 0.5) * 0.25,
    sceneZ: (y: number) => -25 + (y + 0.5) * 0.25,
  };
}

/** A seeded stand-in for the platform's random source, so the test repeats. */
function seeded(seed: number): () => number {
  let s = seed;
  return () => {
    s = (s * 1103515245 + 12345) % 2147483648;
    return s / 2147483648;
  };
}

describe('fish shoals', () => {
  it('start only on water near the camera, stay in it, and leave when the camera goes', () => {
    const ground = lakeside();
    const fish = createFishShoals(ground, seeded(7));
    // The camera over the shore (tile 100, 100) with a stream radius of 5 units (20 tiles).
    const x = ground.sceneX(100);
    const z = ground.sceneZ(100);
    for (let i = 0; i < 200; i++) fish.update(0.05, x, z, 5);
    expect(fish.activeShoals()).toBeGreaterThan(4);
    const m = new Matrix4();
    const p = new Vector3();
    const s = new Vector3();
    let shown = 0;
    for (let i = 0; i < SHOALS * FISH_PER_SHOAL; i++) {
      fish.mesh.getMatrixAt(i, m);
      s.setFromMatrixScale(m);
      if (s.x === 0) continue;
      shown++;
      p.setFromMatrixPosition(m);
      // Fish swim a little around their shoal's centre, which keeps to water tiles.
      expect((p.x + 25) / 0.25 - 0.5).toBeGreaterThan(100 - 2);
      expect(p.y).toBeLessThan(1.55);
    }
    expect(shown).toBe(fish.activeShoals() * FISH_PER_SHOAL);
    // The camera moves far inland: every shoal gives up.
    for (let i = 0; i < 20; i++) fish.update(0.05, ground.sceneX(10), ground.sceneZ(10), 5);
    expect(fish.activeShoals()).toBe(0);
    fish.dispose();
  });
});

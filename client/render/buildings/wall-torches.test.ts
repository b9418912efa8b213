// Wall torches as tables (no WebGL): where each face puts one, and which of them shine.

import { describe, expect, it } from 'vitest';
import { createWallTorchRenderer, wallTorchPlacement, wallTorchesReader, type WallTorchView } from './wall-torch-renderer';

const world = { width: 64, height: 64, heightAt: () => 3 };
// Tile (32, 32)'s centre is scene (0.125, 0.125); its top is (3 + 1) × 0.25 = 1.
const centre = 0.125;

describe('wall torches', () => {
  it.each([
    ['s', 0, 0.115, 0],
    ['e', 0.115, 0, Math.PI / 2],
    ['n', 0, -0.115, Math.PI],
    ['w', -0.115, 0, -Math.PI / 2],
  ] as const)('face %s: pushed toward the face, 0.625 above the top, turned', (face, dx, dz, turn) => {
    const place = wallTorchPlacement({ x: 32, y: 32, face }, world)!;
    expect(place.x).toBeCloseTo(centre + dx, 9);
    expect(place.z).toBeCloseTo(centre + dz, 9);
    expect(place.y).toBeCloseTo(1.625, 9);
    expect(place.turn).toBeCloseTo(turn, 9);
    expect(wallTorchPlacement({ x: 32, y: 32, face: 'up' }, world)).toBeNull();
  });

  it('twelve lit torches: all twelve flames, the ten nearest the target shine', () => {
    // A row along x; torch i stands i tiles east of the target, so 10 and 11 are the farthest.
    const torches: WallTorchView[] = Array.from({ length: 12 }, (_, i) => ({ id: i, x: 32 + i, y: 32, face: 's', fuel: 12, lit: true }));
    const renderer = createWallTorchRenderer({ torches: () => torches, world, random: () => 0.5 });
    renderer.update(0.1, { x: centre, z: centre }, 20);
    const lights = renderer.lightSources();
    expect(renderer.readout()).toMatchObject({ torches: 12, flames: 12, shining: 10, drawCalls: 2 });
    expect(lights).toHaveLength(12);
    expect(lights.filter((l) => l.intensity > 0)).toHaveLength(10);
    expect(lights.slice(10).map((l) => l.intensity)).toEqual([0, 0]);
    // Full fuel: (0.4 + 1.2) × flicker, the flicker within 0.85 ± 0.18.
    for (const l of lights.slice(0, 10)) expect(l.intensity).toBeGreaterThan(1.6 * 0.66);
    // Unlit torches show a spent head and offer no light; far ones are not drawn.
    torches[0]!.lit = false;
    renderer.update(0.1, { x: centre, z: centre }, 1);
    // Radius 1 + 0.5 reaches torches within 1.5 units: tiles 0..5 east (x offsets 0 to 1.25).
    expect(renderer.readout()).toMatchObject({ torches: 6, flames: 5, shining: 5 });
    renderer.dispose();
  });

  it('reads only the wall mounts of the engine rows, with their faces', () => {
    const fields = { id: 0, mount: 1, x: 2, y: 3, face: 4, owner: 5, fuel: 6, lit: 7 };
    const values = new Float64Array([
      4, 0, 10, 11, 2, -1, 6, 1,
      5, 1, 12, 13, -1, 7, 3, 1,
      6, 0, 14, 15, 9, -1, 2, 0,
    ]);
    const read = wallTorchesReader(() => ({ values, count: 3, stride: 8, fields }), { torchMounts: ['wall', 'carried'], facings: ['n', 'e', 's', 'w'] });
    expect(read()).toEqual([{ id: 4, x: 10, y: 11, face: 's', fuel: 6, lit: true }]);
  });
});

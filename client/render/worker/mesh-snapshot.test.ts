import { describe, expect, it } from 'vitest';
import { buildMeshSnapshot } from './mesh-snapshot';
import { floorCodesOf, materialCodesOf, UNKNOWN_MATERIAL_CODE } from './mesh-protocol';

function world(width: number, height: number) {
  const n = width * height;
  const heights = new Int16Array(n);
  const materials = new Uint8Array(n);
  const floorMaterials = new Uint8Array(n);
  for (let i = 0; i < n; i++) {
    heights[i] = i % 33;
    materials[i] = i % 7;
  }
  floorMaterials[5 * width + 6] = 3;
  return { width, height, seed: 99, heights, materials, dry: new Uint8Array(n).fill(1), floorMaterials };
}

describe('mesh snapshot', () => {
  it.each([
    // chunk, expected region [gx0, gy0, w, h] for a 40 × 36 world
    [[0, 0], [0, 0, 19, 19]],
    [[1, 1], [13, 13, 22, 22]],
    [[2, 2], [29, 29, 11, 7]],
  ])('chunk %j covers its tiles plus a margin of 3, clipped to the world', ([col, row], [gx0, gy0, w, h]) => {
    const snap = buildMeshSnapshot(world(40, 36), col!, row!);
    expect([snap.gx0, snap.gy0, snap.w, snap.h]).toEqual([gx0, gy0, w, h]);
    expect(snap.heights.length).toBe(w! * h!);
    expect(snap.materials.length).toBe(w! * h!);
  });

  it('copies heights, names materials and floors, and samples wear only when asked', () => {
    const source = world(40, 36);
    const snap = buildMeshSnapshot(source, 0, 0);
    expect(snap.heights[2 * snap.w + 4]).toBe(source.heights[2 * 40 + 4]);
    expect(snap.materials[1]).toBe('sand');
    expect(snap.floorMats[5 * snap.w + 6]).toBe('flagstone');
    expect(snap.floorMats[0]).toBeNull();
    expect(snap.dry[0]).toBe(1);
    expect(snap.wearShades).toBeNull();
    const worn = buildMeshSnapshot(source, 1, 0, (x, y) => (x === 20 && y === 2 ? 0.5 : 1));
    expect(worn.wearShades![2 * worn.w + (20 - worn.gx0)]).toBe(0.5);
    // The live views are copied, not shared: a later edit does not reach the snapshot.
    source.heights[0] = 30;
    expect(snap.heights[0]).toBe(0);
  });

  it('sends wear shades from the band view only when a tile of the snapshot is worn', () => {
    const source = { ...world(40, 36), wearBands: new Uint8Array(40 * 36) };
    expect(buildMeshSnapshot(source, 0, 0).wearShades).toBeNull();
    source.wearBands[3 * 40 + 30] = 2; // in chunk (1, 0) only
    expect(buildMeshSnapshot(source, 0, 0).wearShades).toBeNull();
    const worn = buildMeshSnapshot(source, 1, 0);
    expect(worn.wearShades![3 * worn.w + (30 - worn.gx0)]).toBe(0.7);
    expect(worn.wearShades![0]).toBe(1);
    source.wearBands[4 * 40 + 31] = 3;
    const packed = buildMeshSnapshot(source, 1, 0);
    expect(packed.wearShades![4 * packed.w + (31 - packed.gx0)]).toBe(0.55);
  });

  it('turns names into the mesher codes', () => {
    expect(Array.from(materialCodesOf(['water', 'ore', 'marble']))).toEqual([0, 6, UNKNOWN_MATERIAL_CODE]);
    expect(Array.from(floorCodesOf([null, 'timber', 'flagstone', 'cobble']))).toEqual([0, 1, 3, 1]);
  });
});

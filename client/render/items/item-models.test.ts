// The one set of weapon, tool and torch models (no WebGL): shapes along +x, broken items in two pieces
// with the detached one left out of a hand, metal parts apart for the standard material, and wear tints.

import { describe, expect, it } from 'vitest';
import { Box3, Vector3, type BufferGeometry } from 'three';
import { itemGeometries, itemModel, toolKind, toolModel, torchModel, weaponModel, wearTint } from './item-models';

const bounds = (...geometries: Array<BufferGeometry | null>): Box3 => {
  const box = new Box3();
  for (const g of geometries) {
    if (!g) continue;
    g.computeBoundingBox();
    box.union(g.boundingBox!);
  }
  return box;
};
const vertices = (g: BufferGeometry | null): number => g?.getAttribute('position').count ?? 0;

describe('item models', () => {
  it.each([
    { type: 'quarterstaff', length: 0.46 },
    { type: 'spear', length: 0.42 + 0.03 + 0.13 - 0.02 },
    { type: 'shortsword', length: 0.337 + 0.125 },
    { type: 'something new', length: 0.46 },
  ])('a $type lies along +x, about $length long', ({ type, length }) => {
    const baked = itemGeometries(weaponModel(type, false), false);
    const s = bounds(baked.solid, baked.metal).getSize(new Vector3());
    expect(s.x).toBeGreaterThan(s.y);
    expect(s.x).toBeGreaterThan(s.z);
    expect(s.x).toBeCloseTo(length, 1);
  });

  it('the bow arcs from a grip at z = −0.19 toward ±x, its string across the ends', () => {
    const baked = itemGeometries(weaponModel('bow', false), false);
    const box = bounds(baked.solid, baked.metal);
    expect(box.min.z).toBeCloseTo(-0.19 - 0.014, 3);
    expect(box.max.x).toBeCloseTo(-box.min.x, 3);
  });

  it('a broken spear carried shows only its shaft piece, no steel; on the ground both pieces', () => {
    const carried = itemGeometries(weaponModel('spear', true), true);
    const ground = itemGeometries(weaponModel('spear', true), false);
    expect(carried.metal).toBeNull();
    expect(ground.metal).not.toBeNull();
    // What is carried ends short of the head; on the ground the head piece reaches past 0.3.
    expect(bounds(carried.solid).max.x).toBeLessThan(0.1);
    expect(bounds(ground.solid, ground.metal).max.x).toBeGreaterThan(0.3);
    // An intact spear in a hand keeps its steel.
    expect(itemGeometries(weaponModel('spear', false), true).metal).not.toBeNull();
  });

  it.each([
    ['weapon', 'spear'], ['weapon', 'bow'], ['weapon', 'shortsword'], ['weapon', 'quarterstaff'],
    ['tool', 'stone-axe'], ['tool', 'steel-pickaxe'],
  ] as const)('a broken %s %s is in two pieces, and a hand leaves the detached one out', (kind, type) => {
    expect(itemModel(kind, type, false).parts.some((p) => p.detached)).toBe(false);
    const m = itemModel(kind, type, true);
    expect(m.parts.some((p) => p.detached)).toBe(true);
    expect(m.parts.some((p) => !p.detached)).toBe(true);
    const carried = itemGeometries(itemModel(kind, type, true), true);
    const lying = itemGeometries(itemModel(kind, type, true), false);
    expect(vertices(carried.solid) + vertices(carried.metal)).toBeLessThan(vertices(lying.solid) + vertices(lying.metal));
  });

  it.each([
    { type: 'stone-axe', metal: false, lashing: true, kind: 'axe' },
    { type: 'steel-axe', metal: true, lashing: false, kind: 'axe' },
    { type: 'stone-pickaxe', metal: false, lashing: true, kind: 'pickaxe' },
    { type: 'steel-pickaxe', metal: true, lashing: false, kind: 'pickaxe' },
  ])('$type: steel head $metal, lashing $lashing', ({ type, metal, lashing, kind }) => {
    const parts = toolModel(type, false).parts;
    expect(parts.some((p) => p.metal)).toBe(metal);
    expect(parts.some((p) => p.colour === 0x6b4f2c)).toBe(lashing);
    expect(toolKind(type)).toBe(kind);
    // The steel goes to the standard material's geometry, everything else to the lit one.
    const baked = itemGeometries(toolModel(type, false), false);
    expect(baked.metal !== null).toBe(metal);
    expect(baked.solid).not.toBeNull();
  });

  it('bakes each part colour into its vertices, the wood apart from the steel', () => {
    const staff = itemGeometries(weaponModel('quarterstaff', false), false);
    const colours = staff.solid!.getAttribute('color');
    const seen = new Set<string>();
    for (let i = 0; i < colours.count; i++) seen.add(`${colours.getX(i).toFixed(3)},${colours.getY(i).toFixed(3)},${colours.getZ(i).toFixed(3)}`);
    expect(seen.size).toBe(2);
    expect(staff.metal).toBeNull();
    // The sword's blade and guard are steel; its grip is wood.
    const sword = itemGeometries(weaponModel('shortsword', false), false);
    expect(vertices(sword.metal)).toBeGreaterThan(vertices(sword.solid));
  });

  it('an item lying down is lifted by its lowest point', () => {
    const baked = itemGeometries(weaponModel('quarterstaff', false), false);
    expect(baked.bottom).toBeCloseTo(-0.02, 6);
  });

  it('the torch shows its flames lit and its spent head unlit', () => {
    expect(torchModel(true).parts.map((p) => p.colour)).toEqual([0x4a3526, 0xff7a26, 0xffd24a]);
    expect(torchModel(false).parts.map((p) => p.colour)).toEqual([0x4a3526, 0x2b2118]);
  });
});

describe('wear tints', () => {
  it.each([
    { durability: 60, maximum: 60, tint: 1 },
    { durability: 15, maximum: 60, tint: 1 },
    { durability: 14.9, maximum: 60, tint: 0.62 },
    { durability: 0, maximum: 60, tint: 0.42 },
    { durability: -2, maximum: 60, tint: 0.42 },
    { durability: Number.NaN, maximum: 60, tint: 0.42 },
  ])('$durability of $maximum tints × $tint', ({ durability, maximum, tint }) => {
    expect(wearTint(durability, maximum)).toBe(tint);
  });
});

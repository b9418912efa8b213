import { describe, expect, it } from 'vitest';
import { Box3, Vector3 } from 'three';
import { mergedItemGeometry, toolKind, toolModel, torchModel, weaponModel, wearTint } from './item-models';

const toLinear = (hex: number): [number, number, number] => [((hex >> 16) & 255) / 255, ((hex >> 8) & 255) / 255, (hex & 255) / 255];
const size = (geometry: ReturnType<typeof mergedItemGeometry>): Vector3 => {
  geometry.computeBoundingBox();
  return (geometry.boundingBox ?? new Box3()).getSize(new Vector3());
};

describe('item models', () => {
  it.each([
    { type: 'quarterstaff', length: 0.46 },
    { type: 'spear', length: 0.42 + 0.03 + 0.13 - 0.02 },
    { type: 'shortsword', length: 0.337 + 0.125 },
    { type: 'something new', length: 0.46 },
  ])('a $type lies along +x, about $length long', ({ type, length }) => {
    const g = mergedItemGeometry(weaponModel(type, false), false, toLinear);
    const s = size(g);
    expect(s.x).toBeGreaterThan(s.y);
    expect(s.x).toBeGreaterThan(s.z);
    expect(s.x).toBeCloseTo(length, 1);
  });

  it('the bow arcs from a grip at z = −0.19 toward ±x, its string across the ends', () => {
    const g = mergedItemGeometry(weaponModel('bow', false), false, toLinear);
    g.computeBoundingBox();
    expect(g.boundingBox!.min.z).toBeCloseTo(-0.19 - 0.014, 3);
    expect(g.boundingBox!.max.x).toBeCloseTo(-g.boundingBox!.min.x, 3);
  });

  it.each([
    { name: 'spear', model: () => weaponModel('spear', true) },
    { name: 'bow', model: () => weaponModel('bow', true) },
    { name: 'shortsword', model: () => weaponModel('shortsword', true) },
    { name: 'quarterstaff', model: () => weaponModel('quarterstaff', true) },
    { name: 'stone axe', model: () => toolModel('stone-axe', true) },
    { name: 'steel pickaxe', model: () => toolModel('steel-pickaxe', true) },
  ])('a broken $name in a hand leaves its detached piece out', ({ model }) => {
    const m = model();
    expect(m.parts.some((p) => p.detached)).toBe(true);
    expect(m.parts.some((p) => !p.detached)).toBe(true);
    const carried = mergedItemGeometry(m, true, toLinear).getAttribute('position').count;
    const lying = mergedItemGeometry(m, false, toLinear).getAttribute('position').count;
    expect(carried).toBeLessThan(lying);
  });

  it('a broken spear in a hand shows only the shaft piece, no steel', () => {
    const kept = weaponModel('spear', true).parts.filter((p) => !p.detached);
    expect(kept.every((p) => !p.metal)).toBe(true);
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
  });

  it('bakes each part colour into its vertices', () => {
    const g = mergedItemGeometry(weaponModel('quarterstaff', false), false, toLinear);
    const colours = g.getAttribute('color');
    const seen = new Set<string>();
    for (let i = 0; i < colours.count; i++) seen.add(`${colours.getX(i).toFixed(3)},${colours.getY(i).toFixed(3)},${colours.getZ(i).toFixed(3)}`);
    expect(seen.size).toBe(2);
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

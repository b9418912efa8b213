import { describe, expect, it } from 'vitest';
import { BUILD_CATEGORIES, BUILD_EXTRA, BUILD_ITEMS, costText } from './tool-catalog';

describe('the Build catalog', () => {
  it.each<[string, string]>([
    ['campfire', '8 wood + 6 stone'],
    ['fireplace', '15 stone + 8 wood'],
    ['farm', 'no materials'],
    ['wall', '1 timber / tile'],
    ['palisade', '1 wood / tile'],
    ['floor', '1 timber / tile'],
    ['gravel', '1 stone / tile'],
    ['flagstone', '1 stone block / tile'],
    ['door', '4 timber'],
    ['gate', '6 wood + 2 timber'],
    ['bed', '2 thatch'],
    ['rack', '4 timber'],
    ['torch', '1 wood + 1 timber'],
    ['roof', '1 wood + 1 thatch / tile'],
    ['bench', '5 timber'],
    ['forge', '6 stone block + 3 timber'],
    ['stockpile', '16 timber'],
  ])('%s costs "%s"', (id, text) => {
    expect(costText(BUILD_ITEMS[id]!)).toBe(text);
  });

  it('lists every item once, each with a command, and keeps the blurbs as written', () => {
    const listed = [...BUILD_CATEGORIES.flatMap((c) => c.items), BUILD_EXTRA];
    expect(new Set(listed).size).toBe(listed.length);
    expect(listed.sort()).toEqual(Object.keys(BUILD_ITEMS).sort());
    for (const id of listed) expect(BUILD_ITEMS[id]!.command).not.toBeNull();
    // Fixed texts, not rules: the roofable span and the bed's footprint differ from these.
    expect(BUILD_ITEMS.roof!.description).toContain('(within 6 tiles)');
    expect(BUILD_ITEMS.bed!.description).toContain('A 3×4 thatch sleeping mat.');
    // R belongs to the placements that use it; F to doors and gates.
    const usesR = listed.filter((id) => BUILD_ITEMS[id]!.usesR);
    expect(usesR).toEqual(['door', 'gate', 'bed', 'rack', 'bench', 'flagstone', 'floor', 'forge', 'gravel'].sort());
    expect(listed.filter((id) => BUILD_ITEMS[id]!.usesF)).toEqual(['door', 'gate']);
  });
});

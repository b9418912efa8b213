import { describe, expect, it } from 'vitest';
import { conditionView } from './equipment-words';
import {
  chipLabel, contentRows, FILTER_GROUPS, fillColour, rackColour, rackWeaponStatus, slotsLine, storageLine, trashCount,
} from './storage-words';

describe('the storage window', () => {
  it('lists the goods held, foods first, thatch as written', () => {
    expect(contentRows({ thatch: 4, wood: 2.6, fish: 13, grain: 0, mushroom: 1 }).map((r) => r.text)).toEqual([
      '🐟 Fish ×13', 'mushroom ×1', '🪵 Wood ×2', '🌾 Thatch ×4',
    ]);
    expect(contentRows({})).toEqual([]);
  });

  it('lists stone blocks and offers their chip under the engine\'s key', () => {
    expect(contentRows({ 'stone-block': 3 }).map((r) => [r.key, r.text])).toEqual([['stone-block', '🧱 Stone Block ×3']]);
    expect(FILTER_GROUPS.flatMap((g) => g.chips.map(([key]) => key))).toEqual([
      'grain', 'fish', 'berries', 'mushroom', 'wood', 'stone', 'ore', 'timber', 'stone-block', 'thatch', 'weapons', 'scrap',
    ]);
  });

  it.each([
    ['some fish spoiling', { fish: 13 }, { fish: 3 }, '3 spoiling'],
    ['all of it', { berries: 2 }, { berries: 2 }, '2 spoiling'],
    ['none', { fish: 13 }, { fish: 0 }, null],
    ['a broken count', { fish: 13 }, { fish: Number.NaN }, null],
    ['never more than held', { fish: 2 }, { fish: 9 }, '2 spoiling'],
    ['a part unit', { fish: 4 }, { fish: 0.5 }, '1 spoiling'],
  ])('the spoiling line: %s', (_name, goods, spoiling, line) => {
    expect(contentRows(goods, spoiling)[0]!.spoiling).toBe(line);
  });

  it.each([
    [80, 100, '80 / 100', '#f5c14b'],
    [74, 100, '74 / 100', '#9be36e'],
    [100, 100, '100 / 100', '#ef6e5a'],
    [12.4, 0, '12 / 0', '#ef6e5a'],
  ])('%d of %d reads %s in %s', (stored, capacity, text, colour) => {
    expect([storageLine(stored, capacity), fillColour(stored, capacity)]).toEqual([text, colour]);
  });

  it.each([
    ['5', 13, 5], ['20', 13, 13], ['-1', 13, 0], ['', 13, 0], ['x', 13, 0], ['2.9', 13, 2], ['NaN', 4, 0],
  ])('trash field "%s" of %d trashes %d', (text, amount, count) => {
    expect(trashCount(text, amount)).toBe(count);
  });

  it('marks a refused chip with " ✕"', () => {
    expect([chipLabel('🐟 Fish', true), chipLabel('🐟 Fish', false)]).toEqual(['🐟 Fish', '🐟 Fish ✕']);
  });
});

describe('the armory window', () => {
  it.each([
    [0, '0 / 6 · 6 free', '#9be36e'],
    [5, '5 / 6 · 1 free', '#f5c14b'],
    [6, '6 / 6 · 0 free', '#ef6e5a'],
  ])('%d racked', (used, text, colour) => {
    expect([slotsLine(used), rackColour(used)]).toEqual([text, colour]);
  });

  it.each([
    [60, false, 'healthy'], [10, false, 'needs-repair'], [0, false, 'needs-repair'], [10, true, 'at-the-forge'],
  ])('durability %d of 60 (under repair %s) is %s', (durability, repair, status) => {
    expect(rackWeaponStatus(conditionView({ durability, maximum: 60 }), repair)).toBe(status);
  });
});

import { describe, expect, it } from 'vitest';
import type { ItemRecipeRecord } from '../engine/types';
import {
  canEquipTorch, conditionView, itemName, orderLine, rackStatus, recipeCost, recipeStats, repairCost, repairLine, stationTitle, torchCaption,
} from './equipment-words';

const recipe = (over: Partial<ItemRecipeRecord>): ItemRecipeRecord => ({
  type: 'spear', kind: 'weapon', station: 'forge', skill: 'smithing', craftTime: 40, baseDurability: 80,
  damage: 9, reach: 2, range: 0, workBonus: 0, inputs: [{ good: 'ore', qty: 6 }, { good: 'timber', qty: 2 }], ...over,
});

describe('item names and condition', () => {
  it.each([
    ['bow', 'fine', '🏹 Fine Bow'],
    ['shortsword', 'masterwork', '🗡️ Masterwork Shortsword'],
    ['steel-pickaxe', undefined, '⛏️ Steel Pickaxe'],
    ['stone-axe', 'crude', '🪓 Crude Stone Axe'],
    ['mystery', undefined, '🛠️ mystery'],
  ])('%s (%s) reads %s', (type, quality, text) => {
    expect(itemName(type, quality)).toBe(text);
  });

  it.each([
    [60, 60, 'healthy', '100%'],
    [15, 60, 'healthy', '25%'],
    [14, 60, 'worn', 'Worn · 23%'],
    [0, 60, 'broken', 'Broken'],
    [-3, 60, 'broken', 'Broken'],
    [90, 60, 'healthy', '100%'],
  ])('durability %d of %d is %s', (durability, maximum, state, text) => {
    const c = conditionView({ durability, maximum });
    expect([c.state, c.text]).toEqual([state, text]);
    expect(c.fraction).toBeGreaterThanOrEqual(0);
    expect(c.fraction).toBeLessThanOrEqual(1);
  });

  it('colours follow the state', () => {
    expect([60, 10, 0].map((d) => conditionView({ durability: d, maximum: 60 }).colour)).toEqual(['#9be36e', '#f5c14b', '#ef6e5a']);
  });
});

describe('torch lines', () => {
  it.each([
    [7.4, 'Fuel 7 / 12 · lit at night'],
    [11.6, 'Fuel 12 / 12 · lit at night'],
    [0, 'Fuel 0 / 12 · lit at night'],
    [null, 'Costs 1 wood + 1 timber'],
  ])('fuel %s reads %s', (fuel, text) => {
    expect(torchCaption(fuel)).toBe(text);
  });

  it.each([
    [1, 1, true], [0, 5, false], [5, 0, false], [0.5, 3, false],
  ])('%d wood and %d timber stored: equip %s', (wood, timber, ok) => {
    expect(canEquipTorch({ wood, timber })).toBe(ok);
  });
});

describe('crafting window lines', () => {
  it.each([
    [recipe({ type: 'steel-axe', kind: 'tool', craftTime: 35, baseDurability: 120, damage: 0, reach: 0, workBonus: 1.2 }),
      'Smithing · ~35s · 120 dur · 1.2× speed'],
    [recipe({}), 'Smithing · ~40s · 80 dur · 9 dmg · reach 2'],
    [recipe({ type: 'bow', skill: 'carpentry', craftTime: 35, baseDurability: 50, damage: 8, reach: 1, range: 20 }),
      'Carpentry · ~35s · 50 dur · 8 dmg · ranged'],
    [recipe({ type: 'shortsword', craftTime: 45, baseDurability: 100, damage: 12, reach: 1 }), 'Smithing · ~45s · 100 dur · 12 dmg'],
    [recipe({ kind: 'tool', skill: 'carpentry', craftTime: 25, baseDurability: 40, workBonus: 1 }), 'Carpentry · ~25s · 40 dur · 1× speed'],
    [recipe({ kind: 'tool', workBonus: 1.256 }), 'Smithing · ~40s · 80 dur · 1.26× speed'],
  ])('stats line %#', (r, text) => {
    expect(recipeStats(r)).toBe(text);
  });

  it('the cost line names every input with what the colony has, and says when it waits', () => {
    const r = recipe({ inputs: [{ good: 'ore', qty: 5 }, { good: 'timber', qty: 2 }] });
    const have = (stock: Record<string, number>) => (good: string) => stock[good] ?? 0;
    expect(recipeCost(r, have({ ore: 12, timber: 3 }))).toEqual({ text: 'Each: 5 ore (have 12) + 2 timber (have 3)', short: false });
    expect(recipeCost(r, have({ ore: 12, timber: 1.5 }))).toEqual({
      text: 'Each: 5 ore (have 12) + 2 timber (have 1) — waits for materials', short: true,
    });
    expect(recipeCost(r, have({})).text).toBe('Each: 5 ore (have 0) + 2 timber (have 0) — waits for materials');
  });

  it.each([
    [{ type: 'bow', requestedOutput: 5, remainingOutput: 5 }, '🏹 Bow ×5'],
    [{ type: 'bow', requestedOutput: 5, remainingOutput: 3 }, '🏹 Bow ×3 (of 5)'],
  ])('order row %#', (order, text) => {
    expect(orderLine(order)).toBe(text);
  });

  it('titles the stations', () => {
    expect(['bench', 'forge', 'kiln'].map(stationTitle)).toEqual(['🪚 Carpentry Bench', '🔥 Forge', 'Crafting Station']);
  });
});

describe('the rack line', () => {
  it.each([
    [1, 0, '⚠ 1 needs repair'],
    [2, 0, '⚠ 2 need repair'],
    [0, 1, '⚒ 1 at the forge'],
    [1, 2, '⚠ 1 needs repair · ⚒ 2 at the forge'],
    [0, 0, ''],
  ])('%d needing repair, %d at the forge', (repair, forge, text) => {
    expect(rackStatus(repair, forge)).toBe(text);
  });
  it.each([
    ['one input, covered', [{ good: 'timber', qty: 1 }], { timber: 3 }, { text: 'Each: 1 timber (have 3)', short: false }],
    ['two inputs, one short', [{ good: 'ore', qty: 2 }, { good: 'stone-block', qty: 1 }], { ore: 1, 'stone-block': 4 },
      { text: 'Each: 2 ore (have 1) + 1 stone block (have 4) — waits for materials', short: true }],
    ['nothing to take', [], {}, null],
  ])('a repair costing %s', (_name, inputs, stock, line) => {
    expect(repairCost(inputs, (g) => (stock as Record<string, number>)[g] ?? 0)).toEqual(line);
  });

  it('repairLine alone', () => expect([repairLine(1), repairLine(3)]).toEqual(['⚠ 1 needs repair', '⚠ 3 need repair']));
});

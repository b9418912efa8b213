import { describe, expect, it } from 'vitest';
import type { WorkGroupRecord } from '../engine/types';
import { dropIndex, meanTile, movedOrder, statusLine, taskRow, lackingInputs } from './task-rows';

const task = (extra: Partial<Extract<WorkGroupRecord, { kind: 'task' }>> = {}): WorkGroupRecord => ({
  id: '4', kind: 'task', type: 'forage', tileCount: 3, remaining: 3, unreachable: false, ...extra,
});
const build = (extra: Partial<Extract<WorkGroupRecord, { kind: 'build' }>> = {}): WorkGroupRecord => ({
  id: 'build:group:2', kind: 'build', structure: 'wall', floorMaterial: null, tiles: 6, grouped: true, building: false,
  missing: [{ good: 'timber', qty: 12 }], unreachable: false, ...extra,
});

describe('the work panel rows', () => {
  it.each<[string, WorkGroupRecord, string, string]>([
    ['a forage task', task(), 'Forage', '3 tiles remaining'],
    ['one tile left', task({ remaining: 1 }), 'Forage', '1 tile remaining'],
    ['a chop task', task({ type: 'chop', remaining: 2 }), 'Chop', '2 tiles remaining'],
    ['a demolition', task({ type: 'demolish' }), 'Destroy', '3 tiles remaining'],
    ['an unknown type shows itself', task({ type: 'harvest-grass' }), 'harvest-grass', '3 tiles remaining'],
    ['an unreachable task', task({ unreachable: true }), 'Forage', '⚠ Unreachable'],
    ['a wall drag short of timber', build(), '🧱 Wall', '6 tiles · needs 12 timber'],
    ['a group short of two goods', build({ structure: 'gate', missing: [{ good: 'wood', qty: 6 }, { good: 'timber', qty: 2 }] }),
      '🏰 Gate', '6 tiles · needs 6 wood, 2 timber'],
    ['a lone blueprint being built', build({ grouped: false, tiles: 1, missing: [], building: true, structure: 'campfire' }),
      '🔥 Campfire', 'building…'],
    ['a one-tile group', build({ tiles: 1, missing: [{ good: 'stone-block', qty: 1 }], structure: 'floor', floorMaterial: 'flagstone' }),
      '▩ Flagstone Path', '1 tile · needs 1 stone block'],
    ['an unreachable group', build({ unreachable: true }), '🧱 Wall', '⚠ Unreachable'],
    ['a timber order short of wood', { id: '7', kind: 'material', orderId: 2, recipe: 'TIMBER', requested: 5, made: 0, missing: [{ good: 'wood', qty: 1 }] },
      '🪚 Craft 5 Timber', 'needs 1 more wood'],
    ['a block order under way', { id: '8', kind: 'material', orderId: 3, recipe: 'BLOCK', requested: 4, made: 1, missing: [] },
      '🧱 Craft 4 Stone Block', '1 / 4 done'],
    ['a planned plot', { id: 'farm:3,4', kind: 'plot', x: 3, y: 4, tilling: false }, '🌾 Build Farm', 'needs tilling'],
    ['a plot being tilled', { id: 'farm:3,4', kind: 'plot', x: 3, y: 4, tilling: true }, '🌾 Build Farm', 'tilling…'],
    ['a harvest order on one plot', { id: 'harvest:all', kind: 'farmOrder', order: 'harvest', plots: 1 }, '🌾 Harvest Crops', '1 plot'],
    ['a sow order on two', { id: 'sow:all', kind: 'farmOrder', order: 'sow', plots: 2 }, '🌱 Sow Crops', '2 plots'],
    ['a clear order', { id: 'clear:all', kind: 'farmOrder', order: 'clear', plots: 3 }, '🥀 Clear Crops', '3 plots'],
  ])('%s', (_, record, label, status) => {
    const row = taskRow(record);
    expect(row.label).toBe(label);
    expect(statusLine(row)).toBe(status);
    expect(row.noCancel).toBe(false);
  });

  it('cancels each kind by its own command', () => {
    expect(taskRow(task()).cancel).toEqual({ cmd: 'cancelTask', args: { id: 4 } });
    expect(taskRow({ id: '7', kind: 'material', orderId: 2, recipe: 'TIMBER', requested: 5, made: 0, missing: [] }).cancel)
      .toEqual({ cmd: 'cancelMaterialOrder', args: { id: 2 } });
    for (const record of [build(), { id: 'farm:3,4', kind: 'plot', x: 3, y: 4, tilling: false } as const,
      { id: 'sow:all', kind: 'farmOrder', order: 'sow', plots: 1 } as const]) {
      expect(taskRow(record).cancel).toEqual({ cmd: 'cancelGroup', args: { id: record.id } });
    }
  });

  it.each<[string, number[], number, number]>([
    ['above every row', [10, 30, 50], 0, 0],
    ['between the first two', [10, 30, 50], 20, 1],
    ['on a centre stays after it', [10, 30, 50], 30, 2],
    ['below every row goes last', [10, 30, 50], 99, 3],
    ['no other rows', [], 5, 0],
  ])('a drag %s drops at %#', (_, centres, y, index) => {
    expect(dropIndex(centres, y)).toBe(index);
  });

  it('moves one id among the others', () => {
    expect(movedOrder(['a', 'b', 'c'], 'c', 0)).toEqual(['c', 'a', 'b']);
    expect(movedOrder(['a', 'b', 'c'], 'a', 2)).toEqual(['b', 'c', 'a']);
    expect(movedOrder(['a', 'b', 'c'], 'b', 9)).toEqual(['a', 'c', 'b']);
  });

  it('focuses the mean tile of a group, rounded', () => {
    expect(meanTile([[0, 0], [3, 1], [3, 4]])).toEqual({ x: 2, y: 2 });
    expect(meanTile([])).toBeNull();
  });
});

describe('station rows', () => {
  const record = { id: '9', kind: 'task', type: 'craft-weapon-metal', tileCount: 0, remaining: 0, unreachable: false } as const;

  it.each([
    [{ kind: 'order', itemKind: 'weapon', orderId: 3, type: 'spear', requested: 2, made: 0, lacking: [{ good: 'ore', qty: 8 }] },
      '🔱 Craft 2 Spear', 'needs 8 more ore', false],
    [{ kind: 'order', itemKind: 'tool', orderId: 4, type: 'steel-axe', requested: 3, made: 1, lacking: [] },
      '🪓 Craft 3 Steel Axe', '1 / 3 done', false],
    [{ kind: 'repair', type: 'shortsword', repairing: false }, '🗡️ Repair Shortsword', 'queued', true],
    [{ kind: 'repair', type: 'bow', repairing: true }, '🏹 Repair Bow', 'repairing…', true],
  ] as const)('%o', (task, label, status, noCancel) => {
    const row = taskRow(record, (id) => (id === 9 ? task : null));
    expect([row.label, statusLine(row), row.noCancel]).toEqual([label, status, noCancel]);
  });

  it('cancels an order by its kind and id, and leaves other tasks alone', () => {
    const order = { kind: 'order', itemKind: 'tool', orderId: 4, type: 'steel-axe', requested: 1, made: 0, lacking: [] } as const;
    expect(taskRow(record, () => order).cancel).toEqual({ cmd: 'cancelStationOrder', args: { kind: 'tool', id: 4 } });
    expect(taskRow({ ...record, type: 'forage' }, () => null).label).toBe('Forage');
  });

  it.each([
    [[{ good: 'ore', qty: 6 }, { good: 'timber', qty: 2 }], 2, { ore: 12, timber: 1 }, [{ good: 'timber', qty: 3 }]],
    [[{ good: 'ore', qty: 6 }], 2, { ore: 3.5 }, [{ good: 'ore', qty: 9 }]],
    [[{ good: 'timber', qty: 3 }], 1, { timber: 3 }, []],
  ])('lacking inputs %#', (inputs, remaining, stock, lacking) => {
    expect(lackingInputs(inputs, remaining, (g) => (stock as Record<string, number>)[g] ?? 0)).toEqual(lacking);
  });
});

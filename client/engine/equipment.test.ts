// The equipment facade over the engine module: the starting gear, a station order queued, moved and
// cancelled, a dropped tool, and the records re-read only when their versions move.
import { describe, expect, it } from 'vitest';
import { createSimulation } from './engine';
import { loadEngineForNode } from './node-loader';

describe('the equipment facade', () => {
  it('reads the items, stations and racks and gives the station commands', async () => {
    const engine = await loadEngineForNode();
    const sim = createSimulation(engine, { seed: 12345, width: 64, height: 64 });
    const equipment = sim.equipment;
    const items = equipment.items();
    expect(items.tools.map((t) => [t.type, t.quality, t.durability, t.maximum])).toEqual([
      ['stone-axe', 'sturdy', 40, 40],
      ['stone-axe', 'sturdy', 40, 40],
      ['stone-pickaxe', 'sturdy', 40, 40],
      ['stone-pickaxe', 'sturdy', 40, 40],
    ]);
    expect(items.weapons.every((w) => w.type === 'quarterstaff' && w.durability === 36 && w.location?.kind === 'equipped')).toBe(true);
    expect(equipment.items()).toBe(items);
    // The recipe tables, in table order, with their numbers.
    expect(equipment.tables.weapons.map((r) => r.type)).toEqual(['quarterstaff', 'bow', 'spear', 'shortsword']);
    expect(equipment.tables.tools.find((r) => r.type === 'steel-axe')).toMatchObject({
      kind: 'tool', station: 'forge', skill: 'smithing', craftTime: 35, baseDurability: 120, workBonus: 1.2,
      inputs: [{ good: 'ore', qty: 5 }, { good: 'timber', qty: 2 }],
    });
    expect(equipment.tables.weapons.find((r) => r.type === 'spear')).toMatchObject({ damage: 9, reach: 2, range: 0, station: 'forge' });

    const home = items.tools[0]!.location;
    if (home?.kind !== 'ground') throw new Error('the starting tools lie on the ground');
    const placed = sim.runCommand('placeStation', { type: 'bench', x: home.x + 4, y: home.y });
    expect(placed.ok).toBe(true);
    const stationId = placed.id as number;
    expect(equipment.addStationOrder(stationId, 'weapon', 'spear', 1)).toBeNull();
    expect(equipment.addStationOrder(stationId, 'tool', 'stone-axe', Number.NaN)).toBeNull();
    const first = equipment.addStationOrder(stationId, 'tool', 'stone-axe', 2);
    const second = equipment.addStationOrder(stationId, 'weapon', 'bow', 1);
    expect(first).toBe(1);
    expect(second).toBe(1);
    expect(equipment.moveStationOrder(stationId, 'weapon', second!, 1)).toBe(false);
    expect(equipment.stations()[0]?.orders.map((o) => [o.kind, o.type, o.remainingOutput])).toEqual([
      ['tool', 'stone-axe', 2],
      ['weapon', 'bow', 1],
    ]);
    // Up past the tool order: the window lists both kinds together.
    expect(equipment.moveStationOrder(stationId, 'weapon', second!, -1)).toBe(true);
    expect(equipment.stations()[0]?.orders.map((o) => o.type)).toEqual(['bow', 'stone-axe']);
    expect(equipment.cancelStationOrder('tool', first!)).toBe(true);
    expect(equipment.stations()[0]?.orders.map((o) => o.type)).toEqual(['bow']);
    expect(equipment.racks()).toEqual([]);

    expect(equipment.dropTool(1)).toBe(false);
    sim.dispose();
  });
});

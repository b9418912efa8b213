// Tools and weapons through the page's game in the browser (no visuals yet): the starting gear read back,
// a bench placed through the developer command, orders queued and read back in queue order, a refused
// order, and the held weapon ids in the colonist rows.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { EngineSimulation } from '../engine/engine';
import { startBrowser, type BrowserSession, type GamePage } from './browser';

let browser: BrowserSession;
let game: GamePage;

beforeAll(async () => {
  browser = await startBrowser();
  game = await browser.openGame(12345);
});

afterAll(async () => {
  await browser?.close();
});

describe('tools and weapons in the page', () => {
  it('reads the gear, queues station orders and reads them back', async () => {
    const seen = await game.page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      const gear = sim.equipment;
      const items = gear.items();
      const home = items.tools[0]!.location;
      if (home?.kind !== 'ground') throw new Error('the starting tools lie on the ground');
      const placed = sim.runCommand('placeStation', { type: 'bench', x: home.x + 5, y: home.y });
      const stationId = placed.id as number;
      const refused = gear.addStationOrder(stationId, 'weapon', 'shortsword', 1);
      const axe = gear.addStationOrder(stationId, 'tool', 'stone-axe', 2);
      const staff = gear.addStationOrder(stationId, 'weapon', 'quarterstaff', 1);
      return {
        tools: items.tools.map((t) => t.type),
        staffs: items.weapons.filter((w) => w.type === 'quarterstaff' && w.location?.kind === 'equipped').length,
        refused,
        axe,
        staff,
        orders: gear.stations()[0]!.orders.map((o) => `${o.kind}:${o.type}:${o.remainingOutput}`),
        staffIds: items.weapons.map((w) => w.id),
        heldWeapons: Array.from({ length: sim.colony.rows().count }, (_, i) => sim.colony.rowValue(i, 'weaponId')),
        heldTools: Array.from({ length: sim.colony.rows().count }, (_, i) => sim.colony.rowValue(i, 'toolId')),
      };
    });
    expect(seen.tools).toEqual(['stone-axe', 'stone-axe', 'stone-pickaxe', 'stone-pickaxe']);
    expect(seen.staffs).toBe(4);
    expect(seen.refused).toBeNull();
    expect(seen.axe).toBe(1);
    expect(seen.staff).toBe(1);
    expect(seen.orders).toEqual(['tool:stone-axe:2', 'weapon:quarterstaff:1']);
    // The colonist rows name the weapon each holds; nobody holds a tool before the first step.
    expect([...seen.heldWeapons].sort()).toEqual([...seen.staffIds].sort());
    expect(seen.heldTools).toEqual([-1, -1, -1, -1]);
  });
});

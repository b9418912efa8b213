// Stations, racks and the items around them as tables (no WebGL).

import { describe, expect, it } from 'vitest';
import { RACK_LEAN, groundItemPlace, rackCentre, rackSlotOffset, scrapOrder, scrapSlot, stationItemOffset, stationTurn } from './furniture-layout';
import { createFurnitureRenderer } from './furniture-renderer';
import type { ItemRecord } from '../../engine/equipment';

describe('furniture layout', () => {
  it('turns stations and racks n 0, e −π/2, s π, w π/2; racks centre on their middle tile', () => {
    expect((['n', 'e', 's', 'w'] as const).map(stationTurn)).toEqual([0, -Math.PI / 2, Math.PI, Math.PI / 2]);
    expect(rackCentre({ x: 4, y: 7, orientation: 'n' })).toEqual({ x: 4, y: 8 });
    expect(rackCentre({ x: 4, y: 7, orientation: 'e' })).toEqual({ x: 5, y: 7 });
    expect([0, 5].map(rackSlotOffset).map((v) => +v.toFixed(4))).toEqual([-0.2708, 0.2708]);
    expect(RACK_LEAN).toBeCloseTo(Math.atan2(0.205, 0.15), 12);
  });

  it('scatters ground items by id and lines station items up, centred', () => {
    // 53 mod 7 = 4 and 97 mod 7 = 6: one and three steps of 0.012 off the centre.
    expect(groundItemPlace('weapon', 1)).toEqual({ dx: 0.012, dz: 3 * 0.012, yaw: 2.399963 });
    const tool = groundItemPlace('tool', 1);
    expect(tool.dx).toBeCloseTo(0.012 + 0.006, 12);
    expect(tool.yaw).toBeCloseTo(2.399963 + Math.PI, 12);
    expect([0, 1, 2].map((k) => stationItemOffset('weapon', k, 3))).toEqual([
      { out: 0.34, side: -0.1 }, { out: 0.34, side: 0 }, { out: 0.34, side: 0.1 },
    ]);
    expect(stationItemOffset('tool', 0, 1)).toEqual({ out: 0.46, side: 0 });
  });

  it('fills a scrap bin by 2·id (weapons) and 2·id + 1 (tools), at most 16, in four layers from 40 % to 105 %', () => {
    const entries = [
      ...Array.from({ length: 10 }, (_, i) => ({ kind: 'tool' as const, id: i + 1 })),
      ...Array.from({ length: 10 }, (_, i) => ({ kind: 'weapon' as const, id: i + 1 })),
    ];
    const order = scrapOrder(entries);
    expect(order).toHaveLength(16);
    expect(order.slice(0, 4)).toEqual([{ kind: 'weapon', id: 1 }, { kind: 'tool', id: 1 }, { kind: 'weapon', id: 2 }, { kind: 'tool', id: 2 }]);
    const heights = [0, 4, 8, 12].map((i) => scrapSlot(i, 0.46, 0.25).y / 0.25);
    expect(heights.map((h) => +h.toFixed(4))).toEqual([0.4, 0.6167, 0.8333, 1.05]);
    // Even layers lie along x (spread across z), odd ones turned a quarter.
    const even = scrapSlot(0, 0.46, 0.25), odd = scrapSlot(4, 0.46, 0.25);
    expect(Math.abs(even.yaw)).toBeLessThanOrEqual(0.28);
    expect(Math.abs(odd.yaw - Math.PI / 2)).toBeLessThanOrEqual(0.28);
    expect(even.z).toBeLessThan(-0.62 * 0.42 * 0.46 + 0.16 * 0.42 * 0.46 + 1e-9);
  });

  it('draws items by place, broken ones on a scrap tile in its bin, within reach', () => {
    const item = (id: number, type: string, location: ItemRecord['location'], durability = 10): ItemRecord => ({
      id, kind: 'weapon', type, quality: 'crude', durability, maximum: 40, repairs: 0, location,
    });
    const weapons = [
      item(1, 'spear', { kind: 'ground', x: 10, y: 10 }, 0),
      item(2, 'bow', { kind: 'rack', id: 1, slot: 0 }),
      item(3, 'shortsword', { kind: 'station', id: 1 }),
      item(4, 'spear', { kind: 'ground', x: 20, y: 20 }, 0),
      item(5, 'spear', { kind: 'equipped', colonist: 1 }),
      item(6, 'spear', { kind: 'ground', x: 60, y: 60 }),
    ];
    const tools = [{ ...item(1, 'stone-axe', { kind: 'station', id: 1 }), kind: 'tool' as const }];
    const renderer = createFurnitureRenderer({
      items: () => ({ weapons, tools }),
      stations: () => [{ id: 1, type: 'forge', x: 12, y: 12, orientation: 'n', orders: [], repairs: [] }],
      racks: () => [{ id: 1, x: 14, y: 10, orientation: 'e', slots: [2, null, null, null, null, null], cells: Int32Array.from([14, 10, 15, 10, 16, 10]), center: { x: 15, y: 10 } }],
      zones: () => [{ id: 1, tiles: [[20, 20, 0], [21, 20, 0]], filter: { scrap: true }, roofed: false, capacity: 50, stored: 0, goods: {} }],
    }, { seed: 1, width: 64, height: 64, heightAt: () => 2, hasFloor: () => false });
    renderer.update(-4.5, -4.5, 4);
    expect(renderer.readout()).toMatchObject({ forges: 1, benches: 0, racks: 1, ground: 1, station: 2, rack: 1, scrap: 1 });
    renderer.dispose();
  });
});

// Buildings on screen: a hand-made village (walls, floors of three kinds, doors, a palisade and a gate)
// over flattened land of a fixed seed, through the building showcase. Its doors swing open and shut
// again, neither its first wall nor anything after it compiles a shader, and it stays within a few draw
// calls. Set KELMARN_SCREENSHOTS to a folder to keep the pictures.

import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BuildingShowcase, ShowcaseLayout } from '../render/buildings/building-showcase';
import type { StructureReadout } from '../render/buildings/structure-renderer';
import { settle, startBrowser, type BrowserSession, type GamePage } from './browser';

const SEED = 12345;

let browser: BrowserSession;
let game: GamePage;

beforeAll(async () => {
  browser = await startBrowser();
  game = await browser.openGame(SEED);
  await settle(game.page);
}, 120000);

afterAll(async () => {
  await browser?.close();
});

async function screenshot(name: string): Promise<void> {
  const folder = process.env.KELMARN_SCREENSHOTS;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  await game.page.evaluate(() => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))));
  const dataUrl = await game.page.evaluate(() => document.querySelector<HTMLCanvasElement>('#game canvas')!.toDataURL('image/png'));
  writeFileSync(join(folder, name), Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64'));
}

/** A village around the map centre, in tile offsets from it. */
function village(cx: number, cy: number): ShowcaseLayout {
  const at = (x: number, y: number): [number, number] => [cx + x, cy + y];
  const walls: Array<[number, number]> = [];
  const floors: NonNullable<ShowcaseLayout['floors']> = [];
  const rect = (x0: number, y0: number, x1: number, y1: number, floor: 'timber' | 'flagstone', skip: (x: number, y: number) => boolean): void => {
    for (let y = y0; y <= y1; y++) {
      for (let x = x0; x <= x1; x++) {
        if (skip(x, y)) continue;
        if (x === x0 || x === x1 || y === y0 || y === y1) walls.push(at(x, y));
        else floors.push([...at(x, y), floor]);
      }
    }
  };
  rect(-9, -8, 0, 0, 'timber', (x, y) => y === 0 && x >= -6 && x <= -3);
  rect(3, -7, 10, 1, 'flagstone', (x, y) => x === 3 && y >= -5 && y <= -2);
  // A gravel path from the first door, turning diagonal, and a flagstone patio.
  for (const [x, y] of [[-5, 1], [-4, 1], [-5, 2], [-4, 2], [-4, 3], [-3, 4], [-2, 5], [-1, 6], [0, 6], [1, 6]] as const) floors.push([...at(x, y), 'gravel']);
  for (let y = 2; y <= 4; y++) for (let x = 0; x <= 3; x++) floors.push([...at(x, y), 'flagstone']);
  for (const [x, y] of [[6, 4], [7, 5], [8, 6]] as const) floors.push([...at(x, y), 'gravel']);
  const palisades: Array<[number, number]> = [];
  for (let x = -12; x <= 13; x++) if (x < 2 || x > 7) palisades.push(at(x, 9));
  for (let y = 3; y <= 8; y++) palisades.push(at(13, y));
  const roofs: Array<[number, number]> = [];
  for (let y = -8; y <= 0; y++) for (let x = -9; x <= 0; x++) roofs.push(at(x, y));
  for (let y = -7; y <= 1; y++) for (let x = 3; x <= 10; x++) roofs.push(at(x, y));
  const plots: NonNullable<ShowcaseLayout['plots']> = [
    { x: cx - 12, y: cy + 11, state: 'planned' },
    { x: cx - 9, y: cy + 11, state: 'growing', stage: 0, growth: 0.1 },
    { x: cx - 6, y: cy + 11, state: 'growing', stage: 1, growth: 0.4 },
    { x: cx - 3, y: cy + 11, state: 'growing', stage: 2, growth: 0.9 },
    { x: cx, y: cy + 11, state: 'mature', stage: 3, growth: 1 },
    { x: cx + 3, y: cy + 11, state: 'mature', stage: 3, growth: 1, pendingHarvest: 5, harvestTotal: 10 },
    { x: cx + 6, y: cy + 11, state: 'withered', stage: 2, growth: 0.85 },
    { x: cx + 9, y: cy + 11, state: 'tilled' },
  ];
  const zone = (x0: number, y0: number, w: number, h: number): Array<[number, number, number]> => {
    const out: Array<[number, number, number]> = [];
    for (let y = y0; y < y0 + h; y++) for (let x = x0; x < x0 + w; x++) out.push([cx + x, cy + y, 0]);
    return out;
  };
  const zones: NonNullable<ShowcaseLayout['zones']> = [
    { tiles: zone(4, -6, 6, 2), goods: { wood: 160, stone: 60, grain: 20 } },
    { tiles: zone(4, -3, 6, 2), goods: { berries: 14, fish: 30, timber: 8 } },
    { tiles: zone(4, -1, 4, 1), goods: {} },
  ];
  const beds: NonNullable<ShowcaseLayout['beds']> = [
    { x: cx - 8, y: cy - 7, orientation: 'n' },
    { x: cx - 4, y: cy - 7, orientation: 's' },
  ];
  // Blueprints north of the houses: a walled, floored and roofed room, a door, a gate, a palisade run, a bed.
  const bp = (kind: string, x: number, y: number, over: Record<string, unknown> = {}): Record<string, unknown> => ({
    kind, x: cx + x, y: cy + y, orientation: null, swing: null, facing: null, face: null, floorMaterial: null,
    group: null, jobId: null, cells: [], materials: [], ...over,
  });
  const line = (x0: number, y0: number, n: number): number[] => Array.from({ length: n }, (_, i) => [cx + x0 + i, cy + y0]).flat();
  const blueprints: Array<Record<string, unknown>> = [];
  const roofBlueprints: Array<Record<string, unknown>> = [];
  for (let y = -14; y <= -10; y++) {
    for (let x = -15; x <= -11; x++) {
      const edge = x === -15 || x === -11 || y === -14 || y === -10;
      blueprints.push(edge ? bp('wall', x, y) : bp('floor', x, y, { floorMaterial: 'timber' }));
      roofBlueprints.push(bp('roof', x, y));
    }
  }
  blueprints.push(bp('door', -6, -12, { orientation: 'ew', swing: 'positive', cells: line(-6, -12, 4) }));
  blueprints.push(bp('gate', 2, -14, { orientation: 'ew', swing: 'positive', cells: line(2, -14, 6) }));
  for (let x = 9; x <= 14; x++) blueprints.push(bp('palisade', x, -14));
  blueprints.push(bp('bed', -9, -15, { facing: 'e' }));
  // A campfire, a fireplace against the planned room's north wall, a torch on its east wall, a bench, a
  // forge, a rack and a stockpile.
  const pairs = (tiles: Array<[number, number]>): number[] => tiles.flatMap(([x, y]) => [cx + x, cy + y]);
  blueprints.push(bp('campfire', -1, -11));
  blueprints.push(bp('fireplace', -13, -12, { facing: 'n', cells: pairs([[-14, -13], [-13, -13], [-12, -13], [-14, -12], [-13, -12], [-12, -12]]) }));
  blueprints.push(bp('torch', -11, -12, { face: 'e' }));
  blueprints.push(bp('bench', 0, -13, { facing: 's' }));
  blueprints.push(bp('forge', 2, -11, { facing: 'w' }));
  blueprints.push(bp('rack', 4, -11, { facing: 'e', cells: pairs([[4, -11], [5, -11], [6, -11]]) }));
  blueprints.push(bp('stockpile', 9, -12, { cells: pairs([[9, -12], [10, -12], [9, -11], [10, -11]]) }));
  const piles: NonNullable<ShowcaseLayout['piles']> = [
    { x: cx + 11, y: cy - 3, material: 'wood', qty: 3 },
    { x: cx + 12, y: cy - 2, material: 'timber', qty: 8 },
    { x: cx + 11, y: cy - 1, material: 'thatch', qty: 5 },
    { x: cx + 12, y: cy, material: 'stone-block', qty: 12 },
    { x: cx + 11, y: cy + 1, material: 'stone', qty: 3 },
  ];
  // Twelve torches on the houses' outer walls: the two farthest from the target burn without light.
  const wallTorches: NonNullable<ShowcaseLayout['wallTorches']> = [
    ...[-8, -7, -2, -1].map((x) => ({ x: cx + x, y: cy, face: 's' as const })),
    ...[-6, -4, -2].map((y) => ({ x: cx - 9, y: cy + y, face: 'w' as const })),
    ...[4, 6, 8, 9].map((x) => ({ x: cx + x, y: cy + 1, face: 's' as const })),
    { x: cx + 10, y: cy - 5, face: 'e' as const },
  ];
  // South of the fields: a rack, a bench and a forge, weapons on the rack and tools before the bench, a
  // spear broken and whole on the ground, and a scrap bin of broken things.
  const item = (id: number, kind: 'weapon' | 'tool', type: string, location: Record<string, unknown>, durability = 30): Record<string, unknown> => ({
    id, kind, type, quality: 'sturdy', durability, maximum: 40, repairs: 0, location,
  });
  const weapons = [
    item(1, 'weapon', 'quarterstaff', { kind: 'rack', id: 1, slot: 0 }),
    item(2, 'weapon', 'spear', { kind: 'rack', id: 1, slot: 1 }, 5),
    item(3, 'weapon', 'bow', { kind: 'rack', id: 1, slot: 3 }),
    item(4, 'weapon', 'shortsword', { kind: 'rack', id: 1, slot: 5 }),
    item(5, 'weapon', 'spear', { kind: 'ground', x: cx - 1, y: cy + 14 }, 0),
    item(6, 'weapon', 'spear', { kind: 'ground', x: cx, y: cy + 14 }),
    item(7, 'weapon', 'shortsword', { kind: 'station', id: 2 }),
    ...[8, 9, 10].map((id, i) => item(id, 'weapon', ['bow', 'spear', 'quarterstaff'][i]!, { kind: 'ground', x: cx + 3 + (i % 2), y: cy + 14 }, 0)),
  ];
  const tools = [
    item(1, 'tool', 'stone-axe', { kind: 'station', id: 1 }),
    item(2, 'tool', 'steel-pickaxe', { kind: 'station', id: 1 }),
    item(3, 'tool', 'steel-axe', { kind: 'ground', x: cx + 1, y: cy + 15 }, 8),
    ...[4, 5, 6].map((id, i) => item(id, 'tool', ['stone-pickaxe', 'stone-axe', 'steel-axe'][i]!, { kind: 'ground', x: cx + 3 + (i % 2), y: cy + 15 }, 0)),
  ];
  zones.push({ tiles: zone(3, 14, 2, 2), goods: {}, scrap: true });
  return {
    stations: [
      { id: 1, type: 'bench', x: cx - 7, y: cy + 15, orientation: 'n', orders: [], repairs: [] },
      { id: 2, type: 'forge', x: cx - 4, y: cy + 15, orientation: 'n', orders: [], repairs: [] },
    ],
    racks: [{ id: 1, x: cx - 12, y: cy + 15, orientation: 'e', slots: [1, 2, null, 3, null, 4] }],
    weapons: weapons as unknown as ShowcaseLayout['weapons'],
    tools: tools as unknown as ShowcaseLayout['tools'],
    flag: { x: cx + 1, y: cy + 13, rallying: true },
    piles,
    wallTorches,
    blueprints: blueprints as unknown as ShowcaseLayout['blueprints'],
    roofBlueprints: roofBlueprints as unknown as ShowcaseLayout['roofBlueprints'],
    walls,
    floors,
    palisades,
    roofs,
    plots,
    zones,
    beds,
    doors: [
      { firstX: cx - 6, firstY: cy, lastX: cx - 3, lastY: cy, orientation: 'ew', swing: 'positive' },
      { firstX: cx + 3, firstY: cy - 5, lastX: cx + 3, lastY: cy - 2, orientation: 'ns', swing: 'negative' },
    ],
    gates: [{ id: 1, firstX: cx + 2, firstY: cy + 9, lastX: cx + 7, lastY: cy + 9, orientation: 'ew', swing: 'positive' }],
  };
}

describe('buildings on screen', () => {
  it('draws the village in a few calls, compiling no shader for the first wall nor for the rest of it', async () => {
    const site = await game.page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as { world: { views(): { heights: Uint8Array; contents: Uint16Array; flags: Uint8Array }; width: number; height: number } };
      const { world } = sim;
      const { heights, contents, flags } = world.views();
      // The nearest level, dry square of 30 tiles to the map centre with nothing taller than grass on it.
      const clear = (cx: number, cy: number): boolean => {
        const h = heights[cy * world.width + cx]!;
        if (h < 6 && (flags[cy * world.width + cx]! & 1) === 0) return false;
        for (let y = cy - 15; y <= cy + 15; y++) {
          for (let x = cx - 15; x <= cx + 15; x++) {
            const i = y * world.width + x;
            const kind = contents[i]! & 15;
            if (heights[i] !== h || (kind !== 0 && kind !== 4 && kind !== 6)) return false;
          }
        }
        return true;
      };
      for (let r = 0; r < 400; r += 4) {
        for (let cy = 544 - r; cy <= 544 + r; cy += 4) {
          for (let cx = 544 - r; cx <= 544 + r; cx += 4) {
            if (Math.max(Math.abs(cx - 544), Math.abs(cy - 544)) !== r) continue;
            if (clear(cx, cy)) return { x: cx, y: cy };
          }
        }
      }
      return null;
    });
    expect(site).not.toBeNull();
    // Grass and flowers off the site, redrawn as a flora pass would have them.
    await game.page.evaluate(([c]) => {
      const hook = window.__kelmarn!;
      const world = (hook.read('simulation') as { world: { clearContents(x: number, y: number): void } }).world;
      const tiles: number[] = [];
      for (let y = c!.y - 15; y <= c!.y + 15; y++) {
        for (let x = c!.x - 15; x <= c!.x + 15; x++) {
          world.clearContents(x, y);
          tiles.push(x, y);
        }
      }
      const events = hook.read('events') as { dispatch(events: unknown[]): void };
      events.dispatch([{ type: 'contentRepaint', x: -1, y: -1, tiles }]);
    }, [site!] as const);
    const result = await game.page.evaluate(([c, layout]) => {
      const hook = window.__kelmarn!;
      const sim = hook.read('simulation') as { world: { views(): { heights: Uint8Array }; width: number } };
      const { world } = sim;
      const h = world.views().heights[c!.y * world.width + c!.x]!;
      const render = hook.read('render') as { scene: { renderer: { info: { programs: unknown[] | null; render: { calls: number } } } } };
      const showcase = hook.read('buildingShowcase') as BuildingShowcase;
      (window as unknown as { __buildings: BuildingShowcase }).__buildings = showcase;
      const programsBefore = render.scene.renderer.info.programs?.length ?? 0;
      // First the structures alone: the first walls must compile no shader.
      const full = layout as ShowcaseLayout;
      showcase.set({ walls: full.walls, floors: full.floors, palisades: full.palisades, doors: full.doors, gates: full.gates });
      const sx = (c!.x + 0.5 - 544) * 0.25, sz = (c!.y + 0.5 - 544) * 0.25;
      showcase.update(sx, sz, 20);
      const camera = hook.read('cameraControl') as { snapTo(x: number, y: number, z: number, zoom: number): void };
      camera.snapTo(sx, (h + 1) * 0.25, sz - 0.4, 0.9);
      (window as unknown as { __site: number[] }).__site = [sx, (h + 1) * 0.25, sz];
      (window as unknown as { __layout: ShowcaseLayout }).__layout = full;
      return { programsBefore, h, readout: showcase.buildings.structures.readout() };
    }, [site!, village(site!.x, site!.y)] as const);
    await settle(game.page);
    await game.page.evaluate(() => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))));
    const after = await game.page.evaluate(() => {
      const render = window.__kelmarn!.read('render') as { scene: { renderer: { info: { programs: unknown[] | null; render: { calls: number } } } } };
      return { programs: render.scene.renderer.info.programs?.length ?? 0 };
    });
    expect(after.programs).toBe(result.programsBefore);
    // Then the whole village: roofs, crops, crates and beds.
    await game.page.evaluate(() => {
      const w = window as unknown as { __buildings: BuildingShowcase; __layout: ShowcaseLayout; __site: number[] };
      w.__buildings.set(w.__layout);
      w.__buildings.update(w.__site[0]!, w.__site[2]!, 20);
    });
    await game.page.evaluate(() => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))));
    const readout: StructureReadout = await game.page.evaluate(() => (window as unknown as { __buildings: BuildingShowcase }).__buildings.buildings.structures.readout());
    // Nor do the roofs, crops, crates, torches, stations, racks, items, the flag and every kind of ghost,
    // nor the stockpile tool's crate in either colour.
    const programs = await game.page.evaluate(async () => {
      const w = window as unknown as { __buildings: BuildingShowcase; __site: number[] };
      const render = window.__kelmarn!.read('render') as { scene: { renderer: { info: { programs: unknown[] | null } } } };
      const frames = (): Promise<void> => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));
      const preview = w.__buildings.buildings.stockpilePreview;
      const [sx, , sz] = w.__site;
      const tile = (dx: number, dy: number): { x: number; y: number } => ({ x: Math.round(sx! / 0.25 - 0.5 + 544) + dx, y: Math.round(sz! / 0.25 - 0.5 + 544) + dy });
      preview.show([tile(12, -12), tile(13, -12), tile(12, -11), tile(13, -11)], false);
      await frames();
      preview.show([tile(12, -12), tile(13, -12), tile(12, -11), tile(13, -11)], true);
      await frames();
      return render.scene.renderer.info.programs?.length ?? 0;
    });
    expect(programs).toBe(result.programsBefore);
    expect(readout.doors).toBe(2);
    expect(readout.gates).toBe(1);
    expect(readout.builtGroups).toBe(readout.groups);
    // One mesh per wall or floor group, one palisade mesh, four instanced sets.
    expect(readout.drawCalls).toBeLessThanOrEqual(30);
    const frameCalls = await game.page.evaluate(() => (window.__kelmarn!.read('render') as { scene: { renderer: { info: { render: { calls: number } } } } }).scene.renderer.info.render.calls);
    console.log(`village structure draw calls: ${readout.drawCalls} (${readout.groups} groups); whole frame: ${frameCalls}`);
    await screenshot('buildings-village.png');
  }, 120000);

  it('fades the roof over the target to 0.12, and R hides and shows every roof', async () => {
    const readRoofs = (): Promise<{ groups: number; built: number; hidden: boolean; opacities: number[] }> =>
      game.page.evaluate(() => (window as unknown as { __buildings: BuildingShowcase }).__buildings.buildings.roofs.readout());
    const step = (dx: number, dz: number, n: number): Promise<void> =>
      game.page.evaluate(([ox, oz, count]) => {
        const showcase = (window as unknown as { __buildings: BuildingShowcase }).__buildings;
        const [sx, , sz] = (window as unknown as { __site: number[] }).__site;
        for (let i = 0; i < count!; i++) showcase.update(sx! + ox!, sz! + oz!, 20);
      }, [dx, dz, n] as const);
    // The target well outside both houses: both roofs solid.
    await step(0, 3, 40);
    const solid = await readRoofs();
    // The two houses and the roof blueprints over the planned room.
    expect(solid.groups).toBe(3);
    expect(solid.opacities.every((o) => o > 0.99)).toBe(true);
    await screenshot('buildings-roofs.png');
    // Into the first house (tile offsets −9..0, −8..0): its roof fades, the other stays.
    await step(-1.1, -1.0, 40);
    const faded = await readRoofs();
    expect(Math.min(...faded.opacities)).toBeCloseTo(0.12, 2);
    expect(Math.max(...faded.opacities)).toBeGreaterThan(0.99);
    await screenshot('buildings-roof-faded.png');
    await step(0, 3, 60);
    expect((await readRoofs()).opacities.every((o) => o > 0.98)).toBe(true);
    await game.page.keyboard.press('r');
    expect((await readRoofs()).hidden).toBe(true);
    await screenshot('buildings-roofs-hidden.png');
    // Inside, with the roofs off: beds and crates at each level; then the farms below the palisade.
    const look = (dx: number, dz: number, zoom: number): Promise<void> =>
      game.page.evaluate(([ox, oz, z]) => {
        const camera = window.__kelmarn!.read('cameraControl') as { snapTo(x: number, y: number, z: number, zoom: number): void };
        const [sx, top, sz] = (window as unknown as { __site: number[] }).__site;
        camera.snapTo(sx! + ox!, top!, sz! + oz!, z!);
      }, [dx, dz, zoom] as const);
    await look(0, -0.9, 0.97);
    await screenshot('buildings-beds-crates.png');
    await look(2.6, -0.4, 0.98);
    await screenshot('buildings-piles.png');
    await look(-0.4, 3.1, 0.97);
    await screenshot('buildings-crops.png');
    // R again shows the roofs; the ghosts of a planned room, door, gate, palisade and bed.
    await game.page.keyboard.press('r');
    await look(-2.2, -2.4, 0.9);
    await screenshot('buildings-ghosts.png');
    const figures = await game.page.evaluate(() => {
      const showcase = (window as unknown as { __buildings: BuildingShowcase }).__buildings;
      return { farms: showcase.buildings.farms!.readout(), storage: showcase.buildings.storage!.readout() };
    });
    expect(figures.farms).toMatchObject({ plots: 8, cut: 4 });
    expect(figures.storage).toMatchObject({ beds: 2 });
    const pileFigures = await game.page.evaluate(() => (window as unknown as { __buildings: BuildingShowcase }).__buildings.buildings.piles!.readout());
    expect(pileFigures).toEqual({ piles: 5, drawCalls: 5 });
    expect(figures.storage.crates).toBeGreaterThanOrEqual(6);
    expect(figures.storage.lids).toBeGreaterThanOrEqual(1);
    const ghosts = await game.page.evaluate(() => (window as unknown as { __buildings: BuildingShowcase }).__buildings.buildings.ghosts!.readout());
    // 25 room tiles, a door (frame and leaf), a gate (posts and two leaves), six stakes, a bed, a campfire,
    // a fireplace, a torch, a bench, a forge, a rack and a stockpile's crate: one draw per model.
    expect(ghosts.ghosts).toBe(25 + 2 + 3 + 6 + 1 + 7);
    expect(ghosts.models).toMatchObject({ campfire: 1, fireplace: 1, torch: 1, bench: 1, forge: 1, rack: 1, crate: 1 });
    expect(ghosts.drawCalls).toBeLessThanOrEqual(15);
    // The blueprints alone, nothing built in front of them, and the stockpile tool's crate in each colour.
    const ghostsAlone = (on: boolean, valid: boolean): Promise<void> =>
      game.page.evaluate(([show, ok]) => {
        const w = window as unknown as { __buildings: BuildingShowcase; __layout: ShowcaseLayout; __site: number[] };
        const full = w.__layout;
        w.__buildings.set(show ? { blueprints: full.blueprints, roofBlueprints: full.roofBlueprints } : full);
        const [sx, , sz] = w.__site;
        const tile = (dx: number, dy: number): { x: number; y: number } => ({ x: Math.round(sx! / 0.25 - 0.5 + 544) + dx, y: Math.round(sz! / 0.25 - 0.5 + 544) + dy });
        const preview = w.__buildings.buildings.stockpilePreview;
        if (show) preview.show([tile(6, -13), tile(7, -13), tile(6, -12), tile(7, -12)], ok!);
        else preview.hide();
        w.__buildings.update(sx!, sz!, 20);
      }, [on, valid] as const);
    await ghostsAlone(true, false);
    await look(-2.7, -2.4, 0.975);
    await screenshot('buildings-ghosts-fires-furniture.png');
    expect(await game.page.evaluate(() => (window as unknown as { __buildings: BuildingShowcase }).__buildings.buildings.stockpilePreview.readout()))
      .toMatchObject({ visible: true, valid: false });
    await ghostsAlone(true, true);
    await look(0.9, -2.4, 0.975);
    await screenshot('buildings-ghosts-crates.png');
    await ghostsAlone(false, true);
    expect((await readRoofs()).hidden).toBe(false);
  }, 120000);

  it('hangs torches on the walls that burn at night, ten of them shining from the shared light pool', async () => {
    const at = async (phase: string): Promise<{ torches: { torches: number; flames: number; shining: number; drawCalls: number }; lit: number }> => {
      await game.page.evaluate((p) => {
        const hook = window.__kelmarn!;
        (hook.read('simulation') as { runCommand(name: string, args: unknown): unknown }).runCommand('time', { phase: p });
        hook.advance(1);
        const showcase = (window as unknown as { __buildings: BuildingShowcase }).__buildings;
        const [sx, top, sz] = (window as unknown as { __site: number[] }).__site;
        showcase.update(sx!, sz! + 0.6, 20);
        const camera = hook.read('cameraControl') as { snapTo(x: number, y: number, z: number, zoom: number): void };
        camera.snapTo(sx!, top!, sz! + 0.6, 0.93);
      }, phase);
      await game.page.evaluate(() => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))));
      return game.page.evaluate(() => ({
        torches: (window as unknown as { __buildings: BuildingShowcase }).__buildings.buildings.torches!.readout(),
        lit: (window.__kelmarn!.read('fires') as { lights: { lit: number } }).lights.lit,
      }));
    };
    const night = await at('night');
    expect(night.torches).toEqual({ torches: 12, flames: 12, shining: 10, drawCalls: 2 });
    // The pool hands lights to the ten that shine (and to any of the colony's own fires nearby).
    expect(night.lit).toBeGreaterThanOrEqual(10);
    await screenshot('buildings-torches-night.png');
    await at('day');
    await screenshot('buildings-torches-day.png');
  }, 60000);

  it('stands a bench, a forge and a rack with weapons, tools before the bench, a scrap bin of broken things and the home flag', async () => {
    const readout = await game.page.evaluate(() => {
      const hook = window.__kelmarn!;
      (hook.read('simulation') as { runCommand(name: string, args: unknown): unknown }).runCommand('time', { phase: 'day' });
      hook.advance(1);
      const showcase = (window as unknown as { __buildings: BuildingShowcase }).__buildings;
      const [sx, top, sz] = (window as unknown as { __site: number[] }).__site;
      showcase.update(sx!, sz!, 20);
      const camera = hook.read('cameraControl') as { snapTo(x: number, y: number, z: number, zoom: number): void };
      camera.snapTo(sx! - 1.5, top!, sz! + 3.6, 0.97);
      return showcase.buildings.furniture!.readout();
    });
    expect(readout).toMatchObject({ benches: 1, forges: 1, racks: 1, rack: 4, station: 3, ground: 3, scrap: 6 });
    // Four draws for the furniture, and at most two per item model.
    expect(readout.drawCalls).toBeLessThanOrEqual(4 + 2 * readout.models);
    await screenshot('buildings-furniture.png');
    await game.page.evaluate(() => {
      const camera = window.__kelmarn!.read('cameraControl') as { snapTo(x: number, y: number, z: number, zoom: number): void };
      const [sx, top, sz] = (window as unknown as { __site: number[] }).__site;
      camera.snapTo(sx! + 0.6, top!, sz! + 3.7, 0.99);
    });
    await screenshot('buildings-scrap-bin.png');
    // The home flag by the fields, rallying: its banner sways, the pole stands still.
    const flag = await game.page.evaluate(() => {
      const showcase = (window as unknown as { __buildings: BuildingShowcase }).__buildings;
      const [sx, top, sz] = (window as unknown as { __site: number[] }).__site;
      const seen: number[] = [];
      // Two seconds of sway (over half its period), so the spread shows from any starting phase.
      for (let i = 0; i < 120; i++) {
        showcase.update(sx!, sz!, 20);
        seen.push(showcase.buildings.flag!.readout().swayY);
      }
      const camera = window.__kelmarn!.read('cameraControl') as { snapTo(x: number, y: number, z: number, zoom: number): void };
      camera.snapTo(sx! + 0.3, top! + 0.5, sz! + 3.2, 0.995);
      return { readout: showcase.buildings.flag!.readout(), spread: Math.max(...seen) - Math.min(...seen) };
    });
    expect(flag.readout).toMatchObject({ visible: true, rallying: true });
    expect(flag.spread).toBeGreaterThan(0.1);
    expect(flag.spread).toBeLessThanOrEqual(0.64);
    await screenshot('buildings-flag.png');
  }, 60000);

  it('opens the doors and the gate when told, and shuts them again', async () => {
    const swing = async (openings: number[], frames: number): Promise<StructureReadout> =>
      game.page.evaluate(([o, n]) => {
        const showcase = (window as unknown as { __buildings: BuildingShowcase }).__buildings;
        showcase.setOpenings(o as number[]);
        const [sx, , sz] = (window as unknown as { __site: number[] }).__site;
        for (let i = 0; i < (n as number); i++) showcase.update(sx!, sz!, 20);
        return showcase.buildings.structures.readout();
      }, [openings, frames] as const);
    const opened = await swing([1, 0, 1], 80);
    expect(opened.doorAngles[0]).toBeCloseTo(0.44 * Math.PI, 9);
    expect(opened.doorAngles[1]).toBe(0);
    expect(opened.gateAngles[0]).toBeCloseTo(0.47 * Math.PI, 9);
    await game.page.evaluate(() => {
      const camera = window.__kelmarn!.read('cameraControl') as { snapTo(x: number, y: number, z: number, zoom: number): void };
      const [sx, top, sz] = (window as unknown as { __site: number[] }).__site;
      camera.snapTo(sx! - 0.6, top!, sz! - 0.3, 0.96);
    });
    await screenshot('buildings-doors-open.png');
    const shut = await swing([0, 0, 0], 80);
    expect(shut.doorAngles).toEqual([0, 0]);
    expect(shut.gateAngles).toEqual([0]);
  }, 60000);
});

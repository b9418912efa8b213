// The colonist panels in the browser: the tasks panel lists a marked task with its remaining tiles, Tab
// toggles it, a drag by the handle reorders the engine's group order, and Cancel removes the task.
// Set KELMARN_SCREENSHOTS to a folder to keep the screenshots.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { EngineSimulation } from '../engine/engine';
import type { GameUi } from '../ui/game-ui';
import { lookAt, saveScreenshot, settle, startBrowser, tileOnScreen, type BrowserSession, type GamePage } from './browser';

let browser: BrowserSession;
let game: GamePage;

beforeAll(async () => {
  browser = await startBrowser();
  // A small window: the game draws in software here, and every frame waited for costs its time.
  game = await browser.openGame(12345, { width: 960, height: 600 });
  await game.page.click('.start-play', FAST);
});

afterAll(async () => {
  await browser?.close();
});

/** The game draws slowly here: skip the steadiness checks that wait for frames before each action. */
const FAST = { force: true } as const;

/** Waits for the page to show something (the game draws slowly here; a fixed count of frames would be slower). */
const until = (check: (arg: string | number) => boolean, arg: string | number = 0): Promise<unknown> =>
  game.page.waitForFunction(check, arg, { timeout: 20000 });

/**
 * A forage task of three tiles and a chop task of one near the first colonist, through the developer's test
 * jobs; their task ids. The game runs in real time, so where the colonist stands (and what lies around it)
 * differs between runs: the rows are taken where every tile can be walked to, or the panel would rightly say
 * "⚠ Unreachable".
 */
const addTasks = () =>
  game.page.evaluate(() => {
    const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
    const x = Math.round(sim.colony.rowValue(0, 'x'));
    const y = Math.round(sim.colony.rowValue(0, 'y'));
    const reachable = (tx: number, ty: number) =>
      sim.navigation.isWalkable(tx, ty) && sim.navigation.findTilePath({ x, y }, { x: tx, y: ty }).found;
    const row = (ty: number, n: number) => Array.from({ length: n }, (_, i) => ({ x: x + i, y: ty }));
    const offsets = Array.from({ length: 24 }, (_, i) => (i % 2 === 0 ? 1 : -1) * (3 + (i >> 1)));
    const dy = offsets.find((d) => row(y + d, 3).every((t) => reachable(t.x, t.y)) && reachable(x, y + d + 2 * Math.sign(d))) ?? 8;
    const text = (tiles: Array<{ x: number; y: number }>) => tiles.map((t) => `${t.x},${t.y}`).join(';');
    sim.runCommand('addTestJobs', { type: 'forage', tiles: text(row(y + dy, 3)), yield: 1 });
    sim.runCommand('addTestJobs', { type: 'chop', tiles: text(row(y + dy + 2 * Math.sign(dy), 1)), yield: 1 });
    return sim.colony.workGroups().map((g) => g.id);
  });

const panelRows = () =>
  game.page.$$eval('.tasks-row', (rows) =>
    rows.map((row) => ({
      id: (row as HTMLElement).dataset.id ?? '',
      label: row.querySelector('.tasks-label')?.textContent ?? '',
      status: row.querySelector('.tasks-status')?.textContent ?? '',
    })),
  );

describe('the tasks panel', () => {
  it('starts open, lists the tasks, toggles with Tab, reorders by drag and cancels', async () => {
    const { page } = game;
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    const ids = await addTasks();
    expect(ids.length).toBeGreaterThanOrEqual(2);
    await until(() => [...document.querySelectorAll('.tasks-label')].some((n) => n.textContent === 'Forage'));
    expect(await page.isVisible('.tasks-panel')).toBe(true);
    const rows = await panelRows();
    const forage = rows.find((r) => r.label === 'Forage');
    expect(forage).toBeDefined();
    expect(forage!.status).toMatch(/^\d+ tiles? remaining$/);
    expect(rows.find((r) => r.label === 'Chop')?.status).toBe('1 tile remaining');
    await saveScreenshot(page, 'tasks-panel.png');

    // Tab toggles it (the page has the focus, no field does).
    await page.keyboard.press('Tab');
    expect(await page.isVisible('.tasks-panel')).toBe(false);
    await page.keyboard.press('Tab');
    expect(await page.isVisible('.tasks-panel')).toBe(true);

    // Dragging the last row's handle above the first sends the whole order.
    const handles = await page.$$('.tasks-handle');
    const first = await handles[0]!.boundingBox();
    const last = await handles[handles.length - 1]!.boundingBox();
    await page.mouse.move(last!.x + last!.width / 2, last!.y + last!.height / 2);
    await page.mouse.down();
    await page.mouse.move(first!.x + 2, first!.y - 4, { steps: 4 });
    await page.mouse.up();
    await until((id) => (document.querySelector('.tasks-row') as HTMLElement | null)?.dataset.id === id, rows[rows.length - 1]!.id);
    const moved = rows[rows.length - 1]!.id;
    const after = await page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      return sim.colony.workGroups().map((g) => g.id);
    });
    expect(after[0]).toBe(moved);
    expect((await panelRows())[0]!.id).toBe(moved);

    // A click pins the row; Cancel removes the forage task from the engine and the panel.
    await page.click(`.tasks-row[data-id="${forage!.id}"] .tasks-label`, FAST);
    expect(await page.evaluate(() => (window.__kelmarn!.read('ui') as { tasks: { pinned: string | null } }).tasks.pinned)).toBe(forage!.id);
    await page.click(`.tasks-row[data-id="${forage!.id}"] .tasks-cancel`, FAST);
    await until((id) => !document.querySelector(`.tasks-row[data-id="${id}"]`), forage!.id);
    const left = await page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      return sim.colony.workGroups().map((g) => g.id);
    });
    expect(left).not.toContain(forage!.id);
    expect((await panelRows()).map((r) => r.id)).not.toContain(forage!.id);
  });

  it('shows one bar card per colonist, with three bars, and four in winter', async () => {
    const { page } = game;
    await until(() => document.querySelectorAll('.colonist-card').length > 0);
    const cards = () =>
      page.evaluate(() => (window.__kelmarn!.read('ui') as { bar: { cards: Array<{ id: number; name: string; bars: number; activity: string }> } }).bar.cards);
    const before = await cards();
    const count = await page.evaluate(() => (window.__kelmarn!.read('simulation') as EngineSimulation).colony.rows().count);
    expect(before.length).toBe(count);
    expect(before.every((c) => c.bars === 3 && c.name.length > 0 && c.activity.length > 0)).toBe(true);
    expect(await page.$$eval('.colonist-card', (els) => els.length)).toBe(count);
    await page.hover('.colonist-card', FAST);
    await until(() => !!document.querySelector('.colonist-card-detail:not([hidden])'));
    await saveScreenshot(page, 'colonist-bar.png');
    await page.evaluate(() => (window.__kelmarn!.read('seekDay') as (day: number) => void)(91));
    await until(() => document.querySelectorAll('.colonist-card-bar:not([hidden])').length === 4 * document.querySelectorAll('.colonist-card').length);
    expect((await cards()).every((c) => c.bars === 4)).toBe(true);
  });

  it('the management card renames a colonist and sets a priority, by mouse and by keyboard alone', async () => {
    const { page } = game;
    const state = () =>
      page.evaluate(() => {
        const hook = window.__kelmarn!;
        const sim = hook.read('simulation') as EngineSimulation;
        const id = sim.colony.rowValue(0, 'id');
        const ui = hook.read('ui') as { card: { openId: number | null }; bar: { cards: Array<{ id: number; name: string }> } };
        return { id, settings: sim.colony.settings.read(id), openId: ui.card.openId, barName: ui.bar.cards.find((c) => c.id === id)?.name };
      });
    const first = await state();
    await page.dblclick('.colonist-card', FAST);
    await until(() => !(document.querySelector('.ccard-backdrop') as HTMLElement).hidden);
    expect((await state()).openId).toBe(first.id);
    expect(await page.getAttribute('.ccard', 'role')).toBe('dialog');
    expect(await page.getAttribute('.ccard', 'aria-modal')).toBe('true');
    await saveScreenshot(page, 'colonist-card.png');

    // Rename: Enter commits; an empty name shows "Colonist" and the id everywhere.
    await page.click('.ccard-name', FAST);
    await page.fill('.ccard-name-input', 'Ada Thornby', FAST);
    await page.keyboard.press('Enter');
    await until(() => document.querySelector('.ccard-name')?.textContent === 'Ada Thornby');
    expect((await state()).settings?.name).toBe('Ada Thornby');
    expect(await page.textContent('.ccard-name')).toBe('Ada Thornby');
    await page.click('.ccard-name', FAST);
    await page.fill('.ccard-name-input', 'Someone Else', FAST);
    await page.keyboard.press('Escape');
    expect((await state()).settings?.name).toBe('Ada Thornby');
    await page.click('.ccard-name', FAST);
    await page.fill('.ccard-name-input', '', FAST);
    await page.keyboard.press('Enter');
    await until((id) => document.querySelector('.ccard-name')?.textContent === `Colonist ${id}`, first.id);
    const cleared = await state();
    expect(cleared.settings?.name).toBeNull();
    expect(await page.textContent('.ccard-name')).toBe(`Colonist ${first.id}`);
    expect(cleared.barName).toBe(`Colonist ${first.id}`);

    // A priority by mouse: "–" on mining stores 0 and is pressed.
    await page.click('.ccard-skill[data-skill="mining"] .ccard-prio:nth-child(1)', FAST);
    expect((await state()).settings?.workPriorities.mining).toBe(0);
    expect(await page.getAttribute('.ccard-skill[data-skill="mining"] .ccard-prio:nth-child(1)', 'aria-pressed')).toBe('true');
    await page.keyboard.press('Escape');
    expect((await state()).openId).toBeNull();

    // Keyboard only: focus a bar card, Enter opens, Tab to hauling's "1", Space sets it, Esc closes, focus returns.
    await page.focus('.colonist-card');
    await page.keyboard.press('Enter');
    await until(() => !(document.querySelector('.ccard-backdrop') as HTMLElement).hidden);
    expect((await state()).openId).toBe(first.id);
    for (let i = 0; i < 40; i++) {
      const title = await page.evaluate(() => (document.activeElement as HTMLElement | null)?.getAttribute('aria-label') ?? '');
      if (title.startsWith('hauling: 1 ')) break;
      await page.keyboard.press('Tab');
    }
    await page.keyboard.press(' ');
    expect((await state()).settings?.workPriorities.hauling).toBe(1);
    await page.keyboard.press('Escape');
    expect((await state()).openId).toBeNull();
    expect(await page.evaluate(() => document.activeElement?.className)).toContain('colonist-card');
  });

  it('the card shows the weapon, drops the tool and gives and takes the torch', async () => {
    const { page } = game;
    // Time runs on in the page until some colonist has picked up an axe for a chop job.
    const holder = await page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      const x = Math.round(sim.colony.rowValue(0, 'x'));
      const y = Math.round(sim.colony.rowValue(0, 'y'));
      sim.runCommand('addTestJobs', { type: 'chop', tiles: `${x + 3},${y + 3};${x + 4},${y + 3}`, yield: 1 });
      for (let i = 0; i < 2400; i++) {
        const tool = sim.equipment.items().tools.find((t) => t.location?.kind === 'equipped');
        if (tool && tool.location?.kind === 'equipped') return { colonist: tool.location.colonist, tool: tool.id };
        sim.update(0.25, 1);
      }
      return null;
    });
    expect(holder).not.toBeNull();
    await page.evaluate((id) => (window.__kelmarn!.read('ui') as { card: { open(id: number): void } }).card.open(id), holder!.colonist);
    await until(() => !(document.querySelector('.ccard-item[data-equipment="tool"]') as HTMLElement).hidden);
    const line = (which: string) => page.textContent(`.ccard-item[data-equipment="${which}"] .ccard-item-label`);
    expect(await line('weapon')).toMatch(/^(🪵 Crude Quarterstaff|✊ Unarmed)$/);
    expect(await line('tool')).toMatch(/^(🪓 Sturdy Stone Axe)$/);
    expect(await page.textContent('.ccard-item[data-equipment="tool"] .ccard-need-value')).toMatch(/^\d+%$/);

    // The torch: "Equip" only with wood and timber in store.
    await page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      sim.runCommand('grantMaterial', { material: 'wood', amount: 3 });
      sim.runCommand('grantMaterial', { material: 'timber', amount: 3 });
    });
    const torchButton = '.ccard-item[data-equipment="torch"] button';
    await until(() => !(document.querySelector('.ccard-item[data-equipment="torch"] button') as HTMLButtonElement).disabled);
    expect(await page.textContent('.ccard-item[data-equipment="torch"] .ccard-caption')).toBe('Costs 1 wood + 1 timber');
    await page.click(torchButton, FAST);
    await until(() => /^Fuel \d+ \/ 12 · lit at night$/.test(document.querySelector('.ccard-item[data-equipment="torch"] .ccard-caption')?.textContent ?? ''));
    expect(await page.textContent(torchButton)).toBe('Unequip');
    await saveScreenshot(page, 'colonist-card-equipment.png');
    const carried = () =>
      page.evaluate((id) => {
        const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
        const rows = sim.hearth.torches();
        return Array.from({ length: rows.count }, (_, i) => rows.values[i * rows.stride + rows.fields.owner]).includes(id);
      }, holder!.colonist);
    expect(await carried()).toBe(true);
    await page.click(torchButton, FAST);
    await until(() => document.querySelector('.ccard-item[data-equipment="torch"] .ccard-caption')?.textContent === 'Costs 1 wood + 1 timber');
    expect(await carried()).toBe(false);

    // "Drop" lays the tool on the ground and the line goes.
    await page.click('.ccard-item[data-equipment="tool"] button', FAST);
    const where = await page.evaluate((id) => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      return sim.equipment.items().tools.find((t) => t.id === id)?.location?.kind;
    }, holder!.tool);
    expect(where).toBe('ground');
    await until(() => (document.querySelector('.ccard-item[data-equipment="tool"]') as HTMLElement).hidden);
    await page.keyboard.press('Escape');
    await page.click('.hud-pause', FAST);
  });
});

describe('the building windows', () => {
  it('a double-clicked forge opens its crafting window: recipes, costs, + Add, ↑, ↓ and ✕', async () => {
    const { page } = game;
    const forge = await page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      const [hx, hy] = sim.colony.zones()[0]!.tiles[0]!;
      for (let r = 3; r < 30; r++) {
        for (let y = hy - r; y <= hy + r; y++) {
          for (let x = hx - r; x <= hx + r; x++) {
            if (Math.max(Math.abs(x - hx), Math.abs(y - hy)) !== r) continue;
            const placed = sim.runCommand('placeStation', { type: 'forge', x, y, orientation: 's' });
            if (placed.ok) return { id: placed.id as number, x, y };
          }
        }
      }
      throw new Error('no room for a forge');
    });
    await lookAt(page, forge.x, forge.y);
    await settle(page);
    const at = await tileOnScreen(page, forge.x, forge.y);
    expect(at.picked).toEqual({ x: forge.x, y: forge.y });
    await page.mouse.dblclick(at.px, at.py);
    const openId = () => page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).windows.crafting.openId);
    expect(await openId()).toBe(forge.id);
    expect(await page.getAttribute('.bwin--crafting', 'role')).toBe('dialog');
    expect(await page.getAttribute('.bwin--crafting', 'aria-modal')).toBe('true');
    expect(await page.textContent('.bwin--crafting .bwin-title')).toBe('🔥 Forge');
    expect(await page.$$eval('.bwin--crafting .bwin-recipe-name', (n) => n.map((e) => e.textContent))).toEqual([
      '🔱 Spear', '🗡️ Shortsword', '🪓 Steel Axe', '⛏️ Steel Pickaxe',
    ]);
    expect(await page.textContent('.bwin-recipe[data-type="spear"] .bwin-muted')).toBe('Smithing · ~40s · 80 dur · 9 dmg · reach 2');
    expect(await page.textContent('.bwin-recipe[data-type="steel-axe"] .bwin-muted')).toBe('Smithing · ~35s · 120 dur · 1.2× speed');
    const stock = await page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      const frame = sim.frame();
      return { ore: frame.values[frame.slotIndex('ore')]!, timber: frame.values[frame.slotIndex('timber')]! };
    });
    await page.evaluate((s) => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      sim.runCommand('grantMaterial', { material: 'ore', amount: 12 - s.ore });
    }, stock);
    await until(() => /^Each: 5 ore \(have 12\) \+ 2 timber \(have \d+\)/.test(document.querySelector('.bwin-recipe[data-type="steel-axe"] .bwin-cost')?.textContent ?? ''));
    expect(await page.textContent('.bwin-recipe[data-type="shortsword"] .bwin-cost')).toMatch(/^Each: 10 ore \(have 12\) \+ 1 timber \(have \d+\)/);

    // Two orders: 2 spears, then a steel axe.
    await page.fill('.bwin-recipe[data-type="spear"] .bwin-count', '2', FAST);
    await page.click('.bwin-recipe[data-type="spear"] .bwin-button', FAST);
    expect(await page.inputValue('.bwin-recipe[data-type="spear"] .bwin-count')).toBe('1');
    await page.click('.bwin-recipe[data-type="steel-axe"] .bwin-button', FAST);
    const orders = () =>
      page.evaluate((id) => {
        const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
        return sim.equipment.stations().find((s) => s.id === id)!.orders.map((o) => `${o.type}:${o.requestedOutput}`);
      }, forge.id);
    expect(await orders()).toEqual(['spear:2', 'steel-axe:1']);
    await until(() => document.querySelectorAll('.bwin-order').length === 2);
    const disabled = () => page.$$eval('.bwin-order .bwin-small', (b) => b.map((x) => (x as HTMLButtonElement).disabled));
    expect(await disabled()).toEqual([true, false, false, false, true, false]);
    await saveScreenshot(page, 'crafting-window.png');
    await page.click('.bwin-order:nth-child(1) [title="Lower priority"]', FAST);
    expect(await orders()).toEqual(['steel-axe:1', 'spear:2']);
    await until(() => document.querySelector('.bwin-order .bwin-grow')?.textContent === '🪓 Steel Axe ×1');
    await page.click('.bwin-order:nth-child(2) [title="Raise priority"]', FAST);
    expect(await orders()).toEqual(['spear:2', 'steel-axe:1']);
    // The tasks panel words the station's orders too.
    await until(() => [...document.querySelectorAll('.tasks-label')].some((n) => n.textContent === '🔱 Craft 2 Spear'));
    await page.click('.bwin-order:nth-child(1) [title="Cancel this order"]', FAST);
    expect(await orders()).toEqual(['steel-axe:1']);
    await page.keyboard.press('Escape');
    expect(await openId()).toBeNull();
  });

  it('the storage window opens beside a stockpile, trashes goods and flips a filter chip', async () => {
    const { page } = game;
    const zone = await page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      sim.runCommand('grantFood', { type: 'fish', amount: 13 });
      const z = sim.colony.zones()[0]!;
      return { id: z.id, x: z.tiles[0]![0], y: z.tiles[0]![1] };
    });
    await lookAt(page, zone.x, zone.y);
    await settle(page);
    const at = await tileOnScreen(page, zone.x, zone.y);
    await page.mouse.dblclick(at.px, at.py);
    const ui = () => page.evaluate(() => {
      const w = (window.__kelmarn!.read('ui') as GameUi).windows;
      return { storage: w.storage.openId, armory: w.armory.openId, crafting: w.crafting.openId };
    });
    expect((await ui()).storage).toBe(zone.id);
    expect(await page.textContent('.bwin--storage .bwin-title')).toBe('Stockpile');
    const fish = () =>
      page.evaluate((id) => (window.__kelmarn!.read('simulation') as EngineSimulation).colony.zones().find((z) => z.id === id)!.goods.fish ?? 0, zone.id);
    const before = await fish();
    expect(before).toBeGreaterThanOrEqual(13);
    await until(() => !!document.querySelector('.bwin-good[data-good="fish"]'));
    expect(await page.textContent('.bwin-good[data-good="fish"] .bwin-grow')).toBe(`🐟 Fish ×${before}`);
    await page.fill('.bwin-good[data-good="fish"] .bwin-count', '5', FAST);
    await page.press('.bwin-good[data-good="fish"] .bwin-count', 'Enter');
    expect(await fish()).toBe(before - 5);
    await until((n) => document.querySelector('.bwin-good[data-good="fish"] .bwin-grow')?.textContent === `🐟 Fish ×${n}`, before - 5);

    // A chip refuses the good (" ✕") and accepts it again.
    const filter = () =>
      page.evaluate((id) => (window.__kelmarn!.read('simulation') as EngineSimulation).colony.zones().find((z) => z.id === id)!.filter.wood, zone.id);
    expect(await filter()).toBe(true);
    await page.click('.bwin-chip[data-key="wood"]', FAST);
    expect(await filter()).toBe(false);
    await until(() => document.querySelector('.bwin-chip[data-key="wood"]')?.textContent === '🪵 Wood ✕');
    expect(await page.textContent('.bwin-chip[data-key="thatch"]')).toMatch(/^🌾 Thatch/);
    await saveScreenshot(page, 'storage-window.png');
    await page.click('.bwin-chip[data-key="wood"]', FAST);
    expect(await filter()).toBe(true);
    // Keyboard: Tab stays inside; Escape closes.
    for (let i = 0; i < 30; i++) await page.keyboard.press('Tab');
    expect(await page.evaluate(() => !!document.activeElement?.closest('.bwin--storage'))).toBe(true);
    await page.keyboard.press('Escape');
    expect((await ui()).storage).toBeNull();
  });

  it("the armory window lists a rack's weapons with their flags", async () => {
    const { page } = game;
    // A rack built by the colonists, and a bow left on the ground: it, or the staff it replaces, is shelved.
    const rack = await page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      const [hx, hy] = sim.colony.zones()[0]!.tiles[0]!;
      // Food enough that nobody starves while time runs on here.
      sim.runCommand('grantFood', { type: 'grain', amount: 60 });
      sim.runCommand('grantMaterial', { material: 'timber', amount: 20 });
      sim.runCommand('grantItem', { type: 'bow', x: hx, y: hy });
      let placed = false;
      for (let r = 4; r < 30 && !placed; r++) {
        for (let y = hy - r; y <= hy + r && !placed; y++) {
          for (let x = hx - r; x <= hx + r && !placed; x++) {
            if (Math.max(Math.abs(x - hx), Math.abs(y - hy)) !== r) continue;
            placed = sim.runCommand('place', { kind: 'rack', x, y, orientation: 's' }).ok === true;
          }
        }
      }
      if (!placed) throw new Error('no room for a rack');
      for (let i = 0; i < 8000 && sim.building.racks().length === 0; i++) sim.update(0.25, 1);
      const built = sim.building.racks()[0];
      if (!built) return null;
      for (let i = 0; i < 8000; i++) {
        if (sim.equipment.racks()[0]!.slots.some((s) => s !== null)) break;
        sim.update(0.25, 1);
      }
      return { id: built.id, filled: sim.equipment.racks()[0]!.slots.filter((s) => s !== null).length };
    });
    expect(rack).not.toBeNull();
    await page.evaluate((id) => (window.__kelmarn!.read('ui') as GameUi).windows.armory.open(id), rack!.id);
    expect(await page.textContent('.bwin--armory .bwin-title')).toBe('🗡️ Weapon Rack');
    expect(await page.textContent('.bwin--armory .bwin-slots-text')).toBe(`${rack!.filled} / 6 · ${6 - rack!.filled} free`);
    expect(rack!.filled).toBeGreaterThanOrEqual(1);
    const names = await page.$$eval('.bwin--armory .bwin-weapon-name', (n) => n.map((e) => e.textContent));
    expect(names.length).toBe(rack!.filled);
    expect(names.every((n) => /^(🏹 Sturdy Bow|🪵 Crude Quarterstaff)$/.test(n ?? ''))).toBe(true);
    expect(await page.textContent('.bwin--armory .bwin-condition')).toMatch(/^\d+%$/);
    await saveScreenshot(page, 'armory-window.png');
    await page.keyboard.press('Escape');
    expect(await page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).windows.armory.openId)).toBeNull();
  });

  it('hover cards: a campfire at 0.4 fuel reads "1/24" and toggles keep-stocked; the flag rallies and stands down; a loose tool shows its condition; none under a tool', async () => {
    const { page } = game;
    const home = await page.evaluate(() => (window.__kelmarn!.read('simulation') as EngineSimulation).colony.zones()[0]!.tiles[0]!);
    await lookAt(page, home[0], home[1]);
    await settle(page);
    // 0.4 fuel burns away in a few seconds: the fire is lit only once the view is ready.
    const fire = await page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      const [hx, hy] = sim.colony.zones()[0]!.tiles[0]!;
      for (let r = 3; r < 30; r++) {
        for (let y = hy - r; y <= hy + r; y++) {
          for (let x = hx - r; x <= hx + r; x++) {
            if (Math.max(Math.abs(x - hx), Math.abs(y - hy)) !== r) continue;
            // Lit with 1 (whole units only) and burnt down to 0.4 by ten seconds of game time.
            const placed = sim.runCommand('placeCampfire', { x, y, fuel: 1 });
            if (placed.ok) {
              sim.update(10, 1);
              return { id: placed.fireId as number, x, y };
            }
          }
        }
      }
      throw new Error('no room for a campfire');
    });
    const at = await tileOnScreen(page, fire.x, fire.y);
    await page.mouse.move(at.px - 30, at.py - 30);
    await page.mouse.move(at.px, at.py, { steps: 3 });
    await until(() => document.querySelector('.hover-card-title')?.textContent === '🔥 Campfire' && !(document.querySelector('.hover-card') as HTMLElement).hidden);
    const values = () => page.$$eval('.hover-card-value', (n) => n.map((e) => [e.textContent, (e as HTMLElement).style.color]));
    const first = await values();
    expect(first[0]![0]).toBe('1/24');
    expect(first[0]![1]).toBe('rgb(245, 193, 75)');
    await saveScreenshot(page, 'hover-card-fire.png');
    const keep = () =>
      page.evaluate((id) => {
        const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
        const rows = sim.hearth.fires();
        for (let i = 0; i < rows.count; i++) {
          if (rows.values[i * rows.stride + rows.fields.id] === id) return rows.values[i * rows.stride + rows.fields.keepStocked] !== 0;
        }
        return null;
      }, fire.id);
    const before = await keep();
    const box = await page.locator('.hover-card-action').boundingBox();
    // Straight onto the button: a path over other buildings would show their cards instead.
    await page.mouse.move(box!.x + box!.width / 2, box!.y + box!.height / 2);
    await page.mouse.click(box!.x + box!.width / 2, box!.y + box!.height / 2);
    expect(await keep()).toBe(!before);
    expect(await page.textContent('.hover-card-action')).toBe(before ? 'Keep it stocked' : 'Stop stocking');
    // The home flag's card: a rally reads "Stand down (45s)" (rounded up) and ends; "Move flag" starts the move.
    const flag = await page.evaluate(() => (window.__kelmarn!.read('simulation') as EngineSimulation).threats.homeFlag());
    const flagAt = await tileOnScreen(page, flag.x, flag.y);
    await page.mouse.move(flagAt.px, flagAt.py, { steps: 2 });
    await until(() => document.querySelector('.hover-card-title')?.textContent === '🚩 Home flag');
    const rally = () => page.evaluate(() => (window.__kelmarn!.read('simulation') as EngineSimulation).threats.rallyRemaining());
    const flagBox = await page.locator('.hover-card-action').boundingBox();
    await page.mouse.move(flagBox!.x + flagBox!.width / 2, flagBox!.y + flagBox!.height / 2);
    await page.mouse.click(flagBox!.x + flagBox!.width / 2, flagBox!.y + flagBox!.height / 2);
    expect(await rally()).toBeGreaterThan(40);
    expect(await page.textContent('.hover-card-title')).toBe('🚩 Home flag — rallying');
    expect(await page.textContent('.hover-card-action')).toMatch(/^Stand down \(4\ds\)$/);
    await saveScreenshot(page, 'hover-card-flag.png');
    await page.click('.hover-card-action', FAST);
    expect(await rally()).toBe(0);
    await page.click('.hover-card-secondary', FAST);
    expect(await page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).moveHome.active)).toBe(true);
    await page.keyboard.press('Escape');
    expect(await page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).moveHome.active)).toBe(false);

    // A broken pickaxe on the ground (nobody takes or mends it here: there is no bench) shows its condition.
    const pick = { x: flag.x + 2, y: flag.y + 1 };
    await page.evaluate((t) => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      sim.runCommand('grantItem', { type: 'stone-pickaxe', x: t.x, y: t.y, durability: 0 });
    }, pick);
    const pickAt = await tileOnScreen(page, pick.x, pick.y);
    await page.mouse.move(pickAt.px, pickAt.py, { steps: 2 });
    await until(() => document.querySelector('.hover-card-title')?.textContent === '⛏️ Sturdy Stone Pickaxe');
    expect(await values()).toEqual([['Broken', 'rgb(239, 110, 90)']]);
    expect(await page.isVisible('.hover-card-action')).toBe(false);

    // Leaving for open ground hides it; with the Forage tool on, no card shows.
    await page.mouse.move(5, 300, { steps: 2 });
    await until(() => (document.querySelector('.hover-card') as HTMLElement).hidden);
    await page.keyboard.press('f');
    await page.mouse.move(at.px, at.py, { steps: 3 });
    await page.waitForTimeout(200);
    expect(await page.evaluate(() => (document.querySelector('.hover-card') as HTMLElement).hidden)).toBe(true);
    await page.keyboard.press('Escape');
  });
});

describe('the hover cards of beds, gates, torches and stockpiles', () => {
  it('a gate opens from its card, a torch stops being stocked, a bed is assigned; a colonist over a bench opens its card', async () => {
    const { page } = game;
    // Time stands still in the page (the tests step the game themselves).
    if (!(await page.evaluate(() => window.__kelmarn!.state().paused))) await page.click('.hud-pause', FAST);
    // A gate south of home and a wall tile north of it, built by the colonists; a wall torch on the wall.
    const site = await page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      const [hx, hy] = sim.colony.zones()[0]!.tiles[0]!;
      // The home stockpile holds 100 units: emptied of what the tests before left, it has room for these.
      const home = sim.colony.zones()[0]!;
      for (const [type, count] of Object.entries(home.goods)) {
        if (count > 0) sim.runCommand('trashGoods', { zoneId: home.id, type, count });
      }
      sim.runCommand('grantFood', { type: 'grain', amount: 20 });
      for (const material of ['wood', 'timber', 'stone']) sim.runCommand('grantMaterial', { material, amount: 20 });
      let gate: { x: number; y: number } | null = null;
      for (let r = 5; r < 30 && !gate; r++) {
        for (let dx = -r; dx <= r && !gate; dx++) {
          if (sim.runCommand('place', { kind: 'gate', x: hx + dx, y: hy + r, orientation: 'ew' }).ok === true) gate = { x: hx + dx, y: hy + r };
        }
      }
      if (!gate) throw new Error('no room for a gate');
      let wall: { x: number; y: number } | null = null;
      for (let r = 5; r < 30 && !wall; r++) {
        for (let dx = -r; dx <= r && !wall; dx++) {
          if (sim.runCommand('placeRun', { kind: 'wall', tiles: `${hx + dx},${hy - r}` }).ok === true) wall = { x: hx + dx, y: hy - r };
        }
      }
      if (!wall) throw new Error('no room for a wall');
      let torch: Record<string, unknown> = {};
      for (let i = 0; i < 8000; i++) {
        if (i % 20 === 0 && torch.ok !== true) torch = sim.runCommand('placeWallTorch', { x: wall.x, y: wall.y, face: 's' });
        if (torch.ok === true && sim.world.gates().length > 0) break;
        sim.update(0.25, 1);
      }
      // A crate tile away from the home flag, which has its own card.
      const flag = sim.threats.homeFlag();
      const away = ([x, y]: readonly number[]) => Math.max(Math.abs(x! - flag.x), Math.abs(y! - flag.y));
      const crate = [...sim.colony.zones()[0]!.tiles].sort((a, b) => away(b) - away(a))[0]!;
      return { gate: sim.world.gates()[0] ?? null, wall, torchId: (torch.torchId as number | undefined) ?? null, hx, hy, crate: { x: crate[0], y: crate[1] } };
    });
    expect(site.gate).not.toBeNull();
    expect(site.torchId).not.toBeNull();

    const cardTitle = () => page.evaluate(() => {
      const card = document.querySelector('.hover-card') as HTMLElement;
      return card.hidden ? null : card.querySelector('.hover-card-title')?.textContent ?? null;
    });
    /** Hovers a tile and waits for the card with that title; presses its action straight on. */
    const hover = async (x: number, y: number, title: RegExp) => {
      await page.mouse.move(5, 300);
      await lookAt(page, x, y);
      await settle(page);
      const at = await tileOnScreen(page, x, y);
      await page.mouse.move(at.px, at.py, { steps: 2 });
      await until((t) => new RegExp(t as string).test((document.querySelector('.hover-card:not([hidden]) .hover-card-title')?.textContent) ?? ''), title.source);
    };
    const pressAction = async () => {
      const box = await page.locator('.hover-card-action').boundingBox();
      await page.mouse.move(box!.x + box!.width / 2, box!.y + box!.height / 2);
      await page.mouse.click(box!.x + box!.width / 2, box!.y + box!.height / 2);
    };

    // The gate: its card reads its state, and the button flips it in the engine.
    const gate = site.gate!;
    const gateOpen = () => page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      return sim.world.openings()[sim.world.doors().length] === 1;
    });
    await hover(gate.firstX, gate.firstY, /^🚪 Gate — (Open|Closed)$/);
    const wasOpen = await gateOpen();
    expect(await cardTitle()).toBe(wasOpen ? '🚪 Gate — Open' : '🚪 Gate — Closed');
    expect(await page.textContent('.hover-card-action')).toBe(wasOpen ? 'Close gate' : 'Open gate');
    await pressAction();
    expect(await gateOpen()).toBe(!wasOpen);
    await until((t) => document.querySelector('.hover-card-title')?.textContent === t, wasOpen ? '🚪 Gate — Closed' : '🚪 Gate — Open');
    await saveScreenshot(page, 'hover-card-gate.png');

    // The wall torch: keep-stocked goes off in the engine's torch row.
    const torchKeep = () => page.evaluate((id) => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      const rows = sim.hearth.torches();
      for (let i = 0; i < rows.count; i++) {
        if (rows.values[i * rows.stride + rows.fields.id] === id) return rows.values[i * rows.stride + rows.fields.keepStocked] !== 0;
      }
      return null;
    }, site.torchId);
    await hover(site.wall.x, site.wall.y, /^🔦 Torch$/);
    expect(await torchKeep()).toBe(true);
    expect(await page.$$eval('.hover-card-row', (rows) => rows.map((r) => r.textContent))).toEqual(['🪵 Wood12/12', '🔦 Keep stockedOn']);
    await saveScreenshot(page, 'hover-card-torch.png');
    await pressAction();
    expect(await torchKeep()).toBe(false);
    expect(await page.textContent('.hover-card-action')).toBe('Keep it stocked');

    // A bed: "Assign ▾" lists the colonists; picking one makes the bed theirs.
    const bed = await page.evaluate(({ hx, hy }) => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      for (let r = 6; r < 30; r++) {
        for (let dx = -r; dx <= r; dx++) {
          const placed = sim.runCommand('placeBed', { x: hx + r, y: hy + dx, facing: 'n' });
          if (placed.ok === true) return { id: placed.bedId as number, x: hx + r, y: hy + dx };
        }
      }
      throw new Error('no room for a bed');
    }, site);
    await hover(bed.x + 1, bed.y + 2, /^🛏️ Bed$/);
    expect(await page.textContent('.hover-card-blurb')).toBe('Unassigned');
    await pressAction();
    expect(await page.textContent('.hover-card-action')).toBe('Assign ▴');
    const first = await page.textContent('.hover-card-menu-item');
    await page.click('.hover-card-menu-item', FAST);
    const owner = () => page.evaluate((id) => (window.__kelmarn!.read('simulation') as EngineSimulation).hearth.beds().find((b) => b.id === id)?.owner ?? null, bed.id);
    const firstId = await page.evaluate(() => (window.__kelmarn!.read('simulation') as EngineSimulation).colony.rowValue(0, 'id'));
    expect(await owner()).toBe(firstId);
    await until((name) => document.querySelector('.hover-card-blurb')?.textContent === `Owner: ${name}`, first!);
    // The list closed under the pointer, which may have left the card: back over the bed.
    await hover(bed.x + 1, bed.y + 2, /^🛏️ Bed$/);
    await pressAction();
    expect(await page.$$eval('.hover-card-menu-item', (items) => items.map((i) => i.textContent))).toContain('Unassign');
    await saveScreenshot(page, 'hover-card-bed.png');
    await page.click('.hover-card-menu-item:last-child', FAST);
    expect(await owner()).toBeNull();

    // The stockpile: a crate's card reads its stored units and "⚙ Manage" opens its window.
    await hover(site.crate.x, site.crate.y, /^📦 Stockpile$/);
    expect(await page.textContent('.hover-card-row .hover-card-value')).toMatch(/^\d+\/\d+$/);
    await saveScreenshot(page, 'hover-card-stockpile.png');
    await pressAction();
    expect(await page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).windows.storage.openId)).not.toBeNull();
    // Space in the open window neither pauses nor resumes the game.
    const paused = () => page.evaluate(() => window.__kelmarn!.state().paused);
    const before = await paused();
    await page.focus('.bwin--storage');
    await page.keyboard.press(' ');
    await page.keyboard.press('p');
    expect(await paused()).toBe(before);
    await page.keyboard.press('Escape');

    // A colonist standing where a bench is put down: a double-click there opens the colonist's card, not the
    // crafting window (the game is paused here, so nobody walks off).
    const standing = await page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      for (let row = 0; row < sim.colony.rows().count; row++) {
        const x = Math.round(sim.colony.rowValue(row, 'x'));
        const y = Math.round(sim.colony.rowValue(row, 'y'));
        if (sim.runCommand('placeStation', { type: 'bench', x, y, orientation: 's' }).ok === true) {
          return { id: sim.colony.rowValue(row, 'id'), x, y };
        }
      }
      return null;
    });
    expect(standing).not.toBeNull();
    await lookAt(page, standing!.x, standing!.y);
    await settle(page);
    const at = await tileOnScreen(page, standing!.x, standing!.y);
    await page.mouse.dblclick(at.px, at.py);
    const opened = await page.evaluate(() => {
      const ui = window.__kelmarn!.read('ui') as GameUi;
      return { card: ui.card.openId, crafting: ui.windows.crafting.openId };
    });
    expect(opened).toEqual({ card: standing!.id, crafting: null });
    await page.keyboard.press('Escape');
  });
});

// Last, as it leaves the colony grown to nine.
describe('the top of the screen', () => {
  it('the wolf alert sits below the colonist bar when the bar wraps to more rows', async () => {
    const { page } = game;
    const count = await page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      while (sim.colony.rows().count < 9) sim.runCommand('spawnReinforcement', {});
      // The wolf well away from the colony (the alert is what is looked at; it is sent away after).
      const x = Math.round(sim.colony.rowValue(0, 'x')), y = Math.round(sim.colony.rowValue(0, 'y'));
      for (let d = 24; d < 60; d++) if (sim.navigation.isWalkable(x + d, y) && sim.threats.spawnWolf({ x: x + d, y }).ok) break;
      return sim.colony.rows().count;
    });
    expect(count).toBeGreaterThanOrEqual(9);
    await until((n) => document.querySelectorAll('.colonist-card').length === n, count);
    await until(() => !(document.querySelector('.wolf-alert-pill') as HTMLElement | null)?.hidden);
    await settle(page);
    const layout = await page.evaluate(() => {
      const bar = document.querySelector('.colonist-bar')!.getBoundingClientRect();
      const cards = [...document.querySelectorAll('.colonist-card')].map((c) => c.getBoundingClientRect().top);
      const pill = document.querySelector('.wolf-alert-pill')!.getBoundingClientRect();
      return { barBottom: bar.bottom, rows: new Set(cards.map(Math.round)).size, pillTop: pill.top };
    });
    expect(layout.rows).toBeGreaterThanOrEqual(2);
    expect(layout.pillTop).toBeGreaterThan(layout.barBottom);
    await saveScreenshot(page, 'hud-wolf-alert-wrapped-bar.png');
    await page.evaluate(() => (window.__kelmarn!.read('simulation') as EngineSimulation).runCommand('clearWolves', {}));
  });
});

// The farm tool, the plot card and the Craft menu in the browser, on a fixed world, with the game running
// (so no pause text covers the pictures): a Farm placed from the Build menu at a plot site found through
// the engine's preview, the colony tilling it, the plot's card offering its order, then timber ordered
// from the Craft menu with C, the count field and Make, and the order listed when the menu opens again.
// Screenshots are saved to KELMARN_SCREENSHOTS when it is set (docs/screenshots/ keeps the ones looked at).

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { EngineSimulation } from '../engine/engine';
import type { GameUi } from '../ui/game-ui';
import {
  frames as framesOn,
  lookAt,
  saveScreenshot,
  settle,
  startBrowser,
  tileOnScreen,
  type BrowserSession,
  type GamePage,
} from './browser';

const SEED = 12345;

let browser: BrowserSession;
let game: GamePage;

const frames = (n = 3) => framesOn(game.page, n);
const text = (selector: string) => game.page.locator(selector).first().textContent();
/** The commands the interface ran, in the runner's script form. */
const commands = () =>
  game.page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).commandLog.map((l) => [l.cmd, l.args] as [string, Record<string, unknown>]));

beforeAll(async () => {
  browser = await startBrowser();
  game = await browser.openGame(SEED);
  await game.page.click('.start-play');
  await game.page.waitForSelector('.start-screen', { state: 'detached', timeout: 10000 });
});

afterAll(async () => {
  await browser?.close();
});

describe('the farm tool and the Craft menu', () => {
  let site = { x: 0, y: 0 };

  it('places a Farm from the Build menu where the preview shows it fits', async () => {
    site = await game.page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      const [hx, hy] = sim.colony.zones()[0]!.tiles[0]!;
      for (let r = 4; r < 60; r++) {
        for (let y = hy - r; y <= hy + r; y++) {
          for (let x = hx - r; x <= hx + r; x++) {
            if (Math.max(Math.abs(x - hx), Math.abs(y - hy)) !== r) continue;
            const preview = sim.farming.preview(x, y);
            if (!preview.ok || preview.anchor.x !== x || preview.anchor.y !== y) continue;
            // Open ground, so the pictures show the plot rather than a canopy over it.
            let open = true;
            for (let dy = -1; dy <= 4 && open; dy++) {
              for (let dx = -1; dx <= 4 && open; dx++) open = sim.world.contentAt(x + dx, y + dy)?.type !== 'tree';
            }
            if (open) return { x, y };
          }
        }
      }
      throw new Error('no open plot site near the stockpile');
    });
    await lookAt(game.page, site.x + 2, site.y + 2);
    await settle(game.page);

    await game.page.keyboard.press('b');
    await game.page.click('.build-menu-tab:has-text("🌾 Zones")');
    await game.page.hover('.build-item[data-item="farm"]');
    expect(await text('.build-details-label')).toBe('🌾 Farm');
    expect(await text('.build-details-cost')).toBe('Cost: no materials');
    expect(await text('.build-details-text')).toBe(
      'A plot of tilled soil for growing grain. A colonist tills it, then sows and harvests over the seasons.',
    );
    await game.page.click('.build-item[data-item="farm"]');
    expect(await game.page.locator('.build-menu').isHidden()).toBe(true);
    expect(await game.page.getAttribute('[data-launcher="build"]', 'data-placement')).toBe('farm');

    // The pointer outside every plot is the plot's top-left tile.
    const at = await tileOnScreen(game.page, site.x, site.y);
    expect(at.picked).toEqual(site);
    await game.page.mouse.move(at.px, at.py);
    await frames(2);
    const preview = await game.page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).placement.preview);
    expect(preview!.tiles[0]).toEqual(site);
    expect(preview!.mask).toEqual(new Array(16).fill(1));
    await saveScreenshot(game.page, 'farm-preview.png');

    await game.page.mouse.click(at.px, at.py);
    expect((await commands()).at(-1)).toEqual(['placeFarm', { x: site.x, y: site.y }]);
    const plot = await game.page.evaluate(([x, y]) =>
      (window.__kelmarn!.read('simulation') as EngineSimulation).farming.plotAt(x!, y!), [site.x, site.y]);
    expect(plot).toMatchObject({ x: site.x, y: site.y, state: 'planned' });
    // Still placing: the same tile now offers the next plot across the nearest edge.
    await game.page.mouse.move(at.px + 2, at.py + 2);
    await game.page.mouse.move(at.px, at.py);
    await frames(2);
    const next = await game.page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).placement.preview);
    expect(next!.tiles[0]).not.toEqual(site);
    await game.page.keyboard.press('Escape');
    expect(await game.page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).placement.mode)).toBeNull();
  });

  it('sees the plot tilled, and its card offers the order that fits (already given: "Ordered")', async () => {
    const state = await game.page.evaluate(([x, y]) => {
      const hook = window.__kelmarn!;
      const sim = hook.read('simulation') as EngineSimulation;
      // Up to two game days, ten seconds at a time, until a colonist has tilled the plot.
      for (let i = 0; i < 60 && sim.farming.plotAt(x!, y!)?.state === 'planned'; i++) hook.advance(300);
      return sim.farming.plotAt(x!, y!);
    }, [site.x, site.y]);
    expect(state?.state).not.toBe('planned');

    const at = await tileOnScreen(game.page, site.x + 1, site.y + 2);
    await game.page.mouse.move(at.px, at.py);
    await frames(3);
    const card = game.page.locator('.plot-card');
    expect(await card.isVisible()).toBe(true);
    // A freshly tilled plot asks to be sown at once; by now it may be sown and sprouting.
    const label = await text('.plot-card-label');
    if (state!.state === 'tilled') {
      expect([await text('.plot-card-icon'), label]).toEqual(['🟫', 'Empty']);
      expect(await text('.plot-card-action')).toBe('Ordered');
      expect(await game.page.locator('.plot-card-action').isDisabled()).toBe(true);
      // The sow order cancelled as the work panel would (its group): the card offers Sow, and the pointer
      // can travel from the plot onto the card to press it.
      const cancelled = await game.page.evaluate(() =>
        (window.__kelmarn!.read('simulation') as EngineSimulation).farming.cancelGroup('sow:all'));
      expect(cancelled).toBe(true);
      await game.page.mouse.move(at.px + 3, at.py + 3);
      await game.page.mouse.move(at.px, at.py);
      await frames(2);
      expect(await text('.plot-card-action')).toBe('Sow');
      const box = (await game.page.locator('.plot-card-action').boundingBox())!;
      await game.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2, { steps: 6 });
      await game.page.waitForTimeout(300);
      await game.page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      expect((await commands()).at(-1)).toEqual(['setPlotOrder', { x: site.x, y: site.y, order: 'sow' }]);
      expect(await text('.plot-card-action')).toBe('Ordered');
      expect(await game.page.locator('.plot-card-action').isDisabled()).toBe(true);
    } else {
      expect(state!.state).toBe('growing');
      expect(label).toBe('Sprouting');
      expect(await text('.plot-card-hint')).toBe('Growing — leave it to ripen');
    }
    await saveScreenshot(game.page, 'farm-plot-card.png');
    // Off the plot, the card hides after its grace.
    await game.page.mouse.move(5, 5);
    await game.page.waitForTimeout(400);
    expect(await card.isVisible()).toBe(false);
  });

  it('orders Timber from the Craft menu with C, the count field and Make, and lists the order', async () => {
    await game.page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      sim.runCommand('grantMaterial', { material: 'wood', amount: 6 });
    });
    await game.page.keyboard.press('C');
    const menu = game.page.locator('.craft-menu');
    expect(await menu.isVisible()).toBe(true);
    expect(await game.page.getAttribute('[data-launcher="craft"]', 'aria-expanded')).toBe('true');
    expect(await text('.craft-menu-title')).toBe('Craft');
    expect(await text('.craft-menu-hint')).toBe('C');
    expect(await text('.craft-category')).toBe('🪚 Materials');
    const timber = game.page.locator('.craft-item[data-item="timber"]');
    expect(await timber.locator('.craft-item-label').textContent()).toBe('🪚 Timber');
    expect(await timber.locator('.craft-item-recipe').textContent()).toBe('1 wood → timber (skilled carpenters yield more)');
    const have = await game.page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      return Math.floor(sim.colony.storage().materials.wood ?? 0);
    });
    expect(have).toBeGreaterThanOrEqual(6);
    await frames(2);
    const cost = await timber.locator('.craft-cost').textContent();
    expect(cost).toMatch(/^up to 1 wood — you have \d+$/);

    // Letters are ignored in the count field; digits replace the selected text.
    const field = timber.locator('.craft-count');
    await field.click();
    await game.page.keyboard.type('x3');
    expect(await field.inputValue()).toBe('3');
    expect(await timber.locator('.craft-cost').textContent()).toMatch(/^up to 3 wood — you have \d+$/);
    await saveScreenshot(game.page, 'craft-menu.png');
    await timber.locator('.craft-make').click();
    expect(await menu.isVisible()).toBe(false);
    expect((await commands()).at(-1)).toEqual(['addMaterialOrder', { recipe: 'TIMBER', count: 3 }]);

    // Open again: the order is listed and reserves its wood.
    await game.page.keyboard.press('c');
    await frames(2);
    expect(await text('.craft-order-text')).toBe('🪚 Timber ×3');
    expect(await timber.locator('.craft-cost').textContent()).toMatch(/^up to 1 wood — you have \d+ \(3 reserved\)$/);
    await saveScreenshot(game.page, 'craft-orders.png');

    // A stone block order from Enter in its field, then cancelled from the list.
    await game.page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      sim.runCommand('grantMaterial', { material: 'stone', amount: 6 });
    });
    await frames(2);
    const block = game.page.locator('.craft-item[data-item="stone-block"]');
    await block.locator('.craft-count').click();
    await game.page.keyboard.press('Enter');
    expect(await menu.isVisible()).toBe(false);
    const log = await commands();
    expect(log.at(-1)).toEqual(['addMaterialOrder', { recipe: 'BLOCK', count: 1 }]);
    await game.page.keyboard.press('c');
    await frames(2);
    expect(await game.page.locator('.craft-order-text').allTextContents()).toEqual(['🪚 Timber ×3', '🧱 Stone Block ×1']);
    await game.page.locator('.craft-order', { hasText: 'Stone Block' }).locator('.craft-order-cancel').click();
    await frames(2);
    expect(await game.page.locator('.craft-order-text').allTextContents()).toEqual(['🪚 Timber ×3']);
    expect((await commands()).at(-1)![0]).toBe('cancelMaterialOrder');
    // C typed in the number field still closes the menu.
    await timber.locator('.craft-count').click();
    await game.page.keyboard.press('c');
    expect(await menu.isVisible()).toBe(false);
  });

  it('works the timber order: the colony turns wood into timber', async () => {
    const outcome = await game.page.evaluate(() => {
      const hook = window.__kelmarn!;
      const sim = hook.read('simulation') as EngineSimulation;
      const timber = () => Math.floor(sim.colony.storage().materials.timber ?? 0);
      const before = timber();
      // Up to two game days, ten seconds at a time.
      for (let i = 0; i < 60 && sim.crafting.orders().length > 0; i++) hook.advance(300);
      return { before, after: timber(), orders: sim.crafting.orders().length };
    });
    expect(outcome.orders).toBe(0);
    expect(outcome.after).toBeGreaterThanOrEqual(outcome.before + 3);
    expect(game.errors).toEqual([]);
  });
});

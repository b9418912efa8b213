// Saving and resuming in a real browser with real IndexedDB: a game played, saved and reloaded comes
// back on the same clock; a save that cannot be restored gives a fresh game, is backed up, and stays in
// its slot; restart deletes the save.

import { mkdirSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { E2E_BUILD, startBrowser, type BrowserSession, type GamePage } from './browser';

const SHOTS = fileURLToPath(new URL('../../build/e2e-shots', import.meta.url));

let browser: BrowserSession;
let game: GamePage;
const warnings: string[] = [];

beforeAll(async () => {
  browser = await startBrowser();
  game = await browser.open();
  game.page.on('console', (message) => {
    if (message.type() === 'warning') warnings.push(message.text());
  });
});

afterAll(async () => {
  await browser.close();
});

const clock = (page: Page) => page.evaluate(() => window.__kelmarn!.clock()!);

/** One key of IndexedDB "kelmarn"/"saves", read with the page's own IndexedDB. */
const idbGet = (page: Page, key: string) =>
  page.evaluate(
    (k) =>
      new Promise<unknown>((resolve, reject) => {
        const open = indexedDB.open('kelmarn', 1);
        open.onupgradeneeded = () => open.result.createObjectStore('saves');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          const get = db.transaction('saves').objectStore('saves').get(k);
          get.onsuccess = () => {
            db.close();
            resolve(get.result ?? null);
          };
          get.onerror = () => reject(get.error);
        };
      }),
    key,
  );

const idbPut = (page: Page, key: string, value: unknown) =>
  page.evaluate(
    ([k, v]) =>
      new Promise<void>((resolve, reject) => {
        const open = indexedDB.open('kelmarn', 1);
        open.onupgradeneeded = () => open.result.createObjectStore('saves');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          const tx = db.transaction('saves', 'readwrite');
          tx.objectStore('saves').put(v, k as string);
          tx.oncomplete = () => {
            db.close();
            resolve();
          };
          tx.onerror = () => reject(tx.error);
        };
      }),
    [key, value] as const,
  );

const reload = async (page: Page): Promise<void> => {
  await page.reload();
  await page.waitForFunction(() => window.__kelmarn?.ready === true, undefined, { timeout: 60000 });
};

describe('saving and resuming', () => {
  it('a played game, saved and reloaded, resumes on the same day and clock', async () => {
    const { page } = game;
    expect(await idbGet(page, 'save')).toBeNull();
    // Nothing is saved before Play.
    expect(await page.evaluate(() => window.__kelmarn!.flushSave())).toBe(false);
    await page.click('.start-play');
    await page.keyboard.press('p');
    await page.evaluate(() => window.__kelmarn!.advance(900));
    expect(await page.evaluate(() => window.__kelmarn!.flushSave())).toBe(true);
    const saved = await clock(page);
    expect(saved.elapsed).toBeGreaterThanOrEqual(60 + 900 / 30 - 1e-9);
    const stored = (await idbGet(page, 'save')) as { version: number; clock: { elapsed: number } };
    expect(stored.version).toBe(46);

    await reload(page);
    const resumed = await clock(page);
    expect(resumed).toEqual(saved);
    expect(await page.locator('.start-play').textContent()).toBe(`▶ CONTINUE · DAY ${saved.day}`);
    expect((await page.evaluate(() => window.__kelmarn!.state())).started).toBe(false);

    await page.click('.start-play');
    await page.waitForFunction((t) => window.__kelmarn!.clock()!.tickCount > t, resumed.tickCount, { timeout: 30000 });
    await page.keyboard.press('p');
    mkdirSync(SHOTS, { recursive: true });
    await page.screenshot({ path: `${SHOTS}/resumed-game.png` });
    expect(game.errors).toEqual([]);
  });

  it('a save that cannot be restored gives a fresh game, a backup, and a warning, and stays in its slot', async () => {
    // Leaving the game saves it: leave first (to a page of the same origin without the game), so that
    // save cannot land over the broken one.
    const { page } = game;
    const styleSheet = readdirSync(join(E2E_BUILD, 'assets')).find((name) => name.endsWith('.css'));
    await page.goto(new URL(`assets/${styleSheet}`, browser.url).href);
    const broken = { version: 46, clock: { elapsed: 'not a number' }, world: 'spoilt' };
    await idbPut(page, 'save', broken);
    await page.waitForTimeout(500);
    expect(await idbGet(page, 'save')).toEqual(broken);
    // The style sheet's page asks for a favicon the server does not have; that is not the game's error.
    game.errors.length = 0;
    warnings.length = 0;
    await page.goto(browser.url);
    await page.waitForFunction(() => window.__kelmarn?.ready === true, undefined, { timeout: 60000 });
    const fresh = await clock(page);
    expect(fresh.day).toBe(1);
    expect(fresh.elapsed).toBe(60);
    expect(await page.locator('.start-play').textContent()).toBe('▶ PLAY NOW');
    expect(warnings.some((w) => w.startsWith(
      '[kelmarn save] resume failed — starting fresh; the save is backed up (and kept in the slot until this run starts) so it can be recovered after a fix (use `restart` to discard it)',
    ))).toBe(true);
    await page.waitForFunction(async () => {
      const open = indexedDB.open('kelmarn', 1);
      const db = await new Promise<IDBDatabase>((resolve) => (open.onsuccess = () => resolve(open.result)));
      const get = db.transaction('saves').objectStore('saves').get('save-backup');
      const value = await new Promise((resolve) => (get.onsuccess = () => resolve(get.result)));
      db.close();
      return value !== undefined;
    }, undefined, { timeout: 10000 });
    expect(await idbGet(page, 'save-backup')).toEqual(broken);
    expect(await idbGet(page, 'save')).toEqual(broken);
    expect(game.errors).toEqual([]);
  });

  it('restart deletes the save after any save still under way, and the new game saves over nothing old', async () => {
    const { page } = game;
    await page.click('.start-play');
    await page.keyboard.press('p');
    await page.evaluate(() => window.__kelmarn!.advance(1800));
    expect(await page.evaluate(() => window.__kelmarn!.flushSave())).toBe(true);
    const old = (await idbGet(page, 'save')) as { clock: { elapsed: number } };
    expect(old.clock.elapsed).toBeGreaterThan(110);
    // A save asked for just before the restart must not land after the deletion.
    await page.evaluate(() => {
      window.__kelmarn!.requestSave();
      window.__kelmarn!.restart(4242);
    });
    await page.waitForFunction(async () => {
      const open = indexedDB.open('kelmarn', 1);
      const db = await new Promise<IDBDatabase>((resolve) => (open.onsuccess = () => resolve(open.result)));
      const get = db.transaction('saves').objectStore('saves').get('save');
      const value = await new Promise((resolve) => (get.onsuccess = () => resolve(get.result)));
      db.close();
      return value === undefined;
    }, undefined, { timeout: 10000 });
    expect(await page.evaluate(() => window.__kelmarn!.state())).toEqual({ started: true, paused: false, speed: 1 });
    expect((await clock(page)).elapsed).toBeLessThan(100);
    expect(await page.evaluate(() => window.__kelmarn!.flushSave())).toBe(true);
    const fresh = (await idbGet(page, 'save')) as { clock: { elapsed: number } };
    expect(fresh.clock.elapsed).toBeLessThan(100);
    expect(game.errors).toEqual([]);
  });
});

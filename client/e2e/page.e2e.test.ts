import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startBrowser, type BrowserSession, type GamePage } from './browser';

let browser: BrowserSession;
let game: GamePage;

beforeAll(async () => {
  browser = await startBrowser();
  game = await browser.open();
});

afterAll(async () => {
  await browser.close();
});

const clock = () => game.page.evaluate(() => window.__kelmarn!.clock()!);
const state = () => game.page.evaluate(() => window.__kelmarn!.state());
/** Waits until game time has moved past the given tick count, on real frames. */
const timeMovesPast = (ticks: number) =>
  game.page.waitForFunction((t) => window.__kelmarn!.clock()!.tickCount > t, ticks, { timeout: 30000 });

describe('the page', () => {
  it('loads with no console errors and holds game time until Play', async () => {
    const before = await clock();
    expect(before.day).toBe(1);
    expect(before.elapsed).toBe(60);
    await game.page.waitForTimeout(500);
    expect((await clock()).tickCount).toBe(before.tickCount);
    expect(await game.page.locator('.start-play').textContent()).toBe('▶ PLAY NOW');
    expect(game.errors).toEqual([]);
  });

  it('moves game time after Play and stops it while paused', async () => {
    const before = await clock();
    await game.page.click('.start-play');
    await timeMovesPast(before.tickCount);
    expect((await state()).started).toBe(true);

    await game.page.keyboard.press('p');
    expect((await state()).paused).toBe(true);
    const paused = await clock();
    await game.page.waitForTimeout(400);
    expect((await clock()).tickCount).toBe(paused.tickCount);

    await game.page.keyboard.press('Space');
    expect((await state()).paused).toBe(false);
    await timeMovesPast(paused.tickCount);
    expect(game.errors).toEqual([]);
  });

  it('steps the speed with = and - without wrapping', async () => {
    const press = async (key: string) => {
      await game.page.keyboard.press(key);
      return (await state()).speed;
    };
    expect(await press('=')).toBe(2);
    expect(await press('=')).toBe(4);
    expect(await press('=')).toBe(4);
    expect(await press('-')).toBe(2);
    expect(await press('-')).toBe(1);
    expect(await press('-')).toBe(1);
    expect(game.errors).toEqual([]);
  });

  it('the test hook advances whole fixed steps', async () => {
    const before = await clock();
    await game.page.keyboard.press('p');
    await game.page.evaluate(() => window.__kelmarn!.advance(30));
    const after = await clock();
    expect(after.tickCount - before.tickCount).toBeGreaterThanOrEqual(30);
    await game.page.keyboard.press('p');
  });
});

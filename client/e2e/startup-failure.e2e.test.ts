// A page whose engine cannot load says why, instead of leaving the player a blank window.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startBrowser, type BrowserSession } from './browser';

let browser: BrowserSession;

beforeAll(async () => {
  browser = await startBrowser();
});

afterAll(async () => {
  await browser.close();
});

describe('a page that cannot start', () => {
  it('says why instead of staying blank', async () => {
    const broken = await browser.open({
      waitForReady: false,
      beforeLoad: async (page) => void (await page.route('**/*.wasm', (route) => route.abort())),
    });
    const failure = broken.page.locator('.start-failure');
    await failure.waitFor({ state: 'visible', timeout: 60000 });
    expect(await failure.textContent()).toMatch(/^Kelmarn could not start: ./);
    await broken.page.close();
  });
});

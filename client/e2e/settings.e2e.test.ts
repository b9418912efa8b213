// The colonist card's settings inside the page, through the test hook's running game: a work priority
// and a loadout set, read back from the engine, and the save each applied change asks for found in the
// browser's storage with the new values. A refused value changes nothing and asks for no save.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { ColonistSettingsControls } from '../engine/colony';
import type { EngineSimulation } from '../engine/engine';
import { startBrowser, type BrowserSession, type GamePage } from './browser';

let browser: BrowserSession;
let game: GamePage;

beforeAll(async () => {
  browser = await startBrowser();
  game = await browser.openGame(12345);
  // Saves are written only once the game has started.
  await game.page.click('.start-play');
});

afterAll(async () => {
  await browser?.close();
});

interface SavedColonist {
  id: number;
  loadout: string;
  workPriorities: Record<string, number>;
}

describe('the colonist card\'s settings in the browser', () => {
  it('set a priority and a loadout, read them back, and find them in the save', async () => {
    const result = await game.page.evaluate(() => {
      const hook = window.__kelmarn!;
      const sim = hook.read('simulation') as EngineSimulation;
      const settings = hook.read('colonistSettings') as ColonistSettingsControls;
      const id = sim.colony.rowValue(0, 'id');
      const applied = [settings.setWorkPriority(id, 'mining', 1), settings.setLoadout(id, 'bow')];
      const refused = sim.runCommand('setLoadout', { id, value: 'axe' }).ok;
      return { id, applied, refused, read: settings.read(id) };
    });
    expect(result.applied).toEqual([true, true]);
    expect(result.refused).toBe(false);
    expect(result.read).toMatchObject({ id: result.id, loadout: 'bow', workPriorities: { mining: 1, hauling: 2 } });

    // The saves asked for are not awaited: wait for the stored record to carry the values.
    const saved = await game.page.waitForFunction(
      (id) =>
        new Promise<SavedColonist | null>((resolve) => {
          const open = indexedDB.open('kelmarn', 1);
          open.onupgradeneeded = () => open.result.createObjectStore('saves');
          open.onerror = () => resolve(null);
          open.onsuccess = () => {
            const db = open.result;
            const get = db.transaction('saves').objectStore('saves').get('save');
            get.onsuccess = () => {
              db.close();
              const record = get.result as { colonists?: SavedColonist[] } | undefined;
              const colonist = record?.colonists?.find((c) => c.id === id) ?? null;
              resolve(colonist && colonist.loadout === 'bow' ? colonist : null);
            };
            get.onerror = () => resolve(null);
          };
        }),
      result.id,
      { timeout: 20000, polling: 200 },
    );
    expect(await saved.jsonValue()).toMatchObject({ loadout: 'bow', workPriorities: { mining: 1 } });
  });
});

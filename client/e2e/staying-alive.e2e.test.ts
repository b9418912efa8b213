// The end of a colony in the browser: the four starting colonists, starving at health 1, die; the page
// hears each death and then the game's end from the engine's outbox, and the feed words each death as
// "<label> starved to death.".

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { EngineSimulation } from '../engine/engine';
import type { EventSubscriber } from '../engine/events';
import type { GameUi } from '../ui/game-ui';
import { startBrowser, type BrowserSession, type GamePage } from './browser';

const SEED = 12345;

let browser: BrowserSession;
let game: GamePage;

beforeAll(async () => {
  browser = await startBrowser();
  game = await browser.openGame(SEED);
});

afterAll(async () => {
  await browser?.close();
});

describe('the colony starving to its end', () => {
  it('sends each death and then the game over to the page, and the feed words the deaths', async () => {
    const result = await game.page.evaluate(() => {
      const hook = window.__kelmarn!;
      const sim = hook.read('simulation') as EngineSimulation;
      const events = hook.read('events') as EventSubscriber;
      const ui = hook.read('ui') as GameUi;
      const deaths: Array<{ colonistId: number; label: string | null; cause: string }> = [];
      const ends: Array<{ daysSurvived: number; cause: string }> = [];
      events.subscribe('death', (e) => void deaths.push({ colonistId: e.colonistId, label: e.label ?? null, cause: e.cause }));
      events.subscribe('gameOver', (e) => void ends.push({ daysSurvived: e.daysSurvived, cause: e.cause }));

      const { colony } = sim;
      const rows = colony.rows();
      const ids = Array.from({ length: rows.count }, (_, row) => colony.rowValue(row, 'id'));
      const labels = ids.map((id) => colony.colonist(id)?.label ?? '');
      for (const id of ids) {
        sim.runCommand('setStat', { id, stat: 'hunger', n: 300 });
        sim.runCommand('setStat', { id, stat: 'health', n: 1 });
      }
      // Twenty seconds of game time, a step at a time, or less once the game has ended.
      for (let i = 0; i < 20 && !sim.gameOver; i++) hook.advance(30);
      return {
        labels,
        deaths,
        ends,
        gameOver: sim.gameOver,
        alive: colony.rows().count,
        feed: ui.feed.state.log.map((entry) => entry.text),
      };
    });

    expect(result.labels).toHaveLength(4);
    expect(result.gameOver).toBe(true);
    expect(result.alive).toBe(0);
    expect(result.deaths.map((d) => d.cause)).toEqual(['starvation', 'starvation', 'starvation', 'starvation']);
    expect([...result.deaths.map((d) => d.label)].sort()).toEqual([...result.labels].sort());
    expect(result.ends).toEqual([{ daysSurvived: expect.any(Number), cause: 'starvation' }]);
    for (const label of result.labels) expect(result.feed).toContain(`${label} starved to death.`);
  });
});

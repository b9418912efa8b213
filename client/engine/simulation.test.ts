// The running game through the facade: the packed frame block read by slot name (after updates, clock
// seeks and commands, and across memory growth), the calendar record against the calendar functions,
// saving and restoring, commands, and the event bus over the session's outbox.

import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { createSimulation, restoreSimulation, type EngineModule, type EngineSimulation } from './engine';
import { createEventBus, EVENT_TYPES, type TileEvent } from './events';
import { FRAME_HEADER_SLOTS } from './frame-block';
import { loadEngineForNode } from './node-loader';

let engine: EngineModule;
const open: EngineSimulation[] = [];
beforeAll(async () => {
  engine = await loadEngineForNode();
});
afterEach(() => {
  for (const game of open.splice(0)) game.dispose();
});

function smallGame(seed = 12345): EngineSimulation {
  const game = createSimulation(engine, { seed, width: 64, height: 64 });
  open.push(game);
  return game;
}

describe('the frame block', () => {
  it('reports the header by name and follows updates, seeks and commands', () => {
    const game = smallGame();
    const frame = game.frame();
    expect(FRAME_HEADER_SLOTS.every((name) => frame.slots[name] >= 0)).toBe(true);
    // Written at creation: a new game stands 60 s into day 1.
    expect([frame.read('elapsed'), frame.read('tickCount'), frame.read('day'), frame.read('ticks')]).toEqual([60, 1800, 1, 0]);
    expect(game.update(0.1, 2)).toBe(3);
    expect([frame.read('tickCount'), frame.read('ticks'), frame.read('speed')]).toEqual([1803, 3, 2]);
    expect(frame.read('simMs')).toBeGreaterThanOrEqual(0);
    game.seekClock(299 * 300 + 250);
    expect([game.day, game.secondsIntoDay]).toEqual([300, 250]);
    game.runCommand('time', { phase: 'morning' });
    expect(game.calendar().phase.phase).toBe('morning');
    expect(frame.slotIndex('no such count')).toBe(-1);
    expect(frame.slotIndex('step:health')).toBeGreaterThan(frame.slots.speed);
  });

  it('gives the calendar functions\' answers as one record, in every season and phase', () => {
    const game = smallGame();
    for (let day = 1; day <= 120; day += 7) {
      for (const seconds of [10, 100, 200, 255, 290]) {
        game.seekClock((day - 1) * 300 + seconds);
        const calendar = game.calendar();
        const season = engine.seasonOf(day)!;
        expect(calendar.season).toBe(season);
        expect(calendar.phase).toEqual(engine.phaseAt(seconds, season === 'winter' ? 'winter' : 'standard'));
        expect(calendar.dayInSeason).toBe(engine.dayInSeason(day));
        expect(calendar.daysUntilWinter).toBe(engine.daysUntilSeason(day, 'winter'));
        expect(calendar.seasonProgress).toBe((engine.dayInSeason(day) - 1) / 30);
        expect(calendar.dayFraction).toBe(seconds / 300);
      }
    }
  });

  it('is read through a fresh view after engine memory grows', async () => {
    const fresh = await loadEngineForNode();
    const game = createSimulation(fresh, { seed: 12345, width: 64, height: 64 });
    open.push(game);
    const before = game.frame().values;
    // Full-size worlds need more memory than the module starts with; growing it detaches old views.
    for (let seed = 1; seed <= 4 && before.byteLength > 0; seed++) open.push(createSimulation(fresh, { seed }));
    expect(before.byteLength).toBe(0);
    game.update(1 / 30, 1);
    expect(game.frame().values.byteLength).toBeGreaterThan(0);
    expect(game.tickCount).toBe(1801);
  });
});

describe('saving, restoring and commands', () => {
  it('restores a saved game to the same text and the same clock', () => {
    const game = smallGame(99);
    game.update(0.25, 1);
    const text = game.serialize();
    const restored = restoreSimulation(engine, text);
    open.push(restored);
    expect(restored.serialize()).toBe(text);
    expect([restored.elapsed, restored.tickCount, restored.day]).toEqual([game.elapsed, game.tickCount, game.day]);
    expect(() => restoreSimulation(engine, '{}')).toThrow('Not a valid save snapshot (no version)');
  });

  it('runs the table\'s commands and refuses unknown ones with the engine\'s message', () => {
    const game = smallGame();
    expect(game.describeCommands().map((c) => c.name)).toEqual(expect.arrayContaining(['time', 'season', 'day']));
    expect(game.runCommand('time').message).toBe('time → night');
    expect(() => game.runCommand('nope')).toThrow('Unknown command: "nope"');
    expect(game.gameOver).toBe(false);
    expect(game.fireGlowDarkness()).toBe(1);
  });
});

describe('events', () => {
  it('dispatches drained records to their type\'s handlers, in order, until unsubscribed', () => {
    const game = smallGame();
    const unknown: string[] = [];
    const bus = createEventBus({ onUnknown: (event) => unknown.push(event.type) });
    const columns: TileEvent[] = [];
    const stop = bus.subscribe('column', (event) => columns.push(event));
    game.world.setHeight(3, 4, 20);
    game.world.setHeight(5, 6, 21);
    bus.dispatch(game.drainEvents());
    expect(columns.map((e) => [e.x, e.y])).toEqual([[3, 4], [5, 6]]);
    expect(game.drainEvents()).toEqual([]);
    stop();
    game.world.setHeight(3, 4, 22);
    bus.dispatch([...game.drainEvents(), { type: 'comet', x: -1, y: -1 }]);
    expect(columns).toHaveLength(2);
    expect(unknown).toEqual(['comet']);
  });

  it('lists every type the engine\'s sources push to the outbox', () => {
    const root = fileURLToPath(new URL('../../engine', import.meta.url));
    const sources: string[] = [];
    const walk = (dir: string): void => {
      for (const name of readdirSync(dir)) {
        const path = join(dir, name);
        if (statSync(path).isDirectory()) walk(path);
        else if (name.endsWith('.cpp') && !name.endsWith('_test.cpp')) sources.push(path);
      }
    };
    walk(root);
    const emitted = new Set<string>();
    for (const path of sources) {
      for (const match of readFileSync(path, 'utf8').matchAll(/pushTile\("([^"]+)"|OutboxEvent\{"([^"]+)"/g)) {
        emitted.add(match[1] ?? match[2]!);
      }
    }
    expect(emitted.size).toBeGreaterThan(0);
    expect([...emitted].filter((type) => !(EVENT_TYPES as readonly string[]).includes(type))).toEqual([]);
  });
});

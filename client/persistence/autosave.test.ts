import { describe, expect, it } from 'vitest';
import { createAutosave, type AutosaveSession } from './autosave';
import { createSaveQueue } from './save-queue';
import type { SaveStorage } from './storage';

const settle = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));

/** A page with one session, a wall clock the test moves, and a storage that records what reaches it. */
function page() {
  const stored: string[] = [];
  const events: string[] = [];
  let clears = 0;
  const storage: SaveStorage = {
    readSave: async () => null,
    writeSave: async (snapshot) => (stored.push(String(snapshot)), events.push('write'), true),
    clearSave: async () => void ((clears += 1), events.push('clear')),
    backupSave: async () => undefined,
    readTutorialProgress: async () => null,
    writeTutorialProgress: async () => true,
  };
  const session = { day: 1, gameOver: false, name: 'first', serialize: (): string => `${session.name} day ${session.day}` };
  const state = { now: 0, started: false, session: session as (AutosaveSession & { day: number; gameOver: boolean; name: string }) | null };
  const warnings: string[] = [];
  const autosave = createAutosave({
    queue: createSaveQueue(storage),
    getSession: () => state.session,
    isStarted: () => state.started,
    now: () => state.now,
    warn: (message) => warnings.push(message),
  });
  autosave.reset();
  /** Frames of 1 s of wall time each, with the per-frame check; saves finish between frames. */
  const frames = async (seconds: number): Promise<void> => {
    for (let i = 0; i < seconds; i++) {
      state.now += 1000;
      autosave.check();
      await settle();
    }
  };
  return { autosave, state, session, stored, events, clears: () => clears, frames, warnings };
}

describe('autosave', () => {
  it.each([
    ['before Play, two idle minutes save nothing', false, 120, 0],
    ['after Play, just under a minute saves nothing', true, 59, 0],
    ['after Play, a minute saves once', true, 60, 1],
    ['after Play, two minutes paused save twice', true, 120, 2],
  ])('%s', async (_, started, seconds, saves) => {
    const p = page();
    p.state.started = started;
    await p.frames(seconds);
    expect(p.stored).toHaveLength(saves);
  });

  it('saves at once on a new day and counts the minute from there', async () => {
    const p = page();
    p.state.started = true;
    await p.frames(40);
    p.session.day = 2;
    await p.frames(1);
    expect(p.stored).toEqual(['first day 2']);
    await p.frames(59);
    expect(p.stored).toHaveLength(1);
    await p.frames(1);
    expect(p.stored).toEqual(['first day 2', 'first day 2']);
  });

  it('flushSave and requestSave save without moving the autosave timer', async () => {
    const p = page();
    p.state.started = true;
    await p.frames(30);
    expect(await p.autosave.flushSave()).toBe(true);
    p.autosave.requestSave();
    await p.frames(30);
    expect(p.stored).toHaveLength(3);
  });

  it.each([
    ['before Play', { started: false }],
    ['after game over', { started: true, gameOver: true }],
    ['without a session', { started: true, noSession: true }],
  ])('flushSave and requestSave write nothing %s', async (_, setup) => {
    const p = page();
    p.state.started = setup.started;
    if ('gameOver' in setup) p.session.gameOver = true;
    if ('noSession' in setup) p.state.session = null;
    expect(await p.autosave.flushSave()).toBe(false);
    p.autosave.requestSave();
    await settle();
    expect(p.stored).toEqual([]);
  });

  it('deletes the save once at game over and writes nothing of that game again', async () => {
    const p = page();
    p.state.started = true;
    p.autosave.requestSave();
    await settle();
    p.autosave.requestSave();
    p.session.gameOver = true;
    await p.frames(200);
    p.session.day = 9;
    p.autosave.requestSave();
    await p.frames(1);
    // The save that had started landed before the deletion; the one still waiting was refused.
    expect(p.events).toEqual(['write', 'clear']);
  });

  it('the last death during a slow autosave leaves the slot empty', async () => {
    // The write lands only when the test lets it; the colony dies while it is under way.
    let slot: string | null = 'older save';
    const pending: { finishWrite?: () => void } = {};
    const storage: SaveStorage = {
      readSave: async () => null,
      writeSave: (snapshot) =>
        new Promise<boolean>((resolve) => {
          pending.finishWrite = () => {
            slot = String(snapshot);
            resolve(true);
          };
        }),
      clearSave: async () => void (slot = null),
      backupSave: async () => undefined,
      readTutorialProgress: async () => null,
      writeTutorialProgress: async () => true,
    };
    const session = { day: 3, gameOver: false, serialize: (): string => 'alive on day 3' };
    let now = 0;
    const autosave = createAutosave({
      queue: createSaveQueue(storage),
      getSession: () => session,
      isStarted: () => true,
      now: () => now,
      warn: () => undefined,
    });
    autosave.reset();
    autosave.requestSave();
    await settle();
    expect(pending.finishWrite).toBeDefined();
    session.gameOver = true;
    now += 1000;
    autosave.check();
    await settle();
    pending.finishWrite?.();
    for (let i = 0; i < 5; i++) await settle();
    expect(slot).toBeNull();
  });

  it('a new session gets fresh bookkeeping and its own save rights', async () => {
    const p = page();
    p.state.started = true;
    p.session.gameOver = true;
    await p.frames(1);
    expect(p.clears()).toBe(1);
    // Restart: the old game ends, the new one starts on its own day with a fresh minute.
    p.autosave.retire();
    p.state.session = { day: 5, gameOver: false, name: 'second', serialize: () => 'second day 5' };
    p.autosave.reset();
    await p.frames(59);
    expect(p.stored).toEqual([]);
    await p.frames(1);
    expect(p.stored).toEqual(['second day 5']);
    p.state.session.gameOver = true;
    await p.frames(1);
    expect(p.clears()).toBe(2);
  });

  it('a snapshot that fails is logged by the background saves and passed on by flushSave', async () => {
    const p = page();
    p.state.started = true;
    p.session.serialize = () => {
      throw new Error('engine trap');
    };
    p.autosave.requestSave();
    await p.frames(60);
    expect(p.warnings).toEqual([
      '[kelmarn save] snapshot failed — save not persisted',
      '[kelmarn save] snapshot failed — save not persisted',
    ]);
    await expect(p.autosave.flushSave()).rejects.toThrow('engine trap');
  });
});

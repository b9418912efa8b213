import { describe, expect, it } from 'vitest';
import { createSaveQueue } from './save-queue';
import type { SaveStorage } from './storage';

interface Pending {
  op: string;
  arg?: unknown;
  finish(value?: unknown): void;
  fail(error: unknown): void;
}

/**
 * A slow back end: every operation waits until the test finishes it. `slot` is what a real slot would
 * hold, changed when a write or clear finishes (not when it starts), like a file renamed into place.
 */
function slowStorage() {
  const pending: Pending[] = [];
  const log: string[] = [];
  let slot: unknown = null;
  const wait = <T>(op: string, arg: unknown, apply: () => T): Promise<T> =>
    new Promise<T>((resolve, reject) => {
      log.push(`start ${op}${arg === undefined ? '' : ' ' + String(arg)}`);
      pending.push({
        op,
        arg,
        finish: () => resolve(apply()),
        fail: reject,
      });
    });
  const storage: SaveStorage = {
    readSave: () => wait('read', undefined, () => slot as Record<string, unknown> | null),
    writeSave: (snapshot) => wait('write', snapshot, () => ((slot = snapshot), true)),
    clearSave: () => wait('clear', undefined, () => void (slot = null)),
    backupSave: () => wait('backup', undefined, () => undefined),
    readTutorialProgress: () => wait('tutorial-read', undefined, () => null),
    writeTutorialProgress: (text) => wait('tutorial-write', text, () => true),
  };
  /** Lets queued promise callbacks run, then finishes the oldest operation still open. */
  const step = async (how: 'finish' | 'fail' = 'finish'): Promise<void> => {
    await settle();
    const next = pending.shift();
    if (!next) throw new Error('nothing is in flight');
    if (how === 'finish') next.finish();
    else next.fail(new Error('disk gone'));
    await settle();
  };
  return { storage, log, step, pending, slot: () => slot };
}

/** Lets every promise callback that is ready run. */
const settle = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));

describe('the save queue', () => {
  it('runs one operation at a time, in the order asked for', async () => {
    const back = slowStorage();
    const queue = createSaveQueue(back.storage);
    const token = queue.openSession();
    const read = queue.readSave();
    const write = queue.writeSave(token, 'day 1');
    const backup = queue.backupSave();
    const clear = queue.clearSave();
    await settle();
    expect(back.log).toEqual(['start read']);
    await back.step();
    expect(back.log).toEqual(['start read', 'start write day 1']);
    await back.step();
    await back.step();
    await back.step();
    expect(back.log).toEqual(['start read', 'start write day 1', 'start backup', 'start clear']);
    expect(await read).toBeNull();
    expect(await write).toBe(true);
    await backup;
    await clear;
    expect(back.slot()).toBeNull();
  });

  it('two saves asked for during one slow write: the middle one is dropped, the newest is written last', async () => {
    const back = slowStorage();
    const queue = createSaveQueue(back.storage);
    const token = queue.openSession();
    const first = queue.writeSave(token, 'A');
    await settle();
    const middle = queue.writeSave(token, 'B');
    const last = queue.writeSave(token, 'C');
    await back.step();
    await back.step();
    expect(back.pending).toEqual([]);
    expect(back.log).toEqual(['start write A', 'start write C']);
    expect(back.slot()).toBe('C');
    // The dropped save's caller learns the outcome of the save that replaced it.
    expect([await first, await middle, await last]).toEqual([true, true, true]);
  });

  it('a burst of saves asked for between two frames writes only the newest', async () => {
    const back = slowStorage();
    const queue = createSaveQueue(back.storage);
    const token = queue.openSession();
    const writes = ['day 3', 'day 4', 'day 5', 'day 6'].map((day) => queue.writeSave(token, day));
    await back.step();
    expect(await Promise.all(writes)).toEqual([true, true, true, true]);
    expect(back.log).toEqual(['start write day 6']);
    expect(back.slot()).toBe('day 6');
  });

  it('game over during a write: the clear waits for it, and later saves of that colony are refused', async () => {
    const back = slowStorage();
    const queue = createSaveQueue(back.storage);
    const token = queue.openSession();
    const inFlight = queue.writeSave(token, 'alive');
    await settle();
    const waiting = queue.writeSave(token, 'dying');
    queue.retire(token);
    const cleared = queue.clearSave();
    expect(await queue.writeSave(token, 'after death')).toBe(false);
    await back.step(); // 'alive' lands
    await back.step(); // the clear
    await cleared;
    expect(await inFlight).toBe(true);
    expect(await waiting).toBe(false);
    expect(back.log).toEqual(['start write alive', 'start clear']);
    expect(back.slot()).toBeNull();
  });

  it('restart during a write: the old game is cleared after its write, the new game saves after the clear', async () => {
    const back = slowStorage();
    const queue = createSaveQueue(back.storage);
    const old = queue.openSession();
    void queue.writeSave(old, 'old game');
    await settle();
    void queue.writeSave(old, 'old game, later');
    // Restart: a new session's rights end the old one's; the clear is queued behind the write.
    const fresh = queue.openSession();
    void queue.clearSave();
    expect(queue.isLive(old)).toBe(false);
    const first = queue.writeSave(fresh, 'new game');
    await back.step();
    await back.step();
    await back.step();
    expect(await first).toBe(true);
    expect(back.log).toEqual(['start write old game', 'start clear', 'start write new game']);
    expect(back.slot()).toBe('new game');
  });

  it('a failing back end does not stall the line', async () => {
    const back = slowStorage();
    const queue = createSaveQueue(back.storage);
    const token = queue.openSession();
    const failed = queue.writeSave(token, 'A');
    await settle();
    const read = queue.readSave();
    const clear = queue.clearSave();
    const after = queue.writeSave(token, 'B');
    await back.step('fail');
    await back.step('fail');
    await back.step('fail');
    await back.step();
    expect(await failed).toBe(false);
    expect(await read).toBeNull();
    await clear;
    expect(await after).toBe(true);
    expect(back.slot()).toBe('B');
  });

  it('idle waits for everything asked for before it, and tutorial progress does not wait for the save', async () => {
    const back = slowStorage();
    const queue = createSaveQueue(back.storage);
    const token = queue.openSession();
    let idle = false;
    void queue.writeSave(token, 'A');
    void queue.idle().then(() => (idle = true));
    const tutorial = queue.readTutorialProgress();
    await settle();
    expect(back.log).toEqual(['start write A', 'start tutorial-read']);
    expect(idle).toBe(false);
    await back.step();
    expect(idle).toBe(true);
    await back.step();
    expect(await tutorial).toBeNull();
  });
});

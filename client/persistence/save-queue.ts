// The one ordered writer in front of save storage. Without it two saves could be in flight at once and
// the older snapshot, finishing last, would overwrite the newer one; and a save still in flight at game
// over or restart could land after the slot was cleared and bring a finished colony back.
//
// So every operation on the save slot (read, write, clear, backup) runs one at a time, in the order it
// was asked for:
// - a write that has not started yet is dropped when a newer snapshot of the same session arrives; its
//   callers get the newer write's outcome (that snapshot holds everything theirs did);
// - a clear waits behind every write asked for before it;
// - writes carry their session's save rights (a token); once a session is retired (game over, restart,
//   a new session) its writes are refused, both those asked for later and those still waiting in line.
// Tutorial progress has a lane of its own (a different slot), ordered the same way, so that reading it
// at start-up does not wait for the save.

import type { SaveStorage } from './storage';

/** A session's right to write saves; opaque to the session. */
export interface SaveToken {
  readonly generation: number;
}

export interface SaveQueue {
  /** Save rights for a new session; any earlier session's rights end here. */
  openSession(): SaveToken;
  /** Ends a session's rights: its waiting and later writes are refused. */
  retire(token: SaveToken): void;
  isLive(token: SaveToken): boolean;
  readSave(): Promise<Record<string, unknown> | null>;
  /** True once this snapshot, or a newer one of the same session that replaced it in line, is stored. */
  writeSave(token: SaveToken, snapshot: object | string): Promise<boolean>;
  clearSave(): Promise<void>;
  backupSave(): Promise<void>;
  readTutorialProgress(): Promise<string | null>;
  writeTutorialProgress(text: string): Promise<boolean>;
  /** Resolves once every save operation asked for so far has finished. */
  idle(): Promise<void>;
}

interface WriteJob {
  readonly token: SaveToken;
  readonly snapshot: object | string;
  started: boolean;
  dropped: boolean;
  /** The callers waiting on this write: its own and those of the writes it replaced. */
  readonly settle: ((stored: boolean) => void)[];
}

/** A strictly ordered lane: each operation starts after the previous one has settled. */
function createLane() {
  let tail: Promise<unknown> = Promise.resolve();
  return <T>(run: () => Promise<T>): Promise<T> => {
    const result = tail.then(run);
    tail = result.catch(() => undefined);
    return result;
  };
}

export function createSaveQueue(storage: SaveStorage): SaveQueue {
  const saveLane = createLane();
  const tutorialLane = createLane();
  let generation = 0;
  let live = 0;
  let waitingWrite: WriteJob | null = null;

  const isLive = (token: SaveToken): boolean => token.generation === live && live !== 0;

  const runWrite = async (job: WriteJob): Promise<void> => {
    job.started = true;
    if (waitingWrite === job) waitingWrite = null;
    if (job.dropped) return;
    let stored = false;
    if (isLive(job.token)) {
      try {
        stored = await storage.writeSave(job.snapshot);
      } catch {
        stored = false;
      }
    }
    for (const settle of job.settle) settle(stored);
  };

  return {
    openSession() {
      generation += 1;
      live = generation;
      return { generation };
    },
    retire(token) {
      if (token.generation === live) live = 0;
    },
    isLive,
    readSave: () => saveLane(() => storage.readSave()).catch(() => null),
    writeSave(token, snapshot) {
      if (!isLive(token)) return Promise.resolve(false);
      return new Promise<boolean>((resolve) => {
        const settle: ((stored: boolean) => void)[] = [resolve];
        const previous = waitingWrite;
        if (previous && !previous.started && previous.token === token) {
          previous.dropped = true;
          settle.unshift(...previous.settle);
        }
        const job: WriteJob = { token, snapshot, started: false, dropped: false, settle };
        waitingWrite = job;
        void saveLane(() => runWrite(job));
      });
    },
    clearSave: () => saveLane(() => storage.clearSave()).catch(() => undefined),
    backupSave: () => saveLane(() => storage.backupSave()).catch(() => undefined),
    readTutorialProgress: () => tutorialLane(() => storage.readTutorialProgress()).catch(() => null),
    writeTutorialProgress: (text) => tutorialLane(() => storage.writeTutorialProgress(text)).catch(() => false),
    idle: () => saveLane(async () => undefined),
  };
}

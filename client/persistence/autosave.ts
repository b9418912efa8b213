// When the game is saved. Checked once per frame after the session update:
// 1. game over: the save is deleted, once per game, and nothing of that game is written again;
// 2. a new day: save now;
// 3. after Play, at least a minute of wall time since the last autosave: save (a paused game too).
// `flushSave` (awaited: the quit hook, the update relaunch) and `requestSave` (not awaited: player
// changes that should survive a crash, leaving the page) save only when there is a session, it is not
// over and Play was pressed; they do not move the autosave timer.
//
// Snapshots are taken here, between frames, and handed to the save queue with the session's save
// rights; the queue decides what reaches storage and in which order.

import type { SaveQueue, SaveToken } from './save-queue';

export const AUTOSAVE_INTERVAL_MS = 60_000;

/** What autosave needs of a session. */
export interface AutosaveSession {
  readonly day: number;
  readonly gameOver: boolean;
  /** The snapshot as JSON text. */
  serialize(): string;
}

export interface AutosaveDeps {
  queue: SaveQueue;
  getSession(): AutosaveSession | null;
  isStarted(): boolean;
  /** Wall clock, ms. */
  now(): number;
  warn?(message: string, error: unknown): void;
}

export interface Autosave {
  /** A session was created: fresh bookkeeping and save rights for it (the previous session's end). */
  reset(): void;
  /** The current session ends (restart): nothing of it is written from now on. */
  retire(): void;
  /** The per-frame check. */
  check(): void;
  /** Saves and waits; when there is nothing to save, waits for the saves already under way. */
  flushSave(): Promise<boolean>;
  requestSave(): void;
}

export function createAutosave(deps: AutosaveDeps): Autosave {
  const warn = deps.warn ?? ((message, error) => console.warn(message, error));
  let token: SaveToken | null = null;
  let lastSavedDay = 0;
  let lastSaveTime = 0;
  let clearedAfterGameOver = false;

  const canSave = (session: AutosaveSession | null): session is AutosaveSession =>
    session !== null && token !== null && !session.gameOver && deps.isStarted();

  // Throws when the session cannot be serialized; callers decide whether that is logged or passed on.
  const write = (session: AutosaveSession, rights: SaveToken): Promise<boolean> =>
    deps.queue.writeSave(rights, session.serialize());

  const writeInBackground = (session: AutosaveSession): void => {
    if (!token) return;
    try {
      void write(session, token);
    } catch (error) {
      warn('[kelmarn save] snapshot failed — save not persisted', error);
    }
  };

  return {
    reset() {
      if (token) deps.queue.retire(token);
      token = deps.queue.openSession();
      lastSavedDay = deps.getSession()?.day ?? 0;
      lastSaveTime = deps.now();
      clearedAfterGameOver = false;
    },
    retire() {
      if (token) deps.queue.retire(token);
      token = null;
    },
    check() {
      const session = deps.getSession();
      if (!session || !token) return;
      if (session.gameOver) {
        if (!clearedAfterGameOver) {
          clearedAfterGameOver = true;
          deps.queue.retire(token);
          void deps.queue.clearSave();
        }
        return;
      }
      const now = deps.now();
      if (session.day !== lastSavedDay) {
        lastSavedDay = session.day;
        lastSaveTime = now;
        writeInBackground(session);
      } else if (deps.isStarted() && now - lastSaveTime >= AUTOSAVE_INTERVAL_MS) {
        lastSaveTime = now;
        writeInBackground(session);
      }
    },
    async flushSave() {
      const session = deps.getSession();
      if (!canSave(session) || !token) {
        await deps.queue.idle();
        return false;
      }
      return write(session, token);
    },
    requestSave() {
      const session = deps.getSession();
      if (canSave(session)) writeInBackground(session);
    },
  };
}

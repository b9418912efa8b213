// The start-up resume rule: whether the saved game is picked up again, and what happens to the save
// when it cannot be. A finished game's save is deleted; a save of another version is backed up before it
// is restored, so a failed migration never costs the player the save; a save that throws while
// restoring is backed up again and left in its slot, and a new game starts (its first autosave then
// replaces the slot). The backup slot is never read by the game: it is there to recover by hand.

import type { SaveQueue } from '../persistence/save-queue';
import type { SessionSource } from './session';

/** The snapshot version this release writes. */
export const SNAPSHOT_VERSION = 46;

export const RESUME_FAILED_WARNING =
  '[kelmarn save] resume failed — starting fresh; the save is backed up (and kept in the slot until this run starts) so it can be recovered after a fix (use `restart` to discard it)';

/** True when the snapshot's health record (`hunger` in older snapshots) says every colonist died. */
export function isFinishedGame(snapshot: Record<string, unknown>): boolean {
  const health = 'health' in snapshot ? snapshot.health : snapshot.hunger;
  return typeof health === 'object' && health !== null && (health as Record<string, unknown>).gameOver === true;
}

export interface ResumeDeps<S> {
  queue: Pick<SaveQueue, 'clearSave' | 'backupSave'>;
  /** What was read from the save slot. */
  snapshot: Record<string, unknown> | null;
  /** Builds a session; throws when a snapshot cannot be restored. */
  create(source: SessionSource): S;
  newSeed(): number;
  warn?(message: string, error: unknown): void;
}

export async function resumeOrStart<S>(deps: ResumeDeps<S>): Promise<{ session: S; resuming: boolean }> {
  const warn = deps.warn ?? ((message, error) => console.warn(message, error));
  let snapshot = deps.snapshot;
  if (snapshot && isFinishedGame(snapshot)) {
    await deps.queue.clearSave();
    snapshot = null;
  }
  if (snapshot) {
    if (snapshot.version !== SNAPSHOT_VERSION) void deps.queue.backupSave();
    try {
      return { session: deps.create({ snapshot: JSON.stringify(snapshot) }), resuming: true };
    } catch (error) {
      warn(RESUME_FAILED_WARNING, error);
      void deps.queue.backupSave();
    }
  }
  return { session: deps.create({ seed: deps.newSeed() }), resuming: false };
}

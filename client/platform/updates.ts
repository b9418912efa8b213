// The update check hand-off inside the desktop program. The page asks once after start-up; a failure
// is logged as "[kelmarn] update check unavailable" and nothing is shown. An available update comes
// back as {version, currentVersion, notes, apply}. Apply downloads the package (the program checks its
// signature), then saves the game, then installs it and restarts: the save comes before anything on
// disk changes, so a failed install never costs the player progress.

import { UPDATE_PROGRESS_EVENT, type Shell } from './shell';

export interface AvailableUpdate {
  readonly version: string;
  readonly currentVersion: string;
  readonly notes: string;
  /** Reports progress from 0 to 1. The program restarts at the end, so a successful apply never
   * resolves; a failed step (download, signature, install, restart) rejects with its error text. */
  apply(onProgress: (fraction: number) => void): Promise<void>;
}

export interface UpdateDeps {
  /** The game's save-and-wait (flushSave). */
  flushSave: () => Promise<unknown>;
  log?: (message: string, error: unknown) => void;
}

interface ProgressMessage {
  event?: unknown;
  data?: { contentLength?: unknown; chunkLength?: unknown };
}

/** Turns the download's "Started", "Progress" and "Finished" events into a fraction. */
export function progressTracker(onProgress: (fraction: number) => void): (message: ProgressMessage) => void {
  let total = 0;
  let received = 0;
  return (message) => {
    const data = message.data ?? {};
    if (message.event === 'Started') {
      total = typeof data.contentLength === 'number' && data.contentLength > 0 ? data.contentLength : 0;
      received = 0;
    } else if (message.event === 'Progress') {
      received += typeof data.chunkLength === 'number' ? data.chunkLength : 0;
      if (total > 0) onProgress(Math.min(1, received / total));
    } else if (message.event === 'Finished') {
      onProgress(1);
    }
  };
}

function defaultLog(message: string, error: unknown): void {
  console.warn(message, error);
}

function asOffer(value: unknown): { version: string; currentVersion: string; body: string } | null {
  if (typeof value !== 'object' || value === null) return null;
  const { version, currentVersion, body } = value as Record<string, unknown>;
  if (typeof version !== 'string' || typeof currentVersion !== 'string') return null;
  return { version, currentVersion, body: typeof body === 'string' ? body : '' };
}

/** Asks the desktop program for an update; null when there is none or the check failed (logged). */
export async function checkForUpdate(shell: Shell, deps: UpdateDeps): Promise<AvailableUpdate | null> {
  const log = deps.log ?? defaultLog;
  let offer: ReturnType<typeof asOffer>;
  try {
    offer = asOffer(await shell.invoke('update_check'));
  } catch (error) {
    log('[kelmarn] update check unavailable', error);
    return null;
  }
  if (!offer) return null;
  let applying: Promise<void> | null = null;
  const apply = async (onProgress: (fraction: number) => void): Promise<void> => {
    const track = progressTracker(onProgress);
    const stop = shell.listen(UPDATE_PROGRESS_EVENT, (detail) => track((detail ?? {}) as ProgressMessage));
    try {
      await shell.invoke('update_download');
    } finally {
      stop();
    }
    try {
      await deps.flushSave();
    } catch (error) {
      log('[kelmarn] pre-relaunch save failed', error);
    }
    await shell.invoke('update_install');
    await shell.invoke('process_restart');
  };
  return {
    version: offer.version,
    currentVersion: offer.currentVersion,
    notes: offer.body,
    // One apply at a time; a failed one can be tried again.
    apply(onProgress) {
      if (!applying) {
        applying = apply(onProgress).finally(() => {
          applying = null;
        });
      }
      return applying;
    },
  };
}

// The page-level moments that save: leaving or hiding the page asks for a save (not awaited: the page
// may be gone before it finishes), and the desktop program's close asks the page to save and then quit.
// Both are installed once at page load.

import { onSaveAndQuit, shellCommands, type Shell } from '../platform/shell';

/** The parts of window and document used by the leave handlers; tests pass stand-ins. */
export interface LeaveTargets {
  window: Pick<Window, 'addEventListener'>;
  document: Pick<Document, 'addEventListener'> & { readonly visibilityState: DocumentVisibilityState };
}

export function installLeaveSaves(targets: LeaveTargets, requestSave: () => void): void {
  targets.window.addEventListener('pagehide', () => requestSave());
  targets.window.addEventListener('beforeunload', () => requestSave());
  targets.document.addEventListener('visibilitychange', () => {
    if (targets.document.visibilityState === 'hidden') requestSave();
  });
}

export interface QuitHookDeps {
  /** The desktop program; null in a plain browser (no hook). */
  shell: Shell | null;
  /** Saves unless there is nothing to save (game over, before Play) and waits for saves under way. */
  flushSave(): Promise<unknown>;
  /** The page is closing: called before the save, to stop work that would only delay it (drawing). */
  onClosing?(): void;
  log?(message: string, error: unknown): void;
}

/**
 * On the program's save-and-quit event: save, wait, then quit. A failed save is logged and the program
 * quits anyway; if the page never answers, the program's own timeout ends it without a save.
 */
export function installQuitHook(deps: QuitHookDeps): boolean {
  const { shell } = deps;
  if (!shell) return false;
  const log = deps.log ?? ((message, error) => console.warn(message, error));
  try {
    onSaveAndQuit(shell, () => {
      deps.onClosing?.();
      void (async () => {
        try {
          await deps.flushSave();
        } catch (error) {
          log('[kelmarn] quit-flush save failed', error);
        }
        // A failed quit leaves the program's close timeout to end it.
        await shellCommands(shell).quit().catch(() => undefined);
      })();
    });
    return true;
  } catch (error) {
    log('[kelmarn] desktop quit hook unavailable', error);
    return false;
  }
}

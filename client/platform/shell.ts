// The page's side of the desktop program: finding it, calling its commands and hearing its events.
// Inside the desktop program the page finds a frozen marker `window.__kelmarnShell` (set before any of
// the page's scripts run) and a reply-capable message handler `window.webkit.messageHandlers.kelmarn`;
// only both together count, so a plain browser that happens to have one of them is never mistaken for it.
// Calls are {cmd, args} with arguments by name; a failed command rejects with its error text.

export const SAVE_AND_QUIT_EVENT = 'kelmarn:save-and-quit';
export const UPDATE_PROGRESS_EVENT = 'kelmarn:update-progress';

export interface ShellInfo {
  readonly version: string;
  readonly platform: string;
}

export interface Shell {
  readonly info: ShellInfo;
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Listens for a named event from the desktop program; returns the function that stops listening. */
  listen(event: string, handler: (detail: unknown) => void): () => void;
}

/** The parts of `window` the bridge uses; tests pass a stand-in. */
export interface ShellHost {
  __kelmarnShell?: unknown;
  webkit?: { messageHandlers?: Record<string, { postMessage?: unknown } | undefined> };
  addEventListener(type: string, listener: (event: Event) => void): void;
  removeEventListener(type: string, listener: (event: Event) => void): void;
}

function readInfo(marker: unknown): ShellInfo | null {
  if (typeof marker !== 'object' || marker === null) return null;
  const { version, platform } = marker as Record<string, unknown>;
  return typeof version === 'string' && typeof platform === 'string' ? { version, platform } : null;
}

/** The desktop program around this page, or null in a plain browser. */
export function detectShell(host: ShellHost | undefined = globalThis as unknown as ShellHost): Shell | null {
  if (!host) return null;
  const info = readInfo(host.__kelmarnShell);
  const handler = host.webkit?.messageHandlers?.kelmarn;
  if (!info || !handler || typeof handler.postMessage !== 'function') return null;
  const post = handler.postMessage.bind(handler) as (message: unknown) => unknown;
  return {
    info,
    invoke(command, args = {}) {
      try {
        return Promise.resolve(post({ cmd: command, args }));
      } catch (error) {
        return Promise.reject(error instanceof Error ? error : new Error(String(error)));
      }
    },
    listen(event, handler) {
      const listener = (e: Event): void => handler((e as CustomEvent<unknown>).detail);
      host.addEventListener(event, listener);
      return () => host.removeEventListener(event, listener);
    },
  };
}

export function isDesktopShell(host?: ShellHost): boolean {
  return detectShell(host) !== null;
}

function textOrNull(value: unknown): string | null {
  return typeof value === 'string' ? value : null;
}

/** The seven commands, typed. Each rejects with the desktop program's error text. */
export function shellCommands(shell: Shell) {
  return {
    saveRead: async (): Promise<string | null> => textOrNull(await shell.invoke('save_read')),
    saveWrite: async (snapshot: string): Promise<void> => {
      await shell.invoke('save_write', { snapshot });
    },
    saveClear: async (): Promise<void> => {
      await shell.invoke('save_clear');
    },
    saveBackup: async (): Promise<void> => {
      await shell.invoke('save_backup');
    },
    tutorialRead: async (): Promise<string | null> => textOrNull(await shell.invoke('tutorial_read')),
    tutorialWrite: async (data: string): Promise<void> => {
      await shell.invoke('tutorial_write', { data });
    },
    quit: async (): Promise<void> => {
      await shell.invoke('quit');
    },
  };
}

export type ShellCommands = ReturnType<typeof shellCommands>;

/** Runs the handler when the player asks to close the program. */
export function onSaveAndQuit(shell: Shell, handler: () => void): () => void {
  return shell.listen(SAVE_AND_QUIT_EVENT, () => handler());
}

// Save storage: moves the snapshot and the tutorial progress between the page and durable storage.
// There is one save slot and one backup slot. Inside the desktop program they are files reached through
// its commands; in a plain browser they are entries in IndexedDB "kelmarn" (store "saves"), and the
// tutorial progress lives in local storage. The back end is chosen on every call by whether the desktop
// bridge is present, so nothing here caches a stale choice.
//
// Every failure is caught and turned into an empty read or a failed write: storage problems never stop
// the game. Only the first save warning and the first tutorial warning of a page load are logged (one
// storage object is made per page load).
//
// Nothing here orders one operation after another; the save queue does (see save-queue.ts).

import { detectShell, shellCommands, type Shell } from '../platform/shell';

export const DATABASE_NAME = 'kelmarn';
export const DATABASE_VERSION = 1;
export const STORE_NAME = 'saves';
export const SAVE_KEY = 'save';
export const BACKUP_KEY = 'save-backup';
export const TUTORIAL_KEY = 'kelmarn.tutorial';

export interface SaveStorage {
  /** The saved snapshot as a parsed record, or null (none, unreadable or storage failed). */
  readSave(): Promise<Record<string, unknown> | null>;
  /**
   * Stores a snapshot: the record itself, or its JSON text as the engine wrote it (the desktop file then
   * gets exactly those bytes). True if stored.
   */
  writeSave(snapshot: object | string): Promise<boolean>;
  clearSave(): Promise<void>;
  /** Copies the save slot to the backup slot; nothing when there is no save. */
  backupSave(): Promise<void>;
  readTutorialProgress(): Promise<string | null>;
  writeTutorialProgress(text: string): Promise<boolean>;
}

/** The parts of local storage used here. */
export interface TextStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export interface SaveStorageDeps {
  /** The desktop program, or null in a plain browser; asked on every call. */
  shell?: () => Shell | null;
  /** The page's IndexedDB; undefined when the page has none. */
  indexedDB?: () => IDBFactory | undefined;
  localStorage?: () => TextStore | null;
  warn?: (message: string, error: unknown) => void;
}

function defaultIndexedDB(): IDBFactory | undefined {
  return typeof indexedDB === 'undefined' ? undefined : indexedDB;
}

function defaultLocalStorage(): TextStore | null {
  // Reading the property itself throws where storage is blocked.
  return typeof localStorage === 'undefined' ? null : localStorage;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** An error of our own, carrying the platform's error when there is one. */
function storageError(message: string, cause: unknown): Error {
  return cause ? new Error(message, { cause }) : new Error(message);
}

/**
 * Runs one transaction on the "saves" store: opens the database (creating the store on first use), lets
 * `run` issue its requests, and resolves with what `run` returned once the transaction completes. The
 * database is closed when the transaction completes, fails or aborts.
 */
function withStore<T>(
  factory: IDBFactory | undefined,
  mode: IDBTransactionMode,
  run: (store: IDBObjectStore) => () => T,
): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    if (!factory) {
      reject(new Error('IndexedDB unavailable'));
      return;
    }
    let open: IDBOpenDBRequest;
    try {
      open = factory.open(DATABASE_NAME, DATABASE_VERSION);
    } catch (error) {
      reject(storageError('IndexedDB open failed', error));
      return;
    }
    open.onupgradeneeded = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains(STORE_NAME)) db.createObjectStore(STORE_NAME);
    };
    // A blocked open may still succeed later; by then the caller has been told it failed, so the
    // late connection is closed unused rather than writing behind the caller's back.
    let blocked = false;
    open.onblocked = () => {
      blocked = true;
      reject(new Error('IndexedDB blocked'));
    };
    open.onerror = () => reject(storageError('IndexedDB open failed', open.error));
    open.onsuccess = () => {
      const db = open.result;
      if (blocked) {
        db.close();
        return;
      }
      try {
        const tx = db.transaction(STORE_NAME, mode);
        const result = run(tx.objectStore(STORE_NAME));
        tx.oncomplete = () => {
          db.close();
          resolve(result());
        };
        tx.onerror = () => {
          db.close();
          reject(storageError('IndexedDB transaction failed', tx.error));
        };
        tx.onabort = () => {
          db.close();
          reject(tx.error ?? new Error('IndexedDB transaction aborted'));
        };
      } catch (error) {
        db.close();
        reject(error);
      }
    };
  });
}

/** Warns through `warn` with the prefix, letting exactly one warning through. */
function warnOnce(prefix: string, warn: (message: string, error: unknown) => void): (message: string, error: unknown) => void {
  let warned = false;
  return (message, error) => {
    if (warned) return;
    warned = true;
    warn(prefix + message, error);
  };
}

export function createSaveStorage(deps: SaveStorageDeps = {}): SaveStorage {
  const findShell = deps.shell ?? (() => detectShell());
  const idb = deps.indexedDB ?? defaultIndexedDB;
  const local = deps.localStorage ?? defaultLocalStorage;
  const warn = deps.warn ?? ((message, error) => console.warn(message, error));
  const saveWarning = warnOnce('[kelmarn save] ', warn);
  const tutorialWarning = warnOnce('[kelmarn tutorial] ', warn);

  const readBrowserSave = async (): Promise<Record<string, unknown> | null> => {
    try {
      const value = await withStore(idb(), 'readonly', (store) => {
        const get = store.get(SAVE_KEY);
        return () => get.result as unknown;
      });
      return isRecord(value) ? value : null;
    } catch (error) {
      saveWarning('IndexedDB unavailable — save/resume disabled this session', error);
      return null;
    }
  };

  const clearBrowserSave = async (): Promise<void> => {
    try {
      await withStore(idb(), 'readwrite', (store) => {
        store.delete(SAVE_KEY);
        return () => undefined;
      });
    } catch (error) {
      saveWarning('IndexedDB clear failed', error);
    }
  };

  const writeSave = async (snapshot: object | string): Promise<boolean> => {
    const shell = findShell();
    if (shell) {
      try {
        await shellCommands(shell).saveWrite(typeof snapshot === 'string' ? snapshot : JSON.stringify(snapshot));
        return true;
      } catch (error) {
        saveWarning('save file write failed — save not persisted', error);
        return false;
      }
    }
    try {
      const record: unknown = typeof snapshot === 'string' ? JSON.parse(snapshot) : snapshot;
      if (!isRecord(record)) throw new Error('the snapshot is not a record');
      await withStore(idb(), 'readwrite', (store) => {
        store.put(record, SAVE_KEY);
        return () => undefined;
      });
      return true;
    } catch (error) {
      saveWarning('IndexedDB write failed — save not persisted', error);
      return false;
    }
  };

  return {
    async readSave() {
      const shell = findShell();
      if (!shell) return readBrowserSave();
      let text: string | null;
      try {
        text = await shellCommands(shell).saveRead();
      } catch (error) {
        saveWarning('save file read failed — save/resume disabled this session', error);
        return null;
      }
      if (text === null) {
        // First desktop start after playing in the browser: move the browser's save into the file, and
        // forget the browser's copy only once the file holds it.
        const migrated = await readBrowserSave();
        if (migrated && (await writeSave(migrated))) await clearBrowserSave();
        return migrated;
      }
      let parsed: unknown;
      try {
        parsed = JSON.parse(text);
      } catch (error) {
        // Left in place: the player's save may be recoverable by hand; the first autosave replaces it.
        saveWarning('save file unreadable — leaving it untouched', error);
        return null;
      }
      return isRecord(parsed) ? parsed : null;
    },

    writeSave,

    async clearSave() {
      const shell = findShell();
      if (!shell) return clearBrowserSave();
      try {
        await shellCommands(shell).saveClear();
      } catch (error) {
        saveWarning('save file clear failed', error);
      }
    },

    async backupSave() {
      const shell = findShell();
      try {
        if (shell) {
          await shellCommands(shell).saveBackup();
          return;
        }
        await withStore(idb(), 'readwrite', (store) => {
          const get = store.get(SAVE_KEY);
          get.onsuccess = () => {
            if (get.result !== undefined) store.put(get.result, BACKUP_KEY);
          };
          return () => undefined;
        });
      } catch (error) {
        saveWarning('save backup failed', error);
      }
    },

    async readTutorialProgress() {
      const shell = findShell();
      if (shell) {
        try {
          return await shellCommands(shell).tutorialRead();
        } catch (error) {
          // No fallback to local storage: that would resurrect a browser's older progress.
          tutorialWarning('tutorial file read failed — progress starts fresh', error);
          return null;
        }
      }
      try {
        return local()?.getItem(TUTORIAL_KEY) ?? null;
      } catch {
        return null;
      }
    },

    async writeTutorialProgress(text) {
      const shell = findShell();
      if (shell) {
        try {
          await shellCommands(shell).tutorialWrite(text);
          return true;
        } catch (error) {
          tutorialWarning('tutorial file write failed — progress not persisted', error);
          return false;
        }
      }
      try {
        const store = local();
        if (!store) return false;
        store.setItem(TUTORIAL_KEY, text);
        return true;
      } catch {
        return false;
      }
    },
  };
}

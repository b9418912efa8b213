import { describe, expect, it } from 'vitest';
import { detectShell } from '../platform/shell';
import { fakeHost, type FakeHost } from '../platform/fake-shell';
import { createMemoryIdb, type MemoryIdb, type MemoryIdbOptions } from './memory-idb';
import { createSaveStorage, type SaveStorage, type TextStore } from './storage';

interface Rig {
  storage: SaveStorage;
  idb: MemoryIdb;
  warnings: { message: string; error: unknown }[];
  /** The desktop files; undefined means the command fails. */
  files: Map<string, string>;
  host: FakeHost;
  setDesktop(on: boolean): void;
  local: Map<string, string>;
}

function failing(message: string) {
  return () => {
    throw new Error(message);
  };
}

function rig(options: { desktop?: boolean; idb?: MemoryIdbOptions; localThrows?: boolean; noIdb?: boolean } = {}): Rig {
  const files = new Map<string, string>();
  const host = fakeHost({
    save_read: () => files.get('save.json') ?? null,
    save_write: ({ snapshot }) => void files.set('save.json', String(snapshot)),
    save_clear: () => void files.delete('save.json'),
    save_backup: () => {
      const save = files.get('save.json');
      if (save !== undefined) files.set('save-backup.json', save);
    },
    tutorial_read: () => files.get('tutorial.json') ?? null,
    tutorial_write: ({ data }) => void files.set('tutorial.json', String(data)),
  });
  const idb = createMemoryIdb(options.idb);
  const warnings: Rig['warnings'] = [];
  const local = new Map<string, string>();
  const localStore: TextStore = {
    getItem: (key) => {
      if (options.localThrows) throw new Error('storage blocked');
      return local.get(key) ?? null;
    },
    setItem: (key, value) => {
      if (options.localThrows) throw new Error('storage blocked');
      local.set(key, value);
    },
  };
  let desktop = options.desktop ?? false;
  const storage = createSaveStorage({
    shell: () => (desktop ? detectShell(host) : null),
    indexedDB: () => (options.noIdb ? undefined : idb.factory),
    localStorage: () => localStore,
    warn: (message, error) => warnings.push({ message, error }),
  });
  return { storage, idb, warnings, files, host, local, setDesktop: (on) => void (desktop = on) };
}

const snapshot = { version: 46, clock: { elapsed: 123.5 }, world: { rle: [1, 2, 3] } };

describe('save storage in a plain browser (IndexedDB)', () => {
  it('stores, reads, backs up and clears the snapshot, closing the database after each operation', async () => {
    const { storage, idb, warnings } = rig();
    expect(await storage.readSave()).toBeNull();
    expect(idb.upgrades).toBe(1);
    expect(await storage.writeSave(snapshot)).toBe(true);
    expect(await storage.readSave()).toEqual(snapshot);
    // The engine's text is stored as the record it describes.
    expect(await storage.writeSave(JSON.stringify({ ...snapshot, version: 45 }))).toBe(true);
    expect(idb.store()?.get('save')).toEqual({ ...snapshot, version: 45 });
    await storage.backupSave();
    expect(idb.store()?.get('save-backup')).toEqual({ ...snapshot, version: 45 });
    await storage.clearSave();
    expect(await storage.readSave()).toBeNull();
    // No save: the backup is left as it was.
    await storage.backupSave();
    expect(idb.store()?.get('save-backup')).toEqual({ ...snapshot, version: 45 });
    expect(idb.openConnections()).toBe(0);
    expect(idb.upgrades).toBe(1);
    expect(warnings).toEqual([]);
  });

  it('reads anything but a record as no save', async () => {
    for (const stored of [[1, 2], 'text', 7, null]) {
      const { storage, idb } = rig();
      await storage.clearSave();
      idb.store()!.set('save', stored);
      expect(await storage.readSave()).toBeNull();
    }
  });

  it.each([
    ['no IndexedDB in the page', { noIdb: true }, 'IndexedDB unavailable'],
    ['the open fails', { idb: { open: 'error' } }, 'IndexedDB open failed'],
    ['the open is blocked', { idb: { open: 'blocked' } }, 'IndexedDB blocked'],
    ['the open throws', { idb: { open: 'throws' } }, 'IndexedDB open failed'],
    ['the transaction fails', { idb: { transaction: 'error' } }, 'IndexedDB transaction failed'],
    ['the transaction aborts', { idb: { transaction: 'abort' } }, 'IndexedDB transaction aborted'],
  ] as const)('when %s: empty reads, failed writes, and one warning for the whole page load', async (_, options, errorText) => {
    const { storage, warnings, idb } = rig(options);
    expect(await storage.readSave()).toBeNull();
    expect(await storage.writeSave(snapshot)).toBe(false);
    expect(await storage.writeSave(snapshot)).toBe(false);
    await storage.clearSave();
    await storage.backupSave();
    expect(warnings).toHaveLength(1);
    expect(warnings[0]!.message).toBe('[kelmarn save] IndexedDB unavailable — save/resume disabled this session');
    expect((warnings[0]!.error as Error).message).toBe(errorText);
    expect(idb.openConnections()).toBe(0);
  });

  it.each([
    ['writeSave', (s: SaveStorage) => s.writeSave(snapshot), '[kelmarn save] IndexedDB write failed — save not persisted'],
    ['clearSave', (s: SaveStorage) => s.clearSave(), '[kelmarn save] IndexedDB clear failed'],
    ['backupSave', (s: SaveStorage) => s.backupSave(), '[kelmarn save] save backup failed'],
  ])('a failing %s warns with its own message', async (_, operation, message) => {
    const { storage, warnings } = rig({ idb: { transaction: 'abort' } });
    await operation(storage);
    expect(warnings.map((w) => w.message)).toEqual([message]);
  });

  it('keeps tutorial progress in local storage, and turns its errors into null and false without a warning', async () => {
    const ok = rig();
    expect(await ok.storage.readTutorialProgress()).toBeNull();
    expect(await ok.storage.writeTutorialProgress('{"seen":["pan"]}')).toBe(true);
    expect(ok.local.get('kelmarn.tutorial')).toBe('{"seen":["pan"]}');
    expect(await ok.storage.readTutorialProgress()).toBe('{"seen":["pan"]}');

    const blocked = rig({ localThrows: true });
    expect(await blocked.storage.readTutorialProgress()).toBeNull();
    expect(await blocked.storage.writeTutorialProgress('{}')).toBe(false);
    expect(blocked.warnings).toEqual([]);
  });
});

describe('save storage in the desktop program (files through its commands)', () => {
  it('writes the engine text byte for byte, an object as its JSON, and reads back a record', async () => {
    const { storage, files, host, warnings } = rig({ desktop: true });
    const text = '{"version":46,"clock":{"elapsed":1e21},"name":"Grüße 🐺"}';
    expect(await storage.writeSave(text)).toBe(true);
    expect(files.get('save.json')).toBe(text);
    expect(await storage.readSave()).toEqual(JSON.parse(text));
    expect(await storage.writeSave(snapshot)).toBe(true);
    expect(files.get('save.json')).toBe(JSON.stringify(snapshot));
    await storage.backupSave();
    expect(files.get('save-backup.json')).toBe(JSON.stringify(snapshot));
    await storage.clearSave();
    expect(files.has('save.json')).toBe(false);
    expect(host.calls.map((c) => c.cmd)).toEqual(['save_write', 'save_read', 'save_write', 'save_backup', 'save_clear']);
    expect(warnings).toEqual([]);
  });

  it('leaves an unreadable save file in place and warns once', async () => {
    const { storage, files, host, warnings } = rig({ desktop: true });
    files.set('save.json', '{"version":46,');
    expect(await storage.readSave()).toBeNull();
    expect(await storage.readSave()).toBeNull();
    expect(files.get('save.json')).toBe('{"version":46,');
    expect(host.calls.map((c) => c.cmd)).toEqual(['save_read', 'save_read']);
    expect(warnings.map((w) => w.message)).toEqual(['[kelmarn save] save file unreadable — leaving it untouched']);
  });

  it('reads a file that is JSON but not a record as no save', async () => {
    const { storage, files } = rig({ desktop: true });
    for (const text of ['[1,2]', '46', 'null', '"save"']) {
      files.set('save.json', text);
      expect(await storage.readSave()).toBeNull();
    }
  });

  it.each([
    ['save_read', (s: SaveStorage) => s.readSave(), null, '[kelmarn save] save file read failed — save/resume disabled this session'],
    ['save_write', (s: SaveStorage) => s.writeSave(snapshot), false, '[kelmarn save] save file write failed — save not persisted'],
    ['save_clear', (s: SaveStorage) => s.clearSave(), undefined, '[kelmarn save] save file clear failed'],
    ['save_backup', (s: SaveStorage) => s.backupSave(), undefined, '[kelmarn save] save backup failed'],
    ['tutorial_read', (s: SaveStorage) => s.readTutorialProgress(), null, '[kelmarn tutorial] tutorial file read failed — progress starts fresh'],
    ['tutorial_write', (s: SaveStorage) => s.writeTutorialProgress('{}'), false, '[kelmarn tutorial] tutorial file write failed — progress not persisted'],
  ])('a failing %s is caught, answered plainly and warned about with the error', async (command, operation, answer, message) => {
    const { storage, host, warnings, local } = rig({ desktop: true });
    local.set('kelmarn.tutorial', 'browser progress');
    host.handlers[command] = failing('Permission denied');
    expect(await operation(storage)).toBe(answer);
    expect(warnings).toHaveLength(1);
    expect(warnings[0]!.message).toBe(message);
    expect((warnings[0]!.error as Error).message).toBe('Permission denied');
  });

  it('lets one save warning and one tutorial warning through per page load', async () => {
    const { storage, host, warnings } = rig({ desktop: true });
    for (const command of ['save_read', 'save_write', 'save_clear', 'save_backup', 'tutorial_read', 'tutorial_write']) {
      host.handlers[command] = failing('disk gone');
    }
    await storage.readSave();
    await storage.writeSave(snapshot);
    await storage.clearSave();
    await storage.writeTutorialProgress('{}');
    await storage.readTutorialProgress();
    await storage.backupSave();
    expect(warnings.map((w) => w.message)).toEqual([
      '[kelmarn save] save file read failed — save/resume disabled this session',
      '[kelmarn tutorial] tutorial file write failed — progress not persisted',
    ]);
  });

  it('keeps tutorial progress in its own file, never in local storage', async () => {
    const { storage, files, local } = rig({ desktop: true });
    local.set('kelmarn.tutorial', 'browser progress');
    expect(await storage.readTutorialProgress()).toBeNull();
    expect(await storage.writeTutorialProgress('{"step":3}')).toBe(true);
    expect(files.get('tutorial.json')).toBe('{"step":3}');
    expect(await storage.readTutorialProgress()).toBe('{"step":3}');
    expect(local.get('kelmarn.tutorial')).toBe('browser progress');
  });

  it('chooses the back end on every call', async () => {
    const r = rig();
    expect(await r.storage.writeSave(snapshot)).toBe(true);
    r.setDesktop(true);
    expect(await r.storage.writeSave({ version: 46, desktop: true })).toBe(true);
    expect(r.files.get('save.json')).toBe('{"version":46,"desktop":true}');
    r.setDesktop(false);
    expect(await r.storage.readSave()).toEqual(snapshot);
  });
});

describe('the first desktop start after playing in a browser', () => {
  it.each([
    ['the file write succeeds', true, true],
    ['the file write fails', false, false],
  ])('moves the browser save into the file; when %s the browser copy is deleted: %s', async (_, writeWorks, deleted) => {
    const r = rig();
    await r.storage.writeSave(snapshot);
    r.setDesktop(true);
    if (!writeWorks) r.host.handlers.save_write = failing('read-only folder');
    expect(await r.storage.readSave()).toEqual(snapshot);
    expect(r.idb.store()!.has('save')).toBe(!deleted);
    if (writeWorks) expect(JSON.parse(r.files.get('save.json')!)).toEqual(snapshot);
    else expect(r.warnings.map((w) => w.message)).toEqual(['[kelmarn save] save file write failed — save not persisted']);
    // The next start finds the file (or migrates again when the write failed).
    expect(await r.storage.readSave()).toEqual(snapshot);
  });

  it('finds nothing to move when the browser has no save', async () => {
    const r = rig({ desktop: true });
    expect(await r.storage.readSave()).toBeNull();
    expect(r.host.calls.map((c) => c.cmd)).toEqual(['save_read']);
    expect(r.files.size).toBe(0);
  });
});

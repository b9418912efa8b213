import { describe, expect, it, vi } from 'vitest';
import { checkForUpdate, progressTracker } from './updates';
import { detectShell } from './shell';
import { fakeHost, type FakeHost } from './fake-shell';

const offer = { version: '0.3.8', currentVersion: '0.3.7', body: 'Warmer beds.' };

function updatingHost(overrides: Partial<FakeHost['handlers']> = {}): { host: FakeHost; steps: string[] } {
  const steps: string[] = [];
  const host: FakeHost = fakeHost({
    update_check: () => offer,
    update_download: () => {
      steps.push('download');
      host.emit('kelmarn:update-progress', { event: 'Started', data: { contentLength: 1000 } });
      host.emit('kelmarn:update-progress', { event: 'Progress', data: { chunkLength: 400 } });
      host.emit('kelmarn:update-progress', { event: 'Progress', data: { chunkLength: 700 } });
      host.emit('kelmarn:update-progress', { event: 'Finished', data: {} });
      return null;
    },
    update_install: () => void steps.push('install'),
    process_restart: () => void steps.push('restart'),
    ...overrides,
  });
  return { host, steps };
}

describe('the update check', () => {
  it('logs a failed check and offers nothing', async () => {
    const log = vi.fn();
    const host = fakeHost({
      update_check: () => {
        throw new Error('no update host is configured in this build');
      },
    });
    expect(await checkForUpdate(detectShell(host)!, { flushSave: vi.fn(), log })).toBeNull();
    expect(log).toHaveBeenCalledWith('[kelmarn] update check unavailable', expect.any(Error));
  });

  it.each([[null], [{}], [{ version: 3 }]])('offers nothing when there is no update (%j)', async (answer) => {
    const log = vi.fn();
    const host = fakeHost({ update_check: () => answer });
    expect(await checkForUpdate(detectShell(host)!, { flushSave: vi.fn(), log })).toBeNull();
    expect(log).not.toHaveBeenCalled();
  });

  it('offers the version and the notes', async () => {
    const { host } = updatingHost();
    const update = await checkForUpdate(detectShell(host)!, { flushSave: vi.fn() });
    expect(update).toMatchObject({ version: '0.3.8', currentVersion: '0.3.7', notes: 'Warmer beds.' });
    const noNotes = fakeHost({ update_check: () => ({ version: '0.3.8', currentVersion: '0.3.7' }) });
    expect((await checkForUpdate(detectShell(noNotes)!, { flushSave: vi.fn() }))?.notes).toBe('');
  });
});

describe('applying an update', () => {
  it('downloads, saves the game, then installs and restarts', async () => {
    const { host, steps } = updatingHost();
    const flushSave = vi.fn(async () => void steps.push('save'));
    const update = await checkForUpdate(detectShell(host)!, { flushSave });
    const progress: number[] = [];
    await update!.apply((fraction) => progress.push(fraction));
    expect(steps).toEqual(['download', 'save', 'install', 'restart']);
    expect(progress).toEqual([0.4, 1, 1]);
  });

  it('goes ahead when the save fails, and logs it', async () => {
    const { host, steps } = updatingHost();
    const log = vi.fn();
    const update = await checkForUpdate(detectShell(host)!, { flushSave: () => Promise.reject(new Error('disk full')), log });
    await update!.apply(() => {});
    expect(steps).toEqual(['download', 'install', 'restart']);
    expect(log).toHaveBeenCalledWith('[kelmarn] pre-relaunch save failed', expect.any(Error));
  });

  it('stops before saving or installing when the package does not verify, and can be retried', async () => {
    let refuse = true;
    const { host, steps } = updatingHost();
    const download = host.handlers.update_download!;
    host.handlers.update_download = (args) => {
      if (refuse) throw new Error('the package signature does not verify');
      return download(args);
    };
    const flushSave = vi.fn(async () => {});
    const update = await checkForUpdate(detectShell(host)!, { flushSave });
    await expect(update!.apply(() => {})).rejects.toThrow('does not verify');
    expect(flushSave).not.toHaveBeenCalled();
    expect(steps).toEqual([]);
    refuse = false;
    await update!.apply(() => {});
    expect(steps).toEqual(['download', 'install', 'restart']);
    expect(flushSave).toHaveBeenCalledTimes(1);
  });

  it('runs one apply at a time', async () => {
    const { host, steps } = updatingHost();
    const update = await checkForUpdate(detectShell(host)!, { flushSave: async () => {} });
    await Promise.all([update!.apply(() => {}), update!.apply(() => {})]);
    expect(steps.filter((s) => s === 'download')).toHaveLength(1);
  });
});

describe('download progress', () => {
  it.each([
    ['known length', [['Started', { contentLength: 200 }], ['Progress', { chunkLength: 50 }], ['Progress', { chunkLength: 150 }], ['Finished', {}]], [0.25, 1, 1]],
    ['unknown length reports only the end', [['Started', { contentLength: null }], ['Progress', { chunkLength: 50 }], ['Finished', {}]], [1]],
    ['more than announced stays at 1', [['Started', { contentLength: 10 }], ['Progress', { chunkLength: 25 }]], [1]],
  ] as const)('%s', (_name, events, expected) => {
    const seen: number[] = [];
    const track = progressTracker((f) => seen.push(f));
    for (const [event, data] of events) track({ event, data });
    expect(seen).toEqual(expected);
  });
});

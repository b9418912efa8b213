import { describe, expect, it } from 'vitest';
import { detectShell, SAVE_AND_QUIT_EVENT, type Shell } from '../platform/shell';
import { fakeHost } from '../platform/fake-shell';
import { installLeaveSaves, installQuitHook } from './page-hooks';

const settle = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));

describe('the desktop quit hook', () => {
  it.each([
    ['saves, waits for the save, then quits', async () => true, []],
    ['quits even when the save fails, logging it', async () => Promise.reject(new Error('disk gone')), ['[kelmarn] quit-flush save failed']],
  ])('%s', async (_, flushSave, logged) => {
    const host = fakeHost({ quit: () => undefined });
    const order: string[] = [];
    const log: string[] = [];
    const installed = installQuitHook({
      shell: detectShell(host),
      onClosing: () => order.push('closing'),
      flushSave: async () => {
        order.push('flush start');
        await settle();
        order.push('flush end');
        return flushSave();
      },
      log: (message) => log.push(message),
    });
    expect(installed).toBe(true);
    host.emit(SAVE_AND_QUIT_EVENT, null);
    await settle();
    await settle();
    order.push(...host.calls.map((c) => c.cmd));
    expect(order).toEqual(['closing', 'flush start', 'flush end', 'quit']);
    expect(log).toEqual(logged);
  });

  it('logs when the listener cannot be installed, and does nothing in a plain browser', () => {
    const log: string[] = [];
    const broken: Shell = {
      info: { version: '0.3.7', platform: 'linux' },
      invoke: async () => undefined,
      listen: () => {
        throw new Error('no event channel');
      },
    };
    expect(installQuitHook({ shell: broken, flushSave: async () => true, log: (m) => log.push(m) })).toBe(false);
    expect(log).toEqual(['[kelmarn] desktop quit hook unavailable']);
    expect(installQuitHook({ shell: null, flushSave: async () => true })).toBe(false);
  });
});

describe('saving on leaving the page', () => {
  it('asks for a save on pagehide, beforeunload and when the page becomes hidden', () => {
    const win = new EventTarget();
    const doc = Object.assign(new EventTarget(), { visibilityState: 'visible' as DocumentVisibilityState });
    let requests = 0;
    installLeaveSaves({ window: win, document: doc }, () => (requests += 1));
    win.dispatchEvent(new Event('pagehide'));
    win.dispatchEvent(new Event('beforeunload'));
    doc.dispatchEvent(new Event('visibilitychange'));
    expect(requests).toBe(2);
    doc.visibilityState = 'hidden';
    doc.dispatchEvent(new Event('visibilitychange'));
    expect(requests).toBe(3);
  });
});

import { describe, expect, it, vi } from 'vitest';
import { detectShell, isDesktopShell, onSaveAndQuit, shellCommands, type ShellHost } from './shell';
import { fakeHost } from './fake-shell';

describe('detecting the desktop program', () => {
  const noop = (): void => {};
  const handler = { postMessage: () => Promise.resolve(null) };
  const cases: [string, ShellHost | undefined, boolean][] = [
    ['marker and message handler', fakeHost(), true],
    ['no window at all', undefined, false],
    ['plain browser', { addEventListener: noop, removeEventListener: noop }, false],
    ['a WebKit browser with other handlers', { webkit: { messageHandlers: { other: handler } }, addEventListener: noop, removeEventListener: noop }, false],
    ['handler without the marker', { webkit: { messageHandlers: { kelmarn: handler } }, addEventListener: noop, removeEventListener: noop }, false],
    ['marker without the handler', { __kelmarnShell: { version: '0.3.7', platform: 'linux' }, addEventListener: noop, removeEventListener: noop }, false],
    ['marker of the wrong shape', fakeHost({}, { version: 37 }), false],
    ['handler that cannot post', { ...fakeHost(), webkit: { messageHandlers: { kelmarn: { postMessage: 'no' } } } }, false],
  ];
  it.each(cases)('%s', (_name, host, expected) => {
    expect(isDesktopShell(host)).toBe(expected);
  });

  it('reports the program version and platform', () => {
    expect(detectShell(fakeHost())?.info).toEqual({ version: '0.3.7', platform: 'linux' });
  });
});

describe('the seven commands', () => {
  it('send their arguments by name and return text or null', async () => {
    const files = new Map<string, string>();
    const host = fakeHost({
      save_read: () => files.get('save') ?? null,
      save_write: (args) => void files.set('save', args.snapshot as string),
      save_clear: () => void files.delete('save'),
      save_backup: () => void (files.has('save') && files.set('backup', files.get('save')!)),
      tutorial_read: () => files.get('tutorial') ?? null,
      tutorial_write: (args) => void files.set('tutorial', args.data as string),
      quit: () => null,
    });
    const commands = shellCommands(detectShell(host)!);
    expect(await commands.saveRead()).toBeNull();
    await commands.saveWrite('{"version":46,"name":"Æsa 🐺"}');
    expect(await commands.saveRead()).toBe('{"version":46,"name":"Æsa 🐺"}');
    await commands.saveBackup();
    await commands.saveClear();
    expect(await commands.saveRead()).toBeNull();
    await commands.tutorialWrite('{"step":1}');
    expect(await commands.tutorialRead()).toBe('{"step":1}');
    await commands.quit();
    expect(host.calls.map((c) => c.cmd)).toEqual([
      'save_read', 'save_write', 'save_read', 'save_backup', 'save_clear', 'save_read',
      'tutorial_write', 'tutorial_read', 'quit',
    ]);
    expect(host.calls[1]?.args).toEqual({ snapshot: '{"version":46,"name":"Æsa 🐺"}' });
    expect(host.calls[6]?.args).toEqual({ data: '{"step":1}' });
    expect(host.calls[0]?.args).toEqual({});
  });

  it('reject with the program\'s error text, also when posting throws at once', async () => {
    const host = fakeHost({
      save_write: () => {
        throw new Error('cannot create /data/save.json.tmp: No space left on device');
      },
    });
    const commands = shellCommands(detectShell(host)!);
    await expect(commands.saveWrite('{}')).rejects.toThrow('No space left on device');
    const throwing = { ...host, webkit: { messageHandlers: { kelmarn: { postMessage: () => { throw new TypeError('gone'); } } } } };
    await expect(shellCommands(detectShell(throwing)!).saveRead()).rejects.toThrow('gone');
  });

  it('treat a non-text read result as no file', async () => {
    const commands = shellCommands(detectShell(fakeHost({ save_read: () => 42, tutorial_read: () => ({}) }))!);
    expect(await commands.saveRead()).toBeNull();
    expect(await commands.tutorialRead()).toBeNull();
  });
});

describe('events from the program', () => {
  it('save-and-quit reaches the listener until it stops listening', () => {
    const host = fakeHost();
    const shell = detectShell(host)!;
    const heard = vi.fn();
    const stop = onSaveAndQuit(shell, heard);
    host.emit('kelmarn:save-and-quit', null);
    host.emit('kelmarn:other', null);
    stop();
    host.emit('kelmarn:save-and-quit', null);
    expect(heard).toHaveBeenCalledTimes(1);
  });
});

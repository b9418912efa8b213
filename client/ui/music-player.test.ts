import { describe, expect, it, vi } from 'vitest';
import { MUSIC_MUTED_KEY, MUSIC_VOLUME_KEY, createMusicPlayer, outputGain, readMusicSettings } from './music-player';

const storeWith = (values: Record<string, string>) => {
  const data = new Map(Object.entries(values));
  return { data, getItem: (key: string) => data.get(key) ?? null, setItem: (key: string, value: string) => void data.set(key, value) };
};

describe('music settings', () => {
  it.each([
    [{}, { volume: 0.6, muted: false }],
    [{ [MUSIC_VOLUME_KEY]: '0.25', [MUSIC_MUTED_KEY]: '1' }, { volume: 0.25, muted: true }],
    [{ [MUSIC_VOLUME_KEY]: '3' }, { volume: 1, muted: false }],
    [{ [MUSIC_VOLUME_KEY]: '-2' }, { volume: 0, muted: false }],
    [{ [MUSIC_VOLUME_KEY]: 'loud', [MUSIC_MUTED_KEY]: 'yes' }, { volume: 0.6, muted: false }],
    [{ [MUSIC_VOLUME_KEY]: '' }, { volume: 0.6, muted: false }],
  ])('%j', (stored, settings) => {
    expect(readMusicSettings(storeWith(stored))).toEqual(settings);
  });

  it('survives a storage that throws', () => {
    const broken = { getItem: () => { throw new Error('denied'); }, setItem: () => { throw new Error('denied'); } };
    expect(readMusicSettings(broken)).toEqual({ volume: 0.6, muted: false });
    const player = createMusicPlayer({ store: broken });
    expect(() => player.setVolume(0.3)).not.toThrow();
    expect(player.getVolume()).toBe(0.3);
  });

  it.each([
    [0.5, false, 0.25],
    [1, false, 1],
    [0.8, true, 0],
  ])('volume %d muted %s is heard at %d', (volume, muted, gain) => {
    expect(outputGain(volume, muted)).toBeCloseTo(gain);
  });

  it('stores volume and mute, clamping the volume', () => {
    const store = storeWith({});
    const player = createMusicPlayer({ store });
    player.setVolume(1.7);
    player.setMuted(true);
    expect([store.data.get(MUSIC_VOLUME_KEY), store.data.get(MUSIC_MUTED_KEY)]).toEqual(['1', '1']);
    player.setMuted(false);
    expect(store.data.get(MUSIC_MUTED_KEY)).toBe('0');
  });

  it('starts once, and a missing audio context is logged, never thrown', async () => {
    const log = vi.fn();
    const makeContext = vi.fn(() => { throw new Error('no audio'); });
    const player = createMusicPlayer({ makeContext, log });
    player.start();
    player.start();
    await Promise.resolve();
    expect(makeContext).toHaveBeenCalledTimes(1);
    expect(log).toHaveBeenCalledWith('[kelmarn] music unavailable', expect.any(Error));
  });
});

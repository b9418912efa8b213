// The music player: the theme on an endless loop through Web Audio, started once (by Play) and then kept
// playing, silently while muted. Volume and mute live in local storage; the heard gain is the volume
// squared so the slider feels even. Failures are logged as "[kelmarn] music unavailable" and never thrown.

export const MUSIC_VOLUME_KEY = 'kelmarn.musicVolume';
export const MUSIC_MUTED_KEY = 'kelmarn.musicMuted';
export const DEFAULT_VOLUME = 0.6;

export interface MusicPlayer {
  start(): void;
  setVolume(volume: number): void;
  getVolume(): number;
  setMuted(muted: boolean): void;
  isMuted(): boolean;
}

export interface MusicStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

/** The stored settings: a volume outside 0 … 1 is clamped, an unreadable one keeps the default. */
export function readMusicSettings(store: MusicStore | null): { volume: number; muted: boolean } {
  let volumeText: string | null = null;
  let mutedText: string | null = null;
  try {
    volumeText = store?.getItem(MUSIC_VOLUME_KEY) ?? null;
    mutedText = store?.getItem(MUSIC_MUTED_KEY) ?? null;
  } catch {
    // Storage refused: the defaults.
  }
  const parsed = volumeText === null || volumeText.trim() === '' ? Number.NaN : Number(volumeText);
  const volume = Number.isFinite(parsed) ? Math.min(1, Math.max(0, parsed)) : DEFAULT_VOLUME;
  return { volume, muted: mutedText === '1' };
}

/** The gain heard: 0 when muted, else the volume squared. */
export function outputGain(volume: number, muted: boolean): number {
  return muted ? 0 : volume * volume;
}

export interface MusicPlayerOptions {
  url?: string;
  store?: MusicStore | null;
  /** Makes the audio context; the page's by default. */
  makeContext?: () => AudioContext;
  fetchBytes?: (url: string) => Promise<ArrayBuffer>;
  log?: (message: string, error: unknown) => void;
}

export function createMusicPlayer(options: MusicPlayerOptions = {}): MusicPlayer {
  const url = options.url ?? 'audio/theme.wav';
  const store = options.store ?? null;
  const log = options.log ?? ((message: string, error: unknown) => console.warn(message, error));
  const settings = readMusicSettings(store);
  let volume = settings.volume;
  let muted = settings.muted;
  let started = false;
  let context: AudioContext | null = null;
  let gain: GainNode | null = null;
  const write = (key: string, value: string): void => {
    try {
      store?.setItem(key, value);
    } catch {
      // Ignored: the setting holds for this run.
    }
  };
  const follow = (): void => {
    if (!context || !gain) return;
    gain.gain.setTargetAtTime(outputGain(volume, muted), context.currentTime, 0.05);
  };
  const fetchBytes = options.fetchBytes ?? (async (from: string) => {
    const response = await fetch(from);
    if (!response.ok) throw new Error(`music fetch failed: ${response.status}`);
    return response.arrayBuffer();
  });

  const play = async (): Promise<void> => {
    try {
      context = (options.makeContext ?? (() => new AudioContext()))();
    } catch (error) {
      log('[kelmarn] music unavailable', error);
      return;
    }
    try {
      const audio = context;
      gain = audio.createGain();
      gain.gain.setValueAtTime(0, audio.currentTime);
      gain.gain.linearRampToValueAtTime(outputGain(volume, muted), audio.currentTime + 3);
      gain.connect(audio.destination);
      if (audio.state === 'suspended') await audio.resume();
      const buffer = await audio.decodeAudioData(await fetchBytes(url));
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.loop = true;
      source.connect(gain);
      source.start();
    } catch (error) {
      log('[kelmarn] music unavailable', error);
    }
  };

  return {
    start() {
      if (started) return;
      started = true;
      void play();
    },
    setVolume(v) {
      volume = Number.isFinite(v) ? Math.min(1, Math.max(0, v)) : volume;
      write(MUSIC_VOLUME_KEY, String(volume));
      follow();
    },
    getVolume: () => volume,
    setMuted(m) {
      muted = m;
      write(MUSIC_MUTED_KEY, m ? '1' : '0');
      follow();
    },
    isMuted: () => muted,
  };
}

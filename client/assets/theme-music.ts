// The game's theme, made at build time: thirteen bars of 4/4 at 120 bpm (26 s) in C major, written by a
// fixed score (chords, a bass line on the chord roots and a melody drawn from the chord and scale tones
// by a seeded generator), rendered as 16-bit mono PCM at 32000 Hz into a WAV file. Every note fades in
// from silence and out to silence inside the loop, and the last bar's dominant leads back into the
// opening tonic, so the loop joins without a click. The same score always gives the same bytes.

export const SAMPLE_RATE = 32000;
export const BPM = 120;
export const BARS = 13;
export const BEAT_SECONDS = 60 / BPM;
export const BAR_SECONDS = BEAT_SECONDS * 4;
export const LOOP_SECONDS = BAR_SECONDS * BARS;

/** Pitch classes of C major. */
export const SCALE = [0, 2, 4, 5, 7, 9, 11];

export interface ScoreNote {
  /** MIDI note number. */
  midi: number;
  /** Start and length in beats. */
  start: number;
  length: number;
  voice: 'melody' | 'bass' | 'chord';
  /** 0 … 1. */
  velocity: number;
}

/** The chords by bar, as scale degrees' root MIDI notes with their triads (I vi IV V …, ending on V). */
const PROGRESSION: ReadonlyArray<readonly [number, number, number]> = [
  [60, 64, 67], // C
  [57, 60, 64], // Am
  [53, 57, 60], // F
  [55, 59, 62], // G
  [60, 64, 67], // C
  [57, 60, 64], // Am
  [62, 65, 69], // Dm
  [55, 59, 62], // G
  [60, 64, 67], // C
  [53, 57, 60], // F
  [57, 60, 64], // Am
  [53, 57, 60], // F
  [55, 59, 62], // G, back to the opening C
];

function mulberry32(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** The theme's score: every note, in start order per voice. */
export function themeScore(): ScoreNote[] {
  const notes: ScoreNote[] = [];
  const random = mulberry32(0x6b656c6d);
  PROGRESSION.forEach((chord, bar) => {
    const at = bar * 4;
    // Chords: a soft pad over the whole bar.
    for (const midi of chord) notes.push({ midi, start: at, length: 4, voice: 'chord', velocity: 0.22 });
    // Bass: the root two octaves down on beats 1 and 3, the fifth on beat 4.
    const root = chord[0]! - 24;
    notes.push({ midi: root, start: at, length: 2, voice: 'bass', velocity: 0.55 });
    notes.push({ midi: root, start: at + 2, length: 1, voice: 'bass', velocity: 0.45 });
    notes.push({ midi: chord[2]! - 24, start: at + 3, length: 1, voice: 'bass', velocity: 0.45 });
    // Melody: an octave up, quarter and eighth notes from the chord, with a scale step now and then.
    let beat = 0;
    let previous = chord[1]! + 12;
    while (beat < 4) {
      const length = beat <= 2.5 && random() < 0.35 ? 0.5 : 1;
      let midi: number;
      if (random() < 0.7) {
        midi = chord[Math.floor(random() * 3)]! + 12;
      } else {
        // A step up or down along the scale from the last note.
        const step = random() < 0.5 ? -1 : 1;
        midi = stepOnScale(previous, step);
      }
      // The last bar ends on the leading tone's chord, resolving into the first bar's C.
      if (bar === BARS - 1 && beat + length >= 4) midi = 71;
      notes.push({ midi, start: at + beat, length, voice: 'melody', velocity: 0.5 });
      previous = midi;
      beat += length;
    }
  });
  return notes;
}

function stepOnScale(midi: number, step: number): number {
  let next = midi + step;
  while (!SCALE.includes(((next % 12) + 12) % 12)) next += step;
  return next;
}

const frequency = (midi: number): number => 440 * 2 ** ((midi - 69) / 12);

/** Attack and release in seconds per voice; both lie inside the note, so every note starts and ends silent. */
const ENVELOPES = { melody: [0.015, 0.12], bass: [0.01, 0.15], chord: [0.08, 0.3] } as const;

function voiceSample(voice: ScoreNote['voice'], phase: number): number {
  switch (voice) {
    case 'melody': return Math.sin(phase) + 0.3 * Math.sin(2 * phase) + 0.1 * Math.sin(3 * phase);
    case 'bass': return Math.sin(phase) + 0.25 * Math.sin(3 * phase) / 3 + 0.1 * Math.sin(2 * phase);
    case 'chord': return Math.sin(phase) + 0.15 * Math.sin(2 * phase);
  }
}

/** The theme as samples from −1 to 1, peaking at 0.89. */
export function renderTheme(score: readonly ScoreNote[] = themeScore()): Float32Array {
  const total = Math.round(LOOP_SECONDS * SAMPLE_RATE);
  const mix = new Float64Array(total);
  for (const note of score) {
    const start = Math.round(note.start * BEAT_SECONDS * SAMPLE_RATE);
    const length = Math.min(total - start, Math.round(note.length * BEAT_SECONDS * SAMPLE_RATE));
    const [attack, release] = ENVELOPES[note.voice];
    const attackSamples = attack * SAMPLE_RATE;
    const releaseSamples = release * SAMPLE_RATE;
    const step = (2 * Math.PI * frequency(note.midi)) / SAMPLE_RATE;
    for (let i = 0; i < length; i++) {
      const rise = Math.min(1, i / attackSamples);
      const fall = Math.min(1, (length - 1 - i) / releaseSamples);
      // A gentle decay over the note keeps plucked voices from droning.
      const decay = note.voice === 'chord' ? 1 : Math.exp(-i / (SAMPLE_RATE * 1.2));
      mix[start + i]! += note.velocity * rise * fall * decay * voiceSample(note.voice, step * i);
    }
  }
  let peak = 0;
  for (const value of mix) peak = Math.max(peak, Math.abs(value));
  const scale = peak > 0 ? 0.89 / peak : 0;
  const out = new Float32Array(total);
  for (let i = 0; i < total; i++) out[i] = mix[i]! * scale;
  return out;
}

/** A WAV file of 16-bit mono PCM. */
export function encodeWav(samples: Float32Array, sampleRate = SAMPLE_RATE): Uint8Array {
  const bytes = new Uint8Array(44 + samples.length * 2);
  const view = new DataView(bytes.buffer);
  const text = (at: number, value: string): void => {
    for (let i = 0; i < value.length; i++) bytes[at + i] = value.charCodeAt(i);
  };
  text(0, 'RIFF');
  view.setUint32(4, 36 + samples.length * 2, true);
  text(8, 'WAVE');
  text(12, 'fmt ');
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, 1, true);
  view.setUint32(24, sampleRate, true);
  view.setUint32(28, sampleRate * 2, true);
  view.setUint16(32, 2, true);
  view.setUint16(34, 16, true);
  text(36, 'data');
  view.setUint32(40, samples.length * 2, true);
  for (let i = 0; i < samples.length; i++) {
    const value = Math.max(-1, Math.min(1, samples[i]!));
    view.setInt16(44 + i * 2, Math.round(value * 32767), true);
  }
  return bytes;
}

export function buildThemeWav(): Uint8Array {
  return encodeWav(renderTheme());
}

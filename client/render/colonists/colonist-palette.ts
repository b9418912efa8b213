// Each colonist's colours: one entry per body part drawn from the palettes by the colonist's own
// mulberry32 stream, seeded from its id and the world seed alone, so a reloaded game keeps every look.
// This stream is the page's own, never the simulation's generator. The panel's portrait uses the same
// function.

import type { ColonistPart } from './colonist-look';

export const COLONIST_PALETTES: Readonly<Record<ColonistPart, readonly number[]>> = {
  hair: [0x6a4a2c, 0x2e241b, 0x4a3320, 0x8a4a26, 0xb08a4e, 0x8f8a82],
  skin: [0xd8ac7c, 0xf0d4b0, 0xc29467, 0xa9764a, 0x7a5232],
  tunic: [0xc9c4ae, 0x9aa274, 0x7d8ba1, 0xa66a5a, 0xbfa05e, 0x8d7f96],
  pants: [0x77603f, 0x5c4930, 0x7a7568, 0x9c8a66, 0x6b6250],
  wraps: [0xc9c4ae, 0xcfc3a4, 0xb0aa99],
  shoes: [0x6a5334, 0x4e3b26, 0x86684a],
  belt: [0x53402a, 0x3a2c1c],
};

/** The order parts draw their entry in. */
const DRAW_ORDER: readonly ColonistPart[] = ['hair', 'skin', 'tunic', 'pants', 'wraps', 'shoes', 'belt'];

/** The published mulberry32 generator over a 32-bit state. */
export function mulberry32(seed: number): () => number {
  let s = seed | 0;
  return () => {
    s = (s + 0x6d2b79f5) | 0;
    let t = Math.imul(s ^ (s >>> 15), 1 | s);
    t = ((t + Math.imul(t ^ (t >>> 7), 61 | t)) | 0) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** The colonist's own stream's seed: (id + 1) × 2654435769 in 32 bits, xor the world seed. */
export function colonistLookSeed(id: number, worldSeed: number): number {
  return (Math.imul((id + 1) | 0, 2654435769 | 0) ^ worldSeed) >>> 0;
}

/** The colonist's colour (0xRRGGBB) for every part. */
export function colonistPalette(id: number, worldSeed: number): Record<ColonistPart, number> {
  const random = mulberry32(colonistLookSeed(id, worldSeed));
  const out = {} as Record<ColonistPart, number>;
  for (const part of DRAW_ORDER) {
    const entries = COLONIST_PALETTES[part];
    out[part] = entries[Math.floor(random() * entries.length)]!;
  }
  return out;
}

import { beforeAll, describe, expect, it } from 'vitest';
import { loadEngineForNode } from '../../engine/node-loader';
import type { EngineModule } from '../../engine/types';
import { COLONIST_PALETTES, colonistLookSeed, colonistPalette, mulberry32 } from './colonist-palette';

let engine: EngineModule;
beforeAll(async () => {
  engine = await loadEngineForNode();
});

describe('a colonist\'s colours', () => {
  it('come from the published mulberry32, the same stream as the engine\'s generator for a seed', () => {
    for (const seed of [0, 1, 2654435769, 4294967295, 123456789]) {
      const ours = mulberry32(seed);
      const engines = engine.createSeededRandom(seed);
      const a = Array.from({ length: 5 }, () => ours());
      const b = Array.from({ length: 5 }, () => engines.next());
      engines.delete();
      expect(a).toEqual(b);
    }
  });

  it('seed from (id + 1) × 2654435769 in 32 bits, xor the world seed', () => {
    const cases: Array<[number, number, number]> = [
      [0, 0, 2654435769],
      [1, 0, 1013904242],
      [0, 2654435769, 0],
      [3, 12345, (((4 * 2654435769) % 4294967296) ^ 12345) >>> 0],
    ];
    for (const [id, seed, expected] of cases) expect(colonistLookSeed(id, seed)).toBe(expected);
  });

  it('depend only on the id and the world seed, and vary between colonists', () => {
    const seen = new Set<string>();
    for (const seed of [1, 20261216]) {
      for (let id = 0; id < 12; id++) {
        const palette = colonistPalette(id, seed);
        expect(colonistPalette(id, seed)).toEqual(palette);
        for (const [part, colour] of Object.entries(palette)) {
          expect(COLONIST_PALETTES[part as keyof typeof COLONIST_PALETTES]).toContain(colour);
        }
        seen.add(JSON.stringify(palette));
      }
    }
    // Twenty-four colonists, nearly all different (7 parts, thousands of combinations).
    expect(seen.size).toBeGreaterThan(20);
    expect(colonistPalette(0, 1)).not.toEqual(colonistPalette(0, 2));
  });
});

// The banner image: the size and colour type the flag's texture expects, a picture rather than a flat
// colour, and the same bytes on every run.

import { createHash } from 'node:crypto';
import { PNG } from 'pngjs';
import { describe, expect, it } from 'vitest';
import { BANNER_HEIGHT, BANNER_WIDTH, buildLionBanner } from './lion-banner';

describe('the lion banner', () => {
  it('is a 1536 × 1024 RGB picture, not one flat colour, the same bytes every run', () => {
    const bytes = buildLionBanner();
    // Colour type 2 (RGB, no alpha) in the header.
    expect(bytes[25]).toBe(2);
    const png = PNG.sync.read(bytes);
    expect([png.width, png.height]).toEqual([BANNER_WIDTH, BANNER_HEIGHT]);
    expect([BANNER_WIDTH, BANNER_HEIGHT]).toEqual([1536, 1024]);
    const colours = new Set<number>();
    for (let i = 0; i < png.data.length; i += 4 * 97) colours.add((png.data[i]! << 16) | (png.data[i + 1]! << 8) | png.data[i + 2]!);
    expect(colours.size).toBeGreaterThan(20);
    // Border gold at the corner, red field inside, gold lion near the middle.
    const at = (x: number, y: number): number[] => [...png.data.subarray((y * png.width + x) * 4, (y * png.width + x) * 4 + 3)];
    expect(at(30, 30)[0]).toBeGreaterThan(180);
    expect(at(200, 900)[0]).toBeGreaterThan(at(200, 900)[1]! * 2);
    expect(at(800, 560)[1]).toBeGreaterThan(150);
    const hash = (b: Buffer): string => createHash('sha256').update(b).digest('hex');
    expect(hash(buildLionBanner())).toBe(hash(bytes));
  }, 30000);
});

// The gravel path's cellular texture: 512 × 512 pixels of 24 × 24 cells, each with a jittered point and
// a tone; cell borders are darker. It repeats every 4 tiles (texture coordinates are scene x and z), and
// the material colour is 1 ÷ its mean so the texture does not darken the path overall.

import { tileHash } from './structure-tone';

export const GRAVEL_TEXTURE_SIZE = 512;
export const GRAVEL_CELLS = 24;

export interface GravelTexture {
  /** Grey values 0..1, row by row. */
  values: Float32Array;
  mean: number;
}

export function gravelTexture(seed: number, size = GRAVEL_TEXTURE_SIZE, cells = GRAVEL_CELLS): GravelTexture {
  const px = new Float64Array(cells * cells);
  const pz = new Float64Array(cells * cells);
  const tone = new Float64Array(cells * cells);
  for (let j = 0; j < cells; j++) {
    for (let i = 0; i < cells; i++) {
      const k = j * cells + i;
      px[k] = i + 0.5 + (tileHash(seed, i, j, 301) - 0.5) * 0.85;
      pz[k] = j + 0.5 + (tileHash(seed, i, j, 307) - 0.5) * 0.85;
      tone[k] = 0.68 + 0.34 * tileHash(seed, i, j, 311);
    }
  }
  const values = new Float32Array(size * size);
  let sum = 0;
  for (let y = 0; y < size; y++) {
    const v = ((y + 0.5) / size) * cells;
    const cj = Math.floor(v);
    for (let x = 0; x < size; x++) {
      const u = ((x + 0.5) / size) * cells;
      const ci = Math.floor(u);
      let d1 = Infinity, d2 = Infinity, nearest = 0;
      for (let dj = -1; dj <= 1; dj++) {
        for (let di = -1; di <= 1; di++) {
          // Wrapping, so the texture tiles seamlessly.
          const ii = ci + di, jj = cj + dj;
          const k = (((jj % cells) + cells) % cells) * cells + (((ii % cells) + cells) % cells);
          const ox = px[k]! + (ii - (((ii % cells) + cells) % cells));
          const oz = pz[k]! + (jj - (((jj % cells) + cells) % cells));
          const d = Math.hypot(u - ox, v - oz);
          if (d < d1) {
            d2 = d1;
            d1 = d;
            nearest = k;
          } else if (d < d2) {
            d2 = d;
          }
        }
      }
      const t = Math.min(1, (d2 - d1) / 0.14);
      const value = tone[nearest]! * (0.5 + 0.5 * t * t * (3 - 2 * t));
      values[y * size + x] = value;
      sum += value;
    }
  }
  return { values, mean: sum / (size * size) };
}

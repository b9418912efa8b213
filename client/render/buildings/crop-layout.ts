// How a farm plot's grain stands, as pure numbers: seven clumps on a shuffled 3 × 3 grid over 0.8 × 0.8
// of the plot, ranked by x (largest first) so a harvest cuts them in a steady sweep; their height by the
// growth stage, their heads by the growth beyond 0.8, their colours ripening toward gold.

import { tileHash } from './structure-tone';

export const CROP_COLOURS = { soil: 0x5b4329, crop: 0x6f9c52, ripe: 0xd9b13b, grain: 0xc98428, withered: 0x7c6543 } as const;
export const CLUMPS = 7;
export const SOIL_HEIGHT = 0.05;

export interface Clump {
  /** Position in the plot's unit square (−0.5..0.5), before the plot's scale. */
  x: number;
  z: number;
  rest: number;
  yaw: number;
  size: number;
  /** 0 for the clump with the largest x. */
  rank: number;
}

/** The seven clumps of the plot anchored at (x, y), from the world seed. */
export function cropClumps(seed: number, px: number, py: number): Clump[] {
  const cells = [0, 1, 2, 3, 4, 5, 6, 7, 8];
  // A seeded shuffle of the nine cells; the first seven are used.
  for (let i = cells.length - 1; i > 0; i--) {
    const j = Math.floor(tileHash(seed, px, py, 500 + i) * (i + 1));
    [cells[i], cells[j]] = [cells[j]!, cells[i]!];
  }
  const cell = 0.8 / 3;
  const clumps = cells.slice(0, CLUMPS).map((c, k) => {
    const jitter = Math.max(0, cell - 0.2);
    const cx = -0.4 + ((c % 3) + 0.5) * cell + (tileHash(seed, px, py, 520 + k) - 0.5) * jitter;
    const cz = -0.4 + (Math.floor(c / 3) + 0.5) * cell + (tileHash(seed, px, py, 540 + k) - 0.5) * jitter;
    return {
      x: cx,
      z: cz,
      rest: 0.55 + 0.45 * tileHash(seed, px, py, 560 + k),
      yaw: tileHash(seed, px, py, 580 + k) * Math.PI * 2,
      size: 0.8 + 0.4 * tileHash(seed, px, py, 600 + k),
      rank: 0,
    };
  });
  [...clumps].sort((a, b) => b.x - a.x).forEach((c, i) => (c.rank = i));
  return clumps;
}

export interface PlotState {
  state: string;
  stage: number;
  growth: number;
  /** −1 when no harvest is under way. */
  pendingHarvest: number;
  harvestTotal: number;
}

export interface ClumpLook {
  visible: boolean;
  /** Blade scale (x, y, z) and head height factor (0 hides the head). */
  blade: [number, number, number];
  head: number;
  /** Colour mixes: 0 crop … 1 ripe/grain; withered overrides. */
  ripeness: number;
  withered: boolean;
  cut: boolean;
}

const clamp01 = (v: number): number => Math.max(0, Math.min(1, v));

/** How many clumps a harvest in progress has cut: round((1 − pending ÷ total) × 7). */
export function clumpsCut(plot: Pick<PlotState, 'state' | 'pendingHarvest' | 'harvestTotal'>): number {
  if (plot.state !== 'mature' || plot.pendingHarvest < 0 || plot.harvestTotal <= 0) return 0;
  return Math.round((1 - plot.pendingHarvest / plot.harvestTotal) * CLUMPS);
}

/** Each clump's look for the plot's state; read growth every frame so the heads swell smoothly. */
export function clumpLooks(plot: PlotState, clumps: readonly Clump[]): ClumpLook[] {
  const growing = plot.state === 'growing' || plot.state === 'mature' || plot.state === 'withered';
  const mature = plot.state === 'mature';
  const heightScale = mature ? 1 : (plot.stage + 1) / 4;
  const a = mature ? 1 : clamp01((plot.growth - 0.8) / 0.2);
  const cut = clumpsCut(plot);
  return clumps.map((c) => {
    if (!growing) return { visible: false, blade: [0, 0, 0], head: 0, ripeness: 0, withered: false, cut: false };
    if (c.rank < cut) {
      return { visible: true, blade: [0.38 * c.size, 0.18 * 0.42, 0.38 * c.size], head: 0, ripeness: a, withered: false, cut: true };
    }
    return {
      visible: true,
      blade: [0.38 * c.size, c.rest * 0.42 * heightScale, 0.38 * c.size],
      head: a > 0 ? a * heightScale : 0,
      ripeness: a,
      withered: plot.state === 'withered',
      cut: false,
    };
  });
}

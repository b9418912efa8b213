// The grain of a plot as a table: seven clumps ranked by x, height by stage, heads by growth past 0.8,
// and a harvest in progress cutting clumps in rank order.

import { describe, expect, it } from 'vitest';
import { CLUMPS, clumpLooks, clumpsCut, cropClumps } from './crop-layout';
import { createFarmRenderer } from './farm-renderer';

const plot = (over: Partial<{ state: string; stage: number; growth: number; pendingHarvest: number; harvestTotal: number }>) => ({
  state: 'growing', stage: 0, growth: 0, pendingHarvest: -1, harvestTotal: 0, ...over,
});

describe('crops', () => {
  it('seven clumps inside the 0.8 square, ranked by x from the largest, the same for the same plot', () => {
    const clumps = cropClumps(99, 12, 40);
    expect(clumps).toHaveLength(CLUMPS);
    for (const c of clumps) {
      expect(Math.abs(c.x)).toBeLessThanOrEqual(0.4);
      expect(Math.abs(c.z)).toBeLessThanOrEqual(0.4);
      expect(c.rest).toBeGreaterThanOrEqual(0.55);
      expect(c.size).toBeGreaterThanOrEqual(0.8);
      expect(c.size).toBeLessThanOrEqual(1.2);
    }
    const byRank = [...clumps].sort((a, b) => a.rank - b.rank);
    for (let i = 1; i < byRank.length; i++) expect(byRank[i]!.x).toBeLessThanOrEqual(byRank[i - 1]!.x);
    expect(cropClumps(99, 12, 40)).toEqual(clumps);
    expect(cropClumps(99, 15, 40)).not.toEqual(clumps);
  });

  it('a mature plot whose harvest is half done has 4 of 7 clumps cut, the first four by rank', () => {
    const clumps = cropClumps(1, 3, 3);
    const half = plot({ state: 'mature', stage: 3, growth: 1, pendingHarvest: 5, harvestTotal: 10 });
    expect(clumpsCut(half)).toBe(4);
    const looks = clumpLooks(half, clumps);
    clumps.forEach((c, i) => {
      expect(looks[i]!.cut).toBe(c.rank < 4);
      if (looks[i]!.cut) {
        expect(looks[i]!.blade[1]).toBeCloseTo(0.18 * 0.42, 12);
        expect(looks[i]!.head).toBe(0);
      }
    });
    expect(clumpsCut(plot({ state: 'mature', pendingHarvest: -1, harvestTotal: 10 }))).toBe(0);
    expect(clumpsCut(plot({ state: 'mature', pendingHarvest: 0, harvestTotal: 10 }))).toBe(7);
  });

  it('grows by stage, heads from growth 0.8, nothing on planned or tilled plots, withered keeps its shape', () => {
    const clumps = cropClumps(1, 3, 3);
    const c = clumps[0]!;
    const at = (over: Parameters<typeof plot>[0]) => clumpLooks(plot(over), clumps)[0]!;
    expect(at({ stage: 1, growth: 0.5 }).blade[1]).toBeCloseTo(c.rest * 0.42 * 0.5, 12);
    expect(at({ stage: 1, growth: 0.5 }).head).toBe(0);
    expect(at({ stage: 2, growth: 0.9 }).ripeness).toBeCloseTo(0.5, 12);
    expect(at({ stage: 2, growth: 0.9 }).head).toBeCloseTo(0.5 * 0.75, 12);
    expect(at({ state: 'mature', stage: 3 }).blade[1]).toBeCloseTo(c.rest * 0.42, 12);
    expect(at({ state: 'planned' }).visible).toBe(false);
    expect(at({ state: 'tilled' }).visible).toBe(false);
    const withered = at({ state: 'withered', stage: 2, growth: 0.95 });
    expect(withered.withered).toBe(true);
    expect(withered.blade[1]).toBeCloseTo(c.rest * 0.42 * 0.75, 12);
  });
});

describe('a worked plot standing alone', () => {
  const fields = { x: 0, y: 1, state: 2, stage: 3, growth: 4, pendingHarvest: 5, harvestTotal: 6 };
  const states = ['planned', 'tilled', 'growing', 'mature', 'withered'];
  /** Two mature plots side by side and a tilled one. */
  const rows = (): Float64Array => Float64Array.from([
    10, 10, 3, 3, 1, -1, 0,
    14, 10, 3, 3, 1, -1, 0,
    18, 10, 1, 0, 0, -1, 0,
  ]);
  const setUp = () => {
    const values = rows();
    const farms = createFarmRenderer(
      { span: 4, plotStates: states, plots: () => ({ values, count: values.length / 7, stride: 7, fields: fields as never }) },
      { seed: 5, width: 64, height: 64, heightAt: () => 7 },
    );
    farms.update();
    return farms;
  };

  it('moves the plot\'s clumps out of the shared meshes while asked for, and back after', () => {
    const farms = setUp();
    expect(farms.readout()).toMatchObject({ clumps: 14, shared: 14, promoted: 0 });
    // A tile inside the second plot: its seven clumps leave the shared meshes at once.
    const crop = farms.cropObjectAt(16, 12)!;
    expect(crop).not.toBeNull();
    const alone = crop.children as unknown as Array<{ count: number }>;
    expect(alone.map((m) => m.count)).toEqual([7, 7]);
    expect(farms.readout()).toMatchObject({ clumps: 14, shared: 7, promoted: 1 });
    // Asked again every frame, the same group stays.
    farms.update();
    expect(farms.cropObjectAt(17, 13)).toBe(crop);
    farms.update();
    expect(farms.readout()).toMatchObject({ clumps: 14, shared: 7, promoted: 1 });
    // Nobody asked since the last update: the clumps go back and the group leaves the scene.
    farms.update();
    expect(farms.readout()).toMatchObject({ clumps: 14, shared: 14, promoted: 0 });
    expect(crop.parent).toBeNull();
    farms.dispose();
  });

  it('a tilled plot or bare ground has no crop to shake', () => {
    const farms = setUp();
    expect(farms.cropObjectAt(19, 11)).toBeNull();
    expect(farms.cropObjectAt(30, 30)).toBeNull();
    expect(farms.readout().promoted).toBe(0);
    farms.dispose();
  });
});

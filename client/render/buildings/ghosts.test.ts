// Where blueprint ghosts go, as a table: one model per kind, doors open at 0.32 rad, gates at 0.47π, and
// a road plan of many tiles is one model's instances, never a mesh each.

import { describe, expect, it } from 'vitest';
import type { BlueprintRecord } from '../../engine/building';
import { ghostPlacements } from './ghost-renderer';

const world = { width: 64, height: 64, heightAt: () => 7 };
const blueprint = (over: Partial<BlueprintRecord>): BlueprintRecord => ({
  kind: 'wall', x: 10, y: 10, orientation: null, swing: null, facing: null, face: null, floorMaterial: null,
  group: null, jobId: null, cells: new Int32Array(0), materials: [], ...over,
});

describe('blueprint ghosts', () => {
  it('walls stand on the tile, floors lift by 0.01, doors open at 0.32 rad and gates at 0.47π', () => {
    const top = 8 * 0.25;
    const cells = (n: number): Int32Array => Int32Array.from(Array.from({ length: n }, (_, i) => [20, 30 + i]).flat());
    const placed = ghostPlacements([
      blueprint({ kind: 'wall' }),
      blueprint({ kind: 'floor', floorMaterial: 'gravel' }),
      blueprint({ kind: 'door', orientation: 'ns', swing: 'negative', cells: cells(4) }),
      blueprint({ kind: 'gate', orientation: 'ns', swing: 'positive', cells: cells(6) }),
      blueprint({ kind: 'torch' }),
    ], world);
    expect(placed.map((p) => p.model)).toEqual(['wall', 'floor', 'doorFrame', 'doorLeaf', 'gatePosts', 'gateLeaf', 'gateLeaf']);
    expect(placed[0]!.y).toBe(top);
    expect(placed[1]!.y).toBeCloseTo(top + 0.01, 12);
    const leaf = placed[3]!;
    expect(leaf.hinge!.angle).toBe(-0.32);
    expect(leaf.turn).toBe(Math.PI / 2);
    // The door's frame at the midpoint of its first and last cell.
    expect(placed[2]!.z).toBeCloseTo(-8 + (31.5 + 0.5) * 0.25, 12);
    expect(placed[5]!.hinge!.angle).toBeCloseTo(0.47 * Math.PI, 12);
    expect(placed[6]!.hinge!.angle).toBeCloseTo(Math.PI - 0.47 * Math.PI, 12);
  });

  it('a road plan of 2000 tiles is 2000 instances of one model', () => {
    const road = Array.from({ length: 2000 }, (_, i) => blueprint({ kind: 'floor', x: i % 50, y: Math.floor(i / 50) }));
    const placed = ghostPlacements(road, world);
    expect(new Set(placed.map((p) => p.model))).toEqual(new Set(['floor']));
    expect(placed).toHaveLength(2000);
  });
});

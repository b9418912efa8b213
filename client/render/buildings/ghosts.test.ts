// Where blueprint ghosts go, as a table: one model per kind, doors open at 0.32 rad, gates at 0.47π, and
// a road plan of many tiles is one model's instances, never a mesh each.

import { describe, expect, it } from 'vitest';
import type { BlueprintRecord } from '../../engine/building';
import { createGhostRenderer, createStockpilePreview, crateGhostPlacement, ghostPlacements } from './ghost-renderer';
import { ghostMaterial } from './ghost-material';
import { cratePlacement } from './storage-layout';
import { fireModelBlocks } from '../effects/fire-renderer';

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
      blueprint({ kind: 'roof' }),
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

describe('fire, torch, furniture and stockpile ghosts', () => {
  const top = 8 * 0.25;
  const sceneX = (x: number): number => -8 + (x + 0.5) * 0.25;
  const pairs = (tiles: Array<[number, number]>): Int32Array => Int32Array.from(tiles.flat());

  it.each([
    { name: 'a campfire at its tile', bp: { kind: 'campfire' as const }, model: 'campfire', x: sceneX(10), z: sceneX(10), turn: 0 },
    {
      // Six cells, the row against the wall (y 9) and the row in front: their mean is half a tile toward the wall.
      name: 'a fireplace at its cells\' mean, turned to its wall',
      bp: { kind: 'fireplace' as const, facing: 'e' as const, cells: pairs([[11, 9], [11, 10], [11, 11], [10, 9], [10, 10], [10, 11]]) },
      model: 'fireplace', x: sceneX(10.5), z: sceneX(10), turn: -Math.PI / 2,
    },
    { name: 'a bench facing south', bp: { kind: 'bench' as const, facing: 's' as const }, model: 'bench', x: sceneX(10), z: sceneX(10), turn: Math.PI },
    { name: 'a forge facing west', bp: { kind: 'forge' as const, facing: 'w' as const }, model: 'forge', x: sceneX(10), z: sceneX(10), turn: Math.PI / 2 },
    {
      name: 'a rack on its middle cell',
      bp: { kind: 'rack' as const, facing: 'e' as const, cells: pairs([[10, 10], [11, 10], [12, 10]]) },
      model: 'rack', x: sceneX(11), z: sceneX(10), turn: -Math.PI / 2,
    },
    { name: 'a torch on the wall\'s east face', bp: { kind: 'torch' as const, face: 'e' as const }, model: 'torch', x: sceneX(10) + 0.115, z: sceneX(10), turn: Math.PI / 2, y: top + 0.625 },
  ])('$name', ({ bp, model, x, z, turn, ...rest }) => {
    const [p] = ghostPlacements([blueprint(bp)], world);
    expect(p).toMatchObject({ model });
    expect(p!.x).toBeCloseTo(x, 12);
    expect(p!.z).toBeCloseTo(z, 12);
    expect(p!.turn).toBeCloseTo(turn, 12);
    expect(p!.y).toBeCloseTo('y' in rest ? (rest as { y: number }).y : top, 12);
  });

  it('a fireplace planned under a roof shows the tall chimney, and turns so when the roof is finished', () => {
    const chimneyTop = (roofed: boolean): number => {
      const blocks = fireModelBlocks('fireplace', roofed);
      return Math.max(...blocks.map((b) => b.at[1] + b.size[1] / 2));
    };
    expect(chimneyTop(false)).toBeCloseTo(1.625 + 0.06, 12);
    expect(chimneyTop(true)).toBeCloseTo(2.5 + 0.06, 12);
    const roofs = new Set<string>();
    const roofedWorld = { ...world, isRoofed: (x: number, y: number) => roofs.has(`${x},${y}`) };
    const list = [blueprint({ kind: 'fireplace', facing: 'n', cells: pairs([[10, 10], [11, 10], [10, 11], [11, 11]]) })];
    expect(ghostPlacements(list, roofedWorld)[0]!.model).toBe('fireplace');
    const ghosts = createGhostRenderer(() => list, roofedWorld);
    ghosts.update();
    expect(ghosts.readout().models).toMatchObject({ fireplace: 1, fireplaceRoofed: 0 });
    // The same list, a roof now over one of its cells.
    roofs.add('11,11');
    ghosts.update();
    expect(ghosts.readout().models).toMatchObject({ fireplace: 0, fireplaceRoofed: 1 });
    ghosts.dispose();
  });

  it('things that stand, stand on a floor', () => {
    const floored = { ...world, hasFloor: (x: number) => x === 10 };
    expect(ghostPlacements([blueprint({ kind: 'bench', facing: 'n' })], floored)[0]!.y).toBeCloseTo(top + 0.055, 12);
    // A wall blueprint is a wall, standing on the ground whatever is there.
    expect(ghostPlacements([blueprint({ kind: 'wall' })], floored)[0]!.y).toBe(top);
  });

  it('the crate goes over the tiles\' bounds, on the lowest floor, placed from the minimum corner', () => {
    const land = { seed: 77, width: 64, height: 64, heightAt: (x: number) => (x === 21 ? 9 : 7), hasFloor: (x: number, y: number) => x === 20 && y === 30 };
    const tiles = [{ x: 21, y: 31 }, { x: 20, y: 30 }, { x: 21, y: 30 }, { x: 20, y: 31 }];
    const p = crateGhostPlacement(tiles, land)!;
    const seeded = cratePlacement(77, 20, 30, false);
    // Bounds 20..21 × 30..31: the centre at 20.5, 30.5 plus the seeded offset.
    expect(p.x).toBeCloseTo(-8 + (21 + seeded.offsetX) * 0.25, 12);
    expect(p.z).toBeCloseTo(-8 + (31 + seeded.offsetY) * 0.25, 12);
    // Lowest of the tops: the floored tile at height 7 (2 + 0.055) below the bare one at 7 and those at 9.
    expect(p.y).toBeCloseTo(2, 12);
    expect(p.turn).toBe(seeded.yaw);
    expect(p.scale![0]).toBeCloseTo(0.34 * seeded.scale, 12);
    expect(p.scale![1]).toBeCloseTo(0.85 * 0.34 * seeded.scale, 12);
    expect(crateGhostPlacement([], land)).toBeNull();
  });

  it('the preview is the ghost colour when it can be placed, the refusal colour when not', () => {
    const preview = createStockpilePreview(world, 0xcc4b3a);
    const mesh = preview.group.children[0] as unknown as { material: { color: { getHex(): number } }; visible: boolean };
    preview.show([{ x: 5, y: 5 }], true);
    expect(mesh.material).toBe(ghostMaterial());
    expect(preview.readout()).toMatchObject({ visible: true, valid: true });
    preview.show([{ x: 5, y: 5 }, { x: 6, y: 6 }], false);
    expect(mesh.material).not.toBe(ghostMaterial());
    expect(mesh.material.color.getHex()).toBe(0xcc4b3a);
    preview.hide();
    expect(mesh.visible).toBe(false);
    preview.dispose();
  });

  it('stockpile crates are laid again only when the stockpiles\' anchors or cell counts change', () => {
    const crate = (x: number, n: number): BlueprintRecord =>
      blueprint({ kind: 'stockpile', x, y: 5, cells: pairs(Array.from({ length: n }, (_, i) => [x + (i % 2), 5 + Math.floor(i / 2)] as [number, number])) });
    let list: BlueprintRecord[] = [crate(2, 4), crate(8, 4), blueprint({ kind: 'campfire', x: 30 })];
    const ghosts = createGhostRenderer(() => list, world);
    ghosts.update();
    expect(ghosts.readout()).toMatchObject({ crateLayouts: 1, models: { crate: 2, campfire: 1 } });
    // A new list with the same stockpiles (a wall was planned): the crates stay as they were.
    list = [...list, blueprint({ kind: 'wall', x: 40 })];
    ghosts.update();
    expect(ghosts.readout()).toMatchObject({ crateLayouts: 1, models: { crate: 2, wall: 1 } });
    list = [crate(2, 4), crate(8, 2)];
    ghosts.update();
    expect(ghosts.readout()).toMatchObject({ crateLayouts: 2, models: { crate: 2, wall: 0, campfire: 0 } });
    list = [crate(2, 4)];
    ghosts.update();
    expect(ghosts.readout()).toMatchObject({ crateLayouts: 3, ghosts: 1, drawCalls: 1 });
    ghosts.dispose();
  });
});

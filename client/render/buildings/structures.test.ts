// Geometry tables of the structure models, read from the face records the builders lay (no WebGL).

import { describe, expect, it } from 'vitest';
import { easeSwing, DOOR_OPEN_ANGLE, DOOR_SNAP, GATE_OPEN_ANGLE, GATE_SNAP } from './door-models';
import { buildBoardGroup, buildGravelGroup, cornerCuts, gravelCorners, plankDirection, rowOf, type FloorContext, type FloorRecords, type GravelRecords } from './floor-geometry';
import { gravelTexture } from './gravel-texture';
import { stakeLayout } from './palisade-geometry';
import type { FloorName, StructureName, StructureSource } from './structure-source';
import { groupTiles, structureGroups } from './structure-groups';
import { COURSE_TONES, TIMBER_RUN, WALL_BASE_BAND, WALL_COURSE, WALL_RUN, runTone } from './structure-tone';
import { buildWallGroup, courseTone, wallTileLayout, type WallFaceRecord } from './wall-geometry';
import { InstancedMesh, Mesh } from 'three';
import { createStructureRenderer } from './structure-renderer';

const SEED = 12345;

/** A small flat world from a picture: W wall, P palisade, t/g/s floors, . nothing. */
function world(rows: string[], heights: Record<string, number> = {}): StructureSource {
  const height = rows.length, width = rows[0]!.length;
  const at = (x: number, y: number): string => rows[y]?.[x] ?? '.';
  const inBounds = (x: number, y: number): boolean => x >= 0 && y >= 0 && x < width && y < height;
  const floors: Record<string, FloorName> = { t: 'timber', g: 'gravel', s: 'flagstone' };
  return {
    width,
    height,
    seed: SEED,
    inBounds,
    heightAt: (x, y) => (inBounds(x, y) ? heights[`${x},${y}`] ?? 8 : 0),
    structureAt: (x, y): StructureName | null => {
      const c = at(x, y);
      return c === 'W' ? 'wall' : c === 'P' ? 'palisade' : floors[c] ? 'floor' : null;
    },
    floorAt: (x, y) => floors[at(x, y)] ?? null,
    roofedAt: () => false,
    version: () => 1,
    doors: () => [],
    gates: () => [],
    openings: () => [],
  };
}

function wallFaces(source: StructureSource): WallFaceRecord[] {
  const faces: WallFaceRecord[] = [];
  for (const wall of structureGroups(source).filter((g) => g.kind === 'wall')) buildWallGroup(wall.tiles, { seed: SEED, originX: 0, originZ: 0, heightAt: source.heightAt, inGroup: (x, y) => source.structureAt(x, y) === 'wall' }, faces);
  return faces;
}

function floorCtx(source: StructureSource): FloorContext {
  return { seed: SEED, originX: 0, originZ: 0, heightAt: source.heightAt, floorAt: source.floorAt };
}

describe('walls', () => {
  it('a lone wall is a post: panelled on all four sides, no inset, no courses', () => {
    const layout = wallTileLayout({ n: false, e: false, s: false, w: false });
    expect(layout.post).toBe(true);
    expect(layout.inset).toEqual({ n: 0, e: 0, s: 0, w: 0 });
    const faces = wallFaces(world(['...', '.W.', '...']));
    expect(faces.filter((f) => f.kind === 'panel').map((f) => f.side).sort()).toEqual(['e', 'e', 'e', 'n', 'n', 'n', 's', 's', 's', 'w', 'w', 'w']);
    expect(faces.filter((f) => f.kind === 'course' || f.kind === 'ledge')).toEqual([]);
  });

  it('posts at ends, corners and junctions; a plain tile only in a straight run', () => {
    const cases: Array<[Record<'n' | 'e' | 's' | 'w', boolean>, boolean]> = [
      [{ n: false, e: true, s: false, w: true }, false],
      [{ n: true, e: false, s: true, w: false }, false],
      [{ n: false, e: true, s: false, w: false }, true],
      [{ n: true, e: true, s: false, w: false }, true],
      [{ n: true, e: true, s: false, w: true }, true],
      [{ n: true, e: true, s: true, w: true }, true],
    ];
    for (const [n, post] of cases) expect(wallTileLayout(n).post).toBe(post);
  });

  it('a three-tile run: end posts, an inset middle whose courses line up with another run in the same row', () => {
    const source = world(['.....', '.WWW.', '.....', '.....', '.WWW.']);
    const faces = wallFaces(source);
    const middle = faces.filter((f) => f.x === 2 && f.y === 1);
    const courses = middle.filter((f) => f.kind === 'course');
    // Courses on the two open sides only, counted from base + 0.175 in steps of 0.155, the last cut at the top band.
    expect(new Set(courses.map((f) => f.side))).toEqual(new Set(['n', 's']));
    const north = courses.filter((f) => f.side === 'n');
    expect(north).toHaveLength(6);
    north.forEach((f, i) => {
      expect(f.y0).toBeCloseTo(WALL_BASE_BAND + i * WALL_COURSE, 9);
      expect(f.tone).toBeCloseTo(COURSE_TONES[i]! * runTone(SEED, i, 2, WALL_RUN).tone, 12);
    });
    expect(north[5]!.y1).toBeCloseTo(1.25 - 0.15, 9);
    expect(middle.filter((f) => f.kind === 'ledge').length).toBe(2);
    // The ends are posts; each shows slivers where it meets the middle's inset face.
    for (const x of [1, 3]) {
      expect(faces.some((f) => f.x === x && f.kind === 'panel')).toBe(true);
      expect(faces.filter((f) => f.x === x && f.y === 1 && f.kind === 'sliver')).toHaveLength(2);
    }
    // The other run in the same row of tiles (x) lays the same course tones.
    const other = faces.filter((f) => f.x === 2 && f.y === 4 && f.kind === 'course' && f.side === 'n');
    expect(other.map((f) => f.tone)).toEqual(north.map((f) => f.tone));
    expect(courseTone(SEED, 0, 2)).toBe(north[0]!.tone);
  });

  it('runs are 2 to 4 tiles long, alternately lighter and darker', () => {
    for (let row = 0; row < 8; row++) {
      let length = 0;
      const lengths: number[] = [];
      let last = 0;
      for (let x = 0; x < 60; x++) {
        const t = runTone(SEED, row, x, WALL_RUN);
        if (t.starts && x > 0) {
          lengths.push(length);
          length = 0;
          expect(Math.sign(t.tone - 1)).toBe(-Math.sign(last - 1));
        }
        last = t.tone;
        length++;
        expect(Math.abs(t.tone - 1)).toBeLessThanOrEqual(WALL_RUN.amplitude + 1e-12);
      }
      const inner = lengths.slice(1);
      expect(new Set(inner).size).toBe(1);
      expect(inner[0]).toBeGreaterThanOrEqual(2);
      expect(inner[0]).toBeLessThanOrEqual(4);
    }
  });
});

describe('floors', () => {
  it('timber wider than deep runs its planks along x: wide seams between rows, narrow ones only at run starts', () => {
    const rows = ['..........', '.tttttttt.', '.tttttttt.', '.tttttttt.', '..........'];
    const source = world(rows);
    const group = structureGroups(source).find((g) => g.kind === 'floor')!;
    expect(group.dir).toBe('x');
    const records: FloorRecords = { seams: [], kerbs: [] };
    buildBoardGroup(group.tiles, 'timber', group.dir, floorCtx(source), records);
    const wide = records.seams.filter((s) => s.kind === 'wide');
    const narrow = records.seams.filter((s) => s.kind === 'narrow');
    expect(wide.every((s) => s.edge === 'lowZ')).toBe(true);
    expect(wide).toHaveLength(16);
    expect(narrow.every((s) => s.edge === 'lowX')).toBe(true);
    const starts = group.tiles.filter(([x, y]) => x > 1 && runTone(SEED, rowOf(x, y, 'x').row, x, TIMBER_RUN).starts);
    expect(narrow.map((s) => [s.x, s.y])).toEqual(starts);
    expect(narrow.length).toBeGreaterThan(0);
    expect(narrow.length).toBeLessThan(group.tiles.length / 2);
  });

  it('plank direction: deeper than wide along z; a square box by a seeded coin', () => {
    expect(plankDirection(SEED, [[0, 0], [0, 1], [0, 2]])).toBe('z');
    expect(plankDirection(SEED, [[0, 0], [1, 0]])).toBe('x');
    const square = plankDirection(SEED, [[3, 3], [4, 3], [3, 4], [4, 4]]);
    expect(plankDirection(SEED, [[3, 3], [4, 4], [4, 3], [3, 4]])).toBe(square);
  });

  it('flagstone kerbs stand on outer edges only', () => {
    const source = world(['.....', '.sss.', '.sss.', '.sss.', '.....']);
    const records: FloorRecords = { seams: [], kerbs: [] };
    const g = structureGroups(source).find((x) => x.kind === 'floor')!;
    buildBoardGroup(g.tiles, 'flagstone', g.dir, floorCtx(source), records);
    const at = (x: number, y: number): string[] => records.kerbs.filter((k) => k.x === x && k.y === y).map((k) => k.side).sort();
    expect(at(2, 2)).toEqual([]);
    expect(at(1, 1)).toEqual(['n', 'w']);
    expect(at(2, 3)).toEqual(['s']);
    expect(records.kerbs).toHaveLength(12);
  });

  it('two gravel tiles touching only diagonally fillet toward each other, with no clip between them', () => {
    const source = world(['.....', '.g...', '..g..', '.....']);
    const ctx = floorCtx(source);
    const a = gravelCorners(1, 1, ctx);
    const b = gravelCorners(2, 2, ctx);
    expect(a.se.type).toBe('fillet');
    expect(b.nw.type).toBe('fillet');
    expect([a.nw.type, a.ne.type, a.sw.type]).toEqual(['clip', 'clip', 'clip']);
    // A clip whose edge leads to the fillet corner reaches half way along that edge.
    expect(cornerCuts(a, 'ne')).toEqual({ alongX: 0.34, alongZ: 0.5 });
    expect(cornerCuts(a, 'se')).toEqual({ alongX: 0.5, alongZ: 0.5 });
    const records: GravelRecords = { diamonds: [], triangles: [], stones: 0 };
    buildGravelGroup([[1, 1], [2, 2]], ctx, records);
    expect(records.diamonds).toEqual([{ x: 1, y: 1, corner: 'se' }]);
    expect(records.triangles).toEqual([]);
  });

  it('a diagonal step (one cardinal floor) bridges with a triangle from the ne or se corner', () => {
    const source = world(['.....', '.gg..', '..g..', '.....']);
    const corners = gravelCorners(1, 1, floorCtx(source));
    expect(corners.se.type).toBe('step');
    expect(corners.ne.type).toBe('square');
    const records: GravelRecords = { diamonds: [], triangles: [], stones: 0 };
    buildGravelGroup([[1, 1], [2, 1], [2, 2]], floorCtx(source), records);
    expect(records.triangles).toEqual([{ x: 1, y: 1, corner: 'se' }]);
  });

  it('the gravel texture is cellular with darker borders, and its mean evens the path out', () => {
    const { values, mean } = gravelTexture(SEED, 96, 24);
    let min = Infinity, max = -Infinity;
    for (const v of values) {
      min = Math.min(min, v);
      max = Math.max(max, v);
    }
    expect(min).toBeGreaterThanOrEqual(0.34 - 1e-6);
    expect(max).toBeLessThanOrEqual(1.02 + 1e-6);
    expect(mean).toBeGreaterThan(0.5);
    expect(mean).toBeLessThan(1);
  });
});

describe('groups', () => {
  it('a floor group is keyed by its neighbourhood too, and cut at 16-tile chunks', () => {
    const row = '.' + 't'.repeat(20) + '.';
    const blank = '.'.repeat(22);
    const before = structureGroups(world([blank, row, blank]));
    expect(before.map((g) => g.tiles.length)).toEqual([15, 5]);
    const after = structureGroups(world([blank, row, '.' + '.'.repeat(16) + 's' + '....']));
    const keys = (gs: typeof before): Set<string> => new Set(gs.map((g) => g.key));
    // The flagstone below tile 17 changes the second chunk's key, not the first's.
    expect(keys(after).has(before[0]!.key)).toBe(true);
    expect(keys(after).has(before[1]!.key)).toBe(false);
  });

  it('walls group by 4-connection whatever their height, and a height change re-keys the group', () => {
    const source = world(['WW.W', '.W..']);
    const groups = groupTiles(source, [[0, 0], [1, 0], [3, 0], [1, 1]], []);
    expect(groups.map((g) => g.tiles.length)).toEqual([3, 1]);
    const raised = groupTiles(world(['WW.W', '.W..'], { '1,1': 9 }), [[0, 0], [1, 0], [3, 0], [1, 1]], []);
    expect(raised[0]!.key).not.toBe(groups[0]!.key);
  });
});

describe('doors, gates and palisades', () => {
  it('swings ease by 22 % a frame and snap at 0.0001 (doors) and 0.002 (gates)', () => {
    let door = 0;
    let frames = 0;
    while (door !== DOOR_OPEN_ANGLE && frames < 200) {
      door = easeSwing(door, DOOR_OPEN_ANGLE, DOOR_SNAP);
      frames++;
    }
    let gate = 0;
    let gateFrames = 0;
    while (gate !== GATE_OPEN_ANGLE && gateFrames < 200) {
      gate = easeSwing(gate, GATE_OPEN_ANGLE, GATE_SNAP);
      gateFrames++;
    }
    expect(easeSwing(0, 1, DOOR_SNAP)).toBeCloseTo(0.22, 12);
    expect(frames).toBe(Math.ceil(Math.log(DOOR_SNAP / DOOR_OPEN_ANGLE) / Math.log(0.78)));
    expect(gateFrames).toBeLessThan(frames);
  });

  it('stakes: five heights from 0.75 to 1.4, at least 1.3 off a straight run; gaps only mid-run', () => {
    const source = world(['PPPPPPPPPPPPPPPPPPPP', 'P...................', 'P...................']);
    const ctx = { seed: SEED, originX: 0, originZ: 0, heightAt: source.heightAt, isPalisade: (x: number, y: number) => source.structureAt(x, y) === 'palisade' };
    const heights = new Set<number>();
    let gaps = 0;
    for (let x = 0; x < 20; x++) {
      const l = stakeLayout(ctx, x, 0);
      if (l.straight) heights.add(l.height);
      if (l.gap) {
        gaps++;
        expect(l.straight).toBe(true);
        expect(stakeLayout(ctx, x - 1, 0).gap || stakeLayout(ctx, x + 1, 0).gap).toBe(false);
      }
    }
    for (const h of heights) {
      const step = ((h - 0.75) / 0.65) * 4;
      expect(Math.abs(step - Math.round(step))).toBeLessThan(1e-9);
      expect(Math.round(step)).toBeGreaterThanOrEqual(0);
      expect(Math.round(step)).toBeLessThanOrEqual(4);
    }
    expect(stakeLayout(ctx, 0, 0).height).toBeGreaterThanOrEqual(1.3);
    expect(stakeLayout(ctx, 0, 2).height).toBeGreaterThanOrEqual(1.3);
    expect(gaps).toBeLessThan(8);
  });
});

describe('the structure renderer draws by material', () => {
  it('many wall and floor groups are one merged mesh per material, re-merged when a group changes or leaves reach', () => {
    // Two walled rooms with timber inside, a gravel road 40 tiles long (three chunk pieces), a palisade.
    const rows = [
      'WWWWW...WWWWW...........................',
      'WtttW...WtttW...........................',
      'WWWWW...WWWWW...........................',
      '........................................',
      'gggggggggggggggggggggggggggggggggggggggg',
      '........................................',
      'PPPPPPPPPP..............................',
    ];
    const source = world(rows);
    const renderer = createStructureRenderer(source);
    renderer.update(0, 0, Infinity);
    const groups = structureGroups(source);
    const meshes = (): Mesh[] => renderer.group.children.filter((c): c is Mesh => c instanceof Mesh && !(c instanceof InstancedMesh));
    const vertices = (name: string): number => meshes().filter((m) => m.name === name).reduce((n, m) => n + m.geometry.getAttribute('position').count, 0);
    expect(groups.length).toBe(2 + 2 + 3);
    expect(renderer.readout()).toMatchObject({ groups: 7, builtGroups: 7, batches: 3, drawCalls: 4 });
    expect(meshes().map((m) => m.name).sort()).toEqual(['floor', 'floor', 'palisades', 'wall']);
    // The merge draws exactly what the groups' own meshes held.
    const ctx = { seed: SEED, originX: -(source.width * 0.25) / 2, originZ: -(source.height * 0.25) / 2, heightAt: source.heightAt, inGroup: (x: number, y: number) => source.structureAt(x, y) === 'wall' };
    const wallVertices = groups.filter((g) => g.kind === 'wall').reduce((n, g) => n + buildWallGroup(g.tiles, ctx).positions.length / 3, 0);
    expect(vertices('wall')).toBe(wallVertices);
    // Near the road's east end with a short reach: only the pieces there are built, still one mesh a material.
    const east = -(source.width * 0.25) / 2 + 38 * 0.25;
    renderer.update(east, 0, 2);
    const near = renderer.readout();
    expect(near.builtGroups).toBeLessThan(7);
    expect(near.batches).toBe(1);
    expect(meshes().filter((m) => m.name === 'wall')).toEqual([]);
    renderer.dispose();
  });
});

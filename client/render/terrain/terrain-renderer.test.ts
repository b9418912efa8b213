import { InstancedMesh, Matrix4, Raycaster, Vector3 } from 'three';
import { describe, expect, it } from 'vitest';
import type { ChunkArrays, Lod, MeshJob, MeshReply, MeshWorkerFactory } from './chunk-streamer';
import { foliageStage, inLeafDropWindow } from '../flora/flora-rules';
import { createTerrainRenderer, type ChunkMesher, type LeafEmitter, type TerrainWorld, type WearBand } from './terrain-renderer';

// Content codes as the engine packs them.
const TREE_MAPLE_MEDIUM = 1 | (0 << 4) | (1 << 6);
const GRASS_TALL = 4;
const BOULDER = 7;
const LOG_EAST = 3 | (1 << 6) | (1 << 8);

/** A 32 × 32 world of height 8 with a few contents, and a mesher that lays one flat quad per tile top. */
function makeWorld(width = 32, height = 32) {
  const heights = new Uint8Array(width * height).fill(8);
  const flags = new Uint8Array(width * height);
  const contents = new Uint16Array(width * height);
  const records = new Map<string, Record<string, unknown>>();
  const world: TerrainWorld = {
    width,
    height,
    seed: 99,
    heights: () => heights,
    flags: () => flags,
    contentCodes: () => contents,
    contentRecord: (x, y) => records.get(`${x},${y}`) ?? null,
  };
  const meshed: { col: number; row: number; lod: Lod; colorsBake: boolean }[] = [];
  // Chunks ("col,row") whose mesh carries a water quad.
  const waterChunks = new Set<string>();
  const mesher: ChunkMesher = {
    meshChunk(col, row, settings) {
      meshed.push({ col, row, ...settings });
      const pos: number[] = [];
      for (let z = row * 16; z < row * 16 + 16; z++) {
        for (let x = col * 16; x < col * 16 + 16; x++) {
          const y = (heights[z * width + x]! + 1) * 0.25;
          const x0 = -width * 0.125 + x * 0.25;
          const z0 = -height * 0.125 + z * 0.25;
          pos.push(x0, y, z0, x0, y, z0 + 0.25, x0 + 0.25, y, z0 + 0.25, x0, y, z0, x0 + 0.25, y, z0 + 0.25, x0 + 0.25, y, z0);
        }
      }
      const arrays: ChunkArrays = {
        pos: new Float32Array(pos),
        norm: new Float32Array(pos.length).map((_, i) => (i % 3 === 1 ? 1 : 0)),
        col: new Float32Array(pos.length).fill(0.5),
        water: new Float32Array(waterChunks.has(`${col},${row}`) ? pos.slice(0, 18) : []),
      };
      return arrays;
    },
  };
  const set = (x: number, y: number, code: number) => { contents[y * width + x] = code; };
  return { world, mesher, meshed, set, heights, records, waterChunks };
}

function instanceCount(terrain: ReturnType<typeof createTerrainRenderer>, group: string): number {
  return terrain.polyBudget().groups.find((g) => g.name === group)?.instances ?? 0;
}

describe('terrain renderer', () => {
  it('sheds autumn leaves from dropping trees near the stream target only, while game time runs', () => {
    // Ten chunks in a row: one tree by the target, one more than three chunks away, dropping the same day.
    const w = makeWorld(160, 32);
    const days = Array.from({ length: 120 }, (_, i) => i + 1).filter((d) => inLeafDropWindow(d) && foliageStage(99, 3, 3, d, 'maple').dropping);
    let farX = -1;
    let day = -1;
    for (let x = 80; x < 160 && farX < 0; x++) {
      const shared = days.find((d) => foliageStage(99, x, 3, d, 'maple').dropping);
      if (shared !== undefined) { farX = x; day = shared; }
    }
    expect(farX).toBeGreaterThan(0);
    w.set(3, 3, TREE_MAPLE_MEDIUM);
    w.set(farX, 3, TREE_MAPLE_MEDIUM);
    const emitted: { x: number; amount: number; height: number }[] = [];
    const leaves: LeafEmitter = {
      emit: (x, _y, _z, _radius, height, _colour, amount) => { emitted.push({ x, amount, height }); },
      update() {},
      reset() {},
      dispose() {},
    };
    const terrain = createTerrainRenderer({ world: w.world, mesher: w.mesher, leaves, now: () => 0 });
    const tileX = (x: number) => terrain.originX + (x + 0.5) * 0.25;
    terrain.streamAround(tileX(3), terrain.originZ + 3.5 * 0.25, 100);
    expect(terrain.loadedChunks).toBe(20);
    terrain.setAutumnDay(day);
    terrain.emitAutumnLeaves(0);
    expect(emitted).toEqual([]);
    terrain.emitAutumnLeaves(0.5);
    expect(emitted).toHaveLength(1);
    expect(Math.abs(emitted[0]!.x - tileX(3))).toBeLessThan(0.5);
    expect(emitted[0]!.amount).toBeCloseTo(0.14, 12);
    expect(emitted[0]!.height).toBeGreaterThan(0);
    // Outside the drop window nothing falls.
    const quiet = Array.from({ length: 120 }, (_, i) => i + 1).find((d) => !inLeafDropWindow(d))!;
    terrain.setAutumnDay(quiet);
    terrain.emitAutumnLeaves(0.5);
    expect(emitted).toHaveLength(1);
    terrain.dispose();
  });

  it('draws each tile’s content as instances when its chunk loads, and counts them in the budget', () => {
    const w = makeWorld();
    w.set(3, 3, TREE_MAPLE_MEDIUM);
    w.set(20, 5, BOULDER);
    w.set(6, 6, GRASS_TALL);
    w.set(7, 7, LOG_EAST);
    w.records.set('7,7', { type: 'log', wood: 3, woodMax: 6, fallDir: 'east', lengthTiles: 4 });
    const terrain = createTerrainRenderer({ world: w.world, mesher: w.mesher, now: () => 0 });
    terrain.streamAround(0, 0, 20);
    expect(terrain.loadedChunks).toBe(4);
    const budget = terrain.polyBudget();
    expect(budget.chunks).toBe(4);
    expect(instanceCount(terrain, 'tree')).toBe(2);
    expect(instanceCount(terrain, 'boulder')).toBe(2);
    expect(instanceCount(terrain, 'grass')).toBe(1);
    expect(instanceCount(terrain, 'log')).toBe(1);
    expect(budget.groups[0]!.tris).toBeGreaterThanOrEqual(budget.groups.at(-1)!.tris);
    expect(budget.total).toBe(budget.groups.reduce((s, g) => s + g.tris, 0));
    // The half-used log lies along +x from its tile, half of 4 tiles long.
    const log = terrain.group.getObjectByName('flora:log:log') as InstancedMesh;
    const matrix = new Matrix4();
    log.getMatrixAt(0, matrix);
    const scale = new Vector3().setFromMatrixScale(matrix);
    const position = new Vector3().setFromMatrixPosition(matrix);
    expect(scale.x).toBeCloseTo(0.5, 6);
    expect(position.x - (terrain.originX + 7.5 * 0.25)).toBeCloseTo(0.25, 6);
    terrain.dispose();
  });

  it('re-stages every loaded tree when the day changes: amber in autumn, bare after, green again in spring', () => {
    const w = makeWorld();
    for (let x = 0; x < 12; x++) w.set(x, 2, TREE_MAPLE_MEDIUM);
    const terrain = createTerrainRenderer({ world: w.world, mesher: w.mesher, now: () => 0 });
    terrain.streamAround(0, 0, 20);
    const pools = () => Object.fromEntries(
      ['tree:leaves:maple:medium:0', 'tree:autumn:maple:medium:0', 'tree:trunk:maple:medium:0']
        .map((name) => [name.split(':')[1], (terrain.group.getObjectByName(`flora:${name}`) as InstancedMesh | undefined)?.count ?? 0]),
    );
    terrain.setAutumnDay(10);
    expect(pools()).toEqual({ leaves: 12, autumn: 0, trunk: 12 });
    // Day-of-year 69 lies between every maple's turn (60–70) and earliest fall (70).
    terrain.setAutumnDay(70);
    expect(pools()).toEqual({ leaves: 0, autumn: 12, trunk: 12 });
    terrain.setAutumnDay(100);
    expect(pools()).toEqual({ leaves: 0, autumn: 0, trunk: 12 });
    terrain.setAutumnDay(121 + 20);
    expect(pools()).toEqual({ leaves: 12, autumn: 0, trunk: 12 });
    terrain.dispose();
  });

  it('hides grass on hardpacked ground and draws it at 0.32 on worn ground', () => {
    const w = makeWorld();
    w.set(1, 1, GRASS_TALL);
    w.set(2, 1, GRASS_TALL);
    w.set(3, 1, GRASS_TALL);
    const bands: Record<string, WearBand> = { '1,1': 'hardpacked', '2,1': 'worn' };
    const terrain = createTerrainRenderer({ world: w.world, mesher: w.mesher, now: () => 0, wearBandAt: (x, z) => bands[`${x},${z}`] ?? 'pristine' });
    terrain.streamAround(0, 0, 20);
    expect(instanceCount(terrain, 'grass')).toBe(2);
    const mesh = terrain.group.getObjectByName('flora:grass:tall:green') as InstancedMesh;
    const scales = [0, 1].map((i) => Math.hypot(mesh.instanceMatrix.array[i * 16]!, mesh.instanceMatrix.array[i * 16 + 2]!));
    // Same hash family: the worn tuft is 0.32 of what a pristine one at that tile would be.
    expect(Math.min(...scales)).toBeLessThan(0.46 * 1.18 * 0.32 + 1e-6);
    expect(Math.max(...scales)).toBeGreaterThan(0.46 * 0.82 - 1e-6);
    terrain.dispose();
  });

  it('returns a promoted object to its instances at the second update after it was last asked for', () => {
    const w = makeWorld();
    w.set(3, 3, TREE_MAPLE_MEDIUM);
    const terrain = createTerrainRenderer({ world: w.world, mesher: w.mesher, now: () => 0 });
    terrain.streamAround(0, 0, 20);
    const object = terrain.contentObjectAt(3, 3);
    expect(object?.userData.contentType).toBe('tree');
    expect(terrain.contentObjectAt(3, 3)).toBe(object);
    expect(instanceCount(terrain, 'tree')).toBe(0);
    terrain.update(0);
    expect(instanceCount(terrain, 'tree')).toBe(0);
    terrain.update(0);
    expect(instanceCount(terrain, 'tree')).toBe(2);
    expect(object?.parent).toBeNull();
    expect(terrain.contentObjectAt(4, 4)).toBeNull();
    terrain.dispose();
  });

  it('rebuilds an edited chunk in the same frame and lets a felled tree fall for 0.9 s', () => {
    const w = makeWorld();
    w.set(3, 3, TREE_MAPLE_MEDIUM);
    const terrain = createTerrainRenderer({ world: w.world, mesher: w.mesher, now: () => 0 });
    terrain.streamAround(0, 0, 20);
    const before = w.meshed.length;
    w.heights[5 * 32 + 5] = 12;
    w.set(3, 3, LOG_EAST);
    terrain.updateColumn(5, 5);
    terrain.updateColumn(3, 3);
    terrain.update(0.1);
    expect(w.meshed.length - before).toBe(1);
    expect(instanceCount(terrain, 'tree')).toBe(0);
    expect(instanceCount(terrain, 'log')).toBe(1);
    const fallingGroup = terrain.group.children[2]!;
    expect(fallingGroup.children).toHaveLength(1);
    terrain.update(0.5);
    expect(fallingGroup.children).toHaveLength(1);
    terrain.update(0.31);
    expect(fallingGroup.children).toHaveLength(0);
    terrain.dispose();
  });

  it('switches wireframe modes, rebuilding in key colours at once for "colors"', () => {
    const w = makeWorld();
    const terrain = createTerrainRenderer({ world: w.world, mesher: w.mesher, now: () => 0 });
    terrain.streamAround(0, 0, 20);
    w.meshed.length = 0;
    expect(terrain.setWireframe('overlay')).toBe('overlay');
    expect(w.meshed).toHaveLength(0);
    expect(terrain.setWireframe('colors')).toBe('colors');
    expect(w.meshed.map((m) => m.colorsBake)).toEqual([true, true, true, true]);
    expect(terrain.setWireframe('wire')).toBe('off');
    expect(w.meshed.slice(4).map((m) => m.colorsBake)).toEqual([false, false, false, false]);
    expect([terrain.cycleWireframe(), terrain.cycleWireframe(), terrain.cycleWireframe(), terrain.cycleWireframe()])
      .toEqual(['overlay', 'lines', 'colors', 'off']);
    terrain.dispose();
  });

  it('picks the column under a ray and the content whose instance it hits', () => {
    const w = makeWorld();
    w.heights[10 * 32 + 12] = 20;
    w.set(12, 10, BOULDER);
    const terrain = createTerrainRenderer({ world: w.world, mesher: w.mesher, now: () => 0 });
    terrain.streamAround(0, 0, 20);
    terrain.group.updateMatrixWorld(true);
    const centre = (x: number, z: number) => new Vector3(terrain.originX + (x + 0.5) * 0.25, 0, terrain.originZ + (z + 0.5) * 0.25);
    const down = (x: number, z: number) => new Raycaster(centre(x, z).setY(30), new Vector3(0, -1, 0));
    expect(terrain.pickColumn(down(5, 9))).toEqual({ x: 5, y: 9 });
    expect(terrain.pickColumn(down(12, 10))).toEqual({ x: 12, y: 10 });
    expect(terrain.pickContentColumn(down(12, 10))).toEqual({ x: 12, y: 10 });
    expect(terrain.pickContentColumn(down(5, 9))).toBeNull();
    expect(terrain.columnTopY(12, 10)).toBe(21 * 0.25);
    terrain.dispose();
  });
  it('draws the land and water of each 2 × 2 block of chunks as one mesh, rebuilding only a changed block', () => {
    // 4 × 3 chunks: two full blocks on top, two half blocks below; water in chunk (3, 0) alone.
    const w = makeWorld(64, 48);
    w.waterChunks.add('3,0');
    const terrain = createTerrainRenderer({ world: w.world, mesher: w.mesher, now: () => 0 });
    terrain.streamAround(0, 0, 100);
    expect(terrain.loadedChunks).toBe(12);
    const names = (prefix: string) => {
      const found: string[] = [];
      terrain.group.traverse((o) => { if (o.name.startsWith(prefix)) found.push(o.name); });
      return found.sort();
    };
    expect(names('terrain-block:')).toEqual(['terrain-block:0', 'terrain-block:1', 'terrain-block:2', 'terrain-block:3']);
    expect(names('water-block:')).toEqual(['water-block:1']);
    expect(names('chunk:')).toEqual([]);
    const block0 = terrain.landMeshOf(0)!;
    expect([terrain.landMeshOf(1), terrain.landMeshOf(4), terrain.landMeshOf(5)]).toEqual([block0, block0, block0]);
    expect(terrain.landMeshOf(2)).not.toBe(block0);
    expect(terrain.landMeshOf(8)).toBe(terrain.landMeshOf(9));
    expect(block0.geometry.getAttribute('position').count).toBe(4 * 256 * 6);
    expect(terrain.landMeshOf(8)!.geometry.getAttribute('position').count).toBe(2 * 256 * 6);
    // One column raised in chunk 5: that chunk alone is meshed again, its block alone rebuilt.
    const edited = block0.geometry;
    const others = [2, 8, 10].map((i) => terrain.landMeshOf(i)!.geometry);
    const before = w.meshed.length;
    w.heights[20 * 64 + 21] = 14;
    terrain.updateColumn(21, 20);
    terrain.update(0.1);
    expect(w.meshed.length - before).toBe(1);
    expect(w.meshed.at(-1)).toMatchObject({ col: 1, row: 1 });
    expect(terrain.landMeshOf(5)).toBe(block0);
    expect(block0.geometry).not.toBe(edited);
    expect([2, 8, 10].map((i) => terrain.landMeshOf(i)!.geometry)).toEqual(others);
    const pos = terrain.landMeshOf(5)!.geometry.getAttribute('position').array;
    let highest = 0;
    const x0 = terrain.originX + 21 * 0.25;
    const z0 = terrain.originZ + 20 * 0.25;
    for (let i = 0; i < pos.length; i += 3) {
      if (pos[i]! >= x0 && pos[i]! <= x0 + 0.25 && pos[i + 2]! >= z0 && pos[i + 2]! <= z0 + 0.25) highest = Math.max(highest, pos[i + 1]!);
    }
    expect(highest).toBe(15 * 0.25);
    // Picking finds columns inside merged blocks, the raised one too, and the budget counts one mesh a block.
    terrain.group.updateMatrixWorld(true);
    const down = (x: number, z: number) =>
      new Raycaster(new Vector3(terrain.originX + (x + 0.5) * 0.25, 30, terrain.originZ + (z + 0.5) * 0.25), new Vector3(0, -1, 0));
    expect(terrain.pickColumn(down(21, 20))).toEqual({ x: 21, y: 20 });
    expect(terrain.pickColumn(down(3, 30))).toEqual({ x: 3, y: 30 });
    expect(terrain.pickColumn(down(60, 44))).toEqual({ x: 60, y: 44 });
    const land = terrain.polyBudget().groups.find((g) => g.name === 'terrain')!;
    expect(land).toMatchObject({ meshes: 4, tris: 12 * 256 * 2 });
    terrain.dispose();
    expect(names('terrain-block:')).toEqual([]);
  });
  it('builds a streaming block once its last chunk arrives, or after a wait when one is late', () => {
    // One block of 2 × 2 chunks meshed by a worker that answers when the test says.
    const w = makeWorld();
    const jobs: (MeshJob & { jobId: number })[] = [];
    let reply: (r: MeshReply) => void = () => {};
    const factory: MeshWorkerFactory = (onReply) => {
      reply = onReply;
      let next = 1;
      return {
        post(job) { jobs.push({ ...job, jobId: next }); return next++; },
        inFlight: () => jobs.length,
        isBroken: () => false,
        dispose() {},
      };
    };
    const answer = () => {
      const job = jobs.shift()!;
      reply({ ...job, ...w.mesher.meshChunk(job.chunkCol, job.chunkRow, { lod: job.lod, colorsBake: false, snowAccum: 0 }) });
    };
    const clock = { t: 0 };
    const terrain = createTerrainRenderer({ world: w.world, mesher: w.mesher, meshWorkerFactory: factory, now: () => clock.t });
    terrain.streamAround(0, 0, 20);
    expect(jobs).toHaveLength(4);
    answer();
    answer();
    answer();
    terrain.update(0.016);
    // Three in, one on the way: nothing drawn yet; the fourth builds the whole block at once.
    expect([0, 1, 2, 3].map((i) => terrain.landMeshOf(i))).toEqual([null, null, null, null]);
    answer();
    const block = terrain.landMeshOf(0)!;
    expect(block.geometry.getAttribute('position').count).toBe(4 * 256 * 6);
    expect([1, 2, 3].map((i) => terrain.landMeshOf(i))).toEqual([block, block, block]);
    terrain.dispose();

    // A late chunk holds its block back no longer than the wait.
    jobs.length = 0;
    const late = createTerrainRenderer({ world: w.world, mesher: w.mesher, meshWorkerFactory: factory, now: () => clock.t });
    late.streamAround(0, 0, 20);
    answer();
    late.update(0.016);
    expect(late.landMeshOf(0)).toBeNull();
    clock.t += 300;
    late.update(0.016);
    expect(late.landMeshOf(0)!.geometry.getAttribute('position').count).toBe(256 * 6);
    answer();
    answer();
    answer();
    expect(late.landMeshOf(3)).toBe(late.landMeshOf(0));
    late.dispose();
  });
});

// The session's land, water and ground flora. Chunks stream in around the camera target through the
// chunk streamer (worker meshing, main-thread fallback); this module turns their arrays into meshes,
// keeps the instanced flora pools, promotes single contents to standalone objects, plays felled trees
// falling, answers picking rays and switches the wireframe modes.

import {
  Box3,
  BufferAttribute,
  BufferGeometry,
  Color,
  DoubleSide,
  DynamicDrawUsage,
  FrontSide,
  Group,
  InstancedMesh,
  Matrix4,
  Mesh,
  MeshBasicMaterial,
  PlaneGeometry,
  Raycaster,
  Sphere,
  Vector3,
  type Intersection,
  type Material,
  type MeshLambertMaterial,
  type MeshStandardMaterial,
  type Object3D,
} from 'three';
import { makeLitMaterial } from '../lit-material';
import { decodeContent, isTreeCode, type TileContent } from '../flora/content-code';
import { floraLibrary, poolGroup, tileInstances, type FloraContext, type FloraInstance, type FloraLibrary } from '../flora/flora-library';
import { asDirection, foliageStage, inLeafDropWindow, logShape, treeDimensions, type LogRecord } from '../flora/flora-rules';
import { createLeafParticles, type LeafParticles } from '../effects/leaf-particles';
import { CHUNK_SIZE, createChunkLayout, TILE, type ChunkLayout } from './chunk-layout';
import {
  createChunkStreamer,
  LOD_FAR,
  type ChunkArrays,
  type Lod,
  type LodState,
  type MeshWorkerFactory,
} from './chunk-streamer';
import { createInstanceSlots, type InstanceSlots } from './instance-slots';
import { marchElevatedPick } from './picking';

export type WireframeMode = 'off' | 'overlay' | 'lines' | 'colors';
const WIREFRAME_MODES: readonly WireframeMode[] = ['off', 'overlay', 'lines', 'colors'];
export type WearBand = 'pristine' | 'trodden' | 'worn' | 'hardpacked';

const WEAR_SHADE: Readonly<Record<WearBand, number>> = { pristine: 1, trodden: 0.86, worn: 0.7, hardpacked: 0.55 };
const WEAR_GRASS: Readonly<Record<WearBand, number>> = { pristine: 1, trodden: 0.62, worn: 0.32, hardpacked: 0 };

export const FALL_SECONDS = 0.9;
const GRAIN_AMP = 0.1;
const GRAIN_FREQ = 14;

/** What the terrain reads of the world. Views are asked for each time: engine memory may grow. */
export interface TerrainWorld {
  readonly width: number;
  readonly height: number;
  readonly seed: number;
  heights(): ArrayLike<number>;
  flags(): ArrayLike<number>;
  contentCodes(): ArrayLike<number>;
  /** The saved record of a tile's content (for a log's wood and length), or null. */
  contentRecord(x: number, y: number): Record<string, unknown> | null;
}

/** The main-thread mesher: the same module the worker runs. */
export interface ChunkMesher {
  meshChunk(col: number, row: number, settings: { lod: Lod; colorsBake: boolean; snowAccum: number }): ChunkArrays;
}

/** Falling leaves: the renderer's own pool unless the options give another (or null for none). */
export type LeafEmitter = Pick<LeafParticles, 'emit' | 'update' | 'reset' | 'dispose'> & { readonly group?: Object3D };

export interface TerrainRendererOptions {
  world: TerrainWorld;
  mesher: ChunkMesher;
  meshWorkerFactory?: MeshWorkerFactory | null;
  wearBandAt?: (x: number, z: number) => WearBand;
  leaves?: LeafEmitter | null;
  now?: () => number;
  warn?: (message: string, detail: unknown) => void;
}

export interface PolyGroup {
  name: string;
  tris: number;
  instances: number;
  meshes: number;
}

export interface TerrainRenderer {
  readonly group: Group;
  streamAround(x: number, z: number, radius: number, cameraX?: number, cameraZ?: number): void;
  update(dt: number): void;
  updateColumn(x: number, z: number): void;
  updateWornColumn(x: number, z: number): void;
  /** Redraws the contents of the listed tiles (flat x, z, x, z, …) that lie in loaded chunks. */
  refreshContents(tiles: ArrayLike<number>): void;
  flushColumnUpdates(): void;
  setSnowAccumulation(level: number): void;
  setAutumnDay(day: number): void;
  emitAutumnLeaves(dt: number): void;
  emitChopLeaves(tiles: readonly { x: number; y: number }[], amount: number): void;
  contentObjectAt(x: number, z: number): Group | null;
  pickColumn(raycaster: Raycaster): { x: number; y: number } | null;
  pickColumnElevated(raycaster: Raycaster, lift: number): { x: number; y: number } | null;
  pickContentColumn(raycaster: Raycaster): { x: number; y: number } | null;
  columnTopY(x: number, z: number): number;
  chunkIndexOf(x: number, z: number): number;
  /** The merged land mesh that draws a chunk (its 2 × 2 block's), or null while the chunk is not drawn. */
  landMeshOf(index: number): Mesh | null;
  readonly originX: number;
  readonly originZ: number;
  setWireframe(mode: unknown): WireframeMode;
  cycleWireframe(): WireframeMode;
  setLodNearRadius(radius?: number | null): number;
  getLodState(): LodState;
  polyBudget(): { chunks: number; total: number; groups: PolyGroup[] };
  readonly loadedChunks: number;
  dispose(): void;
}

interface Pool {
  key: string;
  slots: InstanceSlots;
  mesh: InstancedMesh | null;
  material: Material;
  geometry: BufferGeometry;
  triangles: number;
}

/** A loaded chunk's latest arrays, kept to rebuild its block when a neighbour in the block changes. */
interface ChunkEntry {
  arrays: ChunkArrays;
  lod: Lod;
  /** The land's bounds (min x, y, z, max x, y, z), for the block's culling sphere. */
  bounds: Float64Array;
}

/** One draw for the land (and one for the water) of a 2 × 2 block of chunks. */
interface BlockMeshes {
  land: Mesh | null;
  wire: Mesh | null;
  water: Mesh | null;
  /** The chunks merged into the meshes, by index. */
  chunks: number[];
}

/** Chunks per block side: the land of BLOCK × BLOCK chunks is one mesh. */
export const BLOCK = 2;
// A block whose chunks are still streaming in waits for them (at most this long, or this many rebuild
// calls) before it is built, instead of being rebuilt as each of them arrives.
const BLOCK_WAIT_MS = 250;
const BLOCK_WAIT_CALLS = 30;

interface FallingTree {
  object: Group;
  age: number;
  axis: 'x' | 'z';
  sign: number;
  start: Matrix4;
  finalAngle: number;
  materials: Material[];
}

type LitMaterial = MeshLambertMaterial | MeshStandardMaterial;

/** Multiplies the land's diffuse colour by a fine value-noise grain in world x and z. */
function patchGrain(material: LitMaterial): void {
  material.onBeforeCompile = (shader) => {
    shader.uniforms.uGrainAmp = { value: GRAIN_AMP };
    shader.uniforms.uGrainFreq = { value: GRAIN_FREQ };
    shader.vertexShader = shader.vertexShader
      .replace('#include <common>', '#include <common>\nvarying vec3 vGrainWorld;')
      .replace('#include <begin_vertex>', '#include <begin_vertex>\nvGrainWorld = (modelMatrix * vec4(transformed, 1.0)).xyz;');
    shader.fragmentShader = shader.fragmentShader
      .replace(
        '#include <common>',
        `#include <common>
varying vec3 vGrainWorld;
uniform float uGrainAmp;
uniform float uGrainFreq;
float grainHash(vec2 q) {
  vec2 a = fract(q * vec2(123.34, 456.21));
  a += dot(a, a + 45.32);
  return fract(a.x * a.y);
}
float grainNoise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  float a = grainHash(i);
  float b = grainHash(i + vec2(1.0, 0.0));
  float c = grainHash(i + vec2(0.0, 1.0));
  float d = grainHash(i + vec2(1.0, 1.0));
  return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}`,
      )
      .replace(
        '#include <color_fragment>',
        `#include <color_fragment>
{
  vec2 gp = vGrainWorld.xz * uGrainFreq;
  float gn = 0.65 * grainNoise(gp) + 0.35 * grainNoise(gp * 2.7);
  diffuseColor.rgb *= 1.0 + (gn - 0.5) * 2.0 * uGrainAmp;
}`,
      );
  };
  material.customProgramCacheKey = () => 'kelmarn-land-grain';
}

export function createTerrainRenderer(options: TerrainRendererOptions): TerrainRenderer {
  const { world, mesher } = options;
  const layout: ChunkLayout = createChunkLayout(world.width, world.height);
  const now = options.now ?? (() => performance.now());
  const warn = options.warn ?? ((message: string, detail: unknown) => console.warn(message, detail));
  const group = new Group();
  group.name = 'terrain';
  const chunkGroup = new Group();
  const floraGroup = new Group();
  const fallingGroup = new Group();
  group.add(chunkGroup, floraGroup, fallingGroup);
  const leaves: LeafEmitter | null = options.leaves === undefined ? createLeafParticles() : options.leaves;
  if (leaves?.group) group.add(leaves.group);

  const landMaterial = makeLitMaterial({ vertexColors: true, roughness: 0.95, metalness: 0 }) as LitMaterial;
  patchGrain(landMaterial);
  const wireMaterial = new MeshBasicMaterial({ color: new Color(0x14160f), wireframe: true });
  const waterMaterial = makeLitMaterial({
    color: new Color(0x3f7d80), transparent: true, opacity: 0.66, depthWrite: false,
    roughness: 0.6, metalness: 0, side: DoubleSide,
  });
  const groundMaterial = makeLitMaterial({ color: new Color(0x3a6c70), roughness: 0.6, metalness: 0 });
  const groundSide = 3 * Math.max(world.width, world.height) * TILE;
  const groundGeometry = new PlaneGeometry(groundSide, groundSide);
  groundGeometry.rotateX(-Math.PI / 2);
  const ground = new Mesh(groundGeometry, groundMaterial);
  ground.name = 'ground-plane';
  ground.receiveShadow = true;
  group.add(ground);

  let wireframe: WireframeMode = 'off';
  let snowLevel = 0;
  let autumnDay: number | null = null;
  const chunks = new Map<number, ChunkEntry>();
  const blocks = new Map<number, BlockMeshes>();
  // Blocks to rebuild: since when (and for how many calls) one waits for its chunks still streaming in;
  // an edited or unloaded chunk's block has no wait.
  const dirtyBlocks = new Map<number, { since: number; calls: number; wait: boolean }>();
  const blockCols = Math.ceil(layout.cols / BLOCK);
  const landMeshes: Mesh[] = [];
  const materials: Material[] = [landMaterial, wireMaterial, waterMaterial, groundMaterial];

  // ---- World reads -------------------------------------------------------------------------------
  const inBounds = (x: number, z: number): boolean => x >= 0 && z >= 0 && x < world.width && z < world.height;
  const heightAt = (x: number, z: number): number => (inBounds(x, z) ? (world.heights()[z * world.width + x] ?? 0) : 0);
  const isWater = (x: number, z: number): boolean =>
    inBounds(x, z) && heightAt(x, z) < 6 && ((world.flags()[z * world.width + x] ?? 0) & 1) === 0;
  const contentAt = (x: number, z: number): TileContent | null =>
    inBounds(x, z) ? decodeContent(world.contentCodes()[z * world.width + x] ?? 0) : null;
  const columnTopY = (x: number, z: number): number => (heightAt(x, z) + 1) * 0.25;
  const tileBase = (x: number, z: number): Vector3 =>
    new Vector3(layout.originX + (x + 0.5) * TILE, columnTopY(x, z), layout.originZ + (z + 0.5) * TILE);
  const tileKey = (x: number, z: number): string => `${x},${z}`;

  const floraContext: FloraContext = {
    seed: world.seed,
    day: null,
    ground: { inBounds, heightAt, isWater },
    grassScale: (x, z) => (options.wearBandAt ? WEAR_GRASS[options.wearBandAt(x, z)] ?? 1 : 1),
    logRecord: (x, z) => {
      const record = world.contentRecord(x, z);
      return record ? (record as LogRecord) : null;
    },
  };

  // ---- Flora pools -------------------------------------------------------------------------------
  // The shared shapes are built on first use, when the first chunk with flora arrives, so building them
  // never delays the opening's first frame.
  const library: FloraLibrary = {
    get shapes() { return floraLibrary().shapes; },
    tree: (species, size) => floraLibrary().tree(species, size),
  };
  const pools = new Map<string, Pool>();
  const tilePools = new Map<string, string[]>();
  const scratch = new Matrix4();

  function poolFor(key: string): Pool | null {
    let pool = pools.get(key);
    if (pool) return pool;
    const shape = library.shapes.get(key);
    if (!shape) return null;
    const material = makeLitMaterial({
      color: shape.colour, flatShading: true, vertexColors: shape.grass, side: shape.grass ? DoubleSide : FrontSide,
    });
    materials.push(material);
    const position = shape.geometry.getAttribute('position');
    pool = { key, slots: createInstanceSlots(), mesh: null, material, geometry: shape.geometry, triangles: position.count / 3 };
    pools.set(key, pool);
    return pool;
  }

  function setInstance(pool: Pool, key: string, matrix: Matrix4): void {
    const { index, grew } = pool.slots.claim(key);
    if (grew || !pool.mesh) {
      const mesh = new InstancedMesh(pool.geometry, pool.material, pool.slots.capacity);
      mesh.instanceMatrix.setUsage(DynamicDrawUsage);
      mesh.name = `flora:${pool.key}`;
      mesh.castShadow = true;
      mesh.receiveShadow = true;
      mesh.frustumCulled = true;
      if (pool.mesh) {
        mesh.instanceMatrix.array.set(pool.mesh.instanceMatrix.array.subarray(0, index * 16));
        floraGroup.remove(pool.mesh);
        pool.mesh.dispose();
      }
      pool.mesh = mesh;
      floraGroup.add(mesh);
    }
    const mesh = pool.mesh;
    mesh.setMatrixAt(index, matrix);
    mesh.count = pool.slots.count;
    mesh.instanceMatrix.needsUpdate = true;
    // Instances move about the world: the culling sphere must cover them all.
    mesh.boundingSphere = null;
  }

  function removeInstance(pool: Pool, key: string): void {
    const move = pool.slots.release(key);
    const mesh = pool.mesh;
    if (!mesh) return;
    if (move) {
      mesh.getMatrixAt(move.from, scratch);
      mesh.setMatrixAt(move.to, scratch);
    }
    mesh.count = pool.slots.count;
    mesh.instanceMatrix.needsUpdate = true;
    mesh.boundingSphere = null;
  }

  function removeTileInstances(x: number, z: number): void {
    const key = tileKey(x, z);
    const keys = tilePools.get(key);
    if (!keys) return;
    for (const poolKey of keys) {
      const pool = pools.get(poolKey);
      if (pool) removeInstance(pool, key);
    }
    tilePools.delete(key);
  }

  function instancesOf(x: number, z: number): FloraInstance[] {
    const content = contentAt(x, z);
    return content ? tileInstances(content, x, z, tileBase(x, z), floraContext) : [];
  }

  function addTileInstances(x: number, z: number): void {
    const list = instancesOf(x, z);
    if (list.length === 0) return;
    const key = tileKey(x, z);
    const used: string[] = [];
    for (const instance of list) {
      const pool = poolFor(instance.pool);
      if (!pool) continue;
      setInstance(pool, key, instance.matrix);
      used.push(instance.pool);
    }
    tilePools.set(key, used);
  }

  function forChunkTiles(index: number, visit: (x: number, z: number) => void): void {
    const x0 = (index % layout.cols) * CHUNK_SIZE;
    const z0 = Math.floor(index / layout.cols) * CHUNK_SIZE;
    const x1 = Math.min(world.width, x0 + CHUNK_SIZE);
    const z1 = Math.min(world.height, z0 + CHUNK_SIZE);
    for (let z = z0; z < z1; z++) for (let x = x0; x < x1; x++) visit(x, z);
  }

  // ---- Standalone objects ------------------------------------------------------------------------
  const promoted = new Map<string, { object: Group; type: string; x: number; z: number }>();
  const touched = new Set<string>();

  function buildStandalone(x: number, z: number): Group | null {
    const content = contentAt(x, z);
    if (!content || content.type === 'flower') return null;
    const base = tileBase(x, z);
    // A standalone tree always shows its green crown.
    const list = tileInstances(content, x, z, base, { ...floraContext, day: null });
    if (list.length === 0) return null;
    const object = new Group();
    object.name = `content:${content.type}`;
    object.userData.contentType = content.type;
    object.userData.tile = { x, y: z };
    object.position.copy(base);
    const toLocal = new Matrix4().makeTranslation(-base.x, -base.y, -base.z);
    for (const instance of list) {
      const shape = library.shapes.get(instance.pool);
      if (!shape) continue;
      const material = makeLitMaterial({
        color: shape.colour, flatShading: true, vertexColors: shape.grass, side: shape.grass ? DoubleSide : FrontSide,
      });
      const mesh = new Mesh(shape.geometry, material);
      mesh.matrixAutoUpdate = false;
      mesh.matrix.multiplyMatrices(toLocal, instance.matrix);
      mesh.castShadow = true;
      mesh.receiveShadow = true;
      object.add(mesh);
    }
    return object;
  }

  function disposeObject(object: Object3D): void {
    object.traverse((child) => {
      if (child instanceof Mesh) {
        const material = child.material as Material | Material[];
        if (Array.isArray(material)) material.forEach((m) => m.dispose());
        else material.dispose();
      }
    });
  }

  function releasePromoted(key: string, reinstance: boolean): void {
    const entry = promoted.get(key);
    if (!entry) return;
    promoted.delete(key);
    floraGroup.remove(entry.object);
    disposeObject(entry.object);
    if (reinstance) addTileInstances(entry.x, entry.z);
  }

  // ---- Falling trees -----------------------------------------------------------------------------
  const falling: FallingTree[] = [];

  function startFall(object: Group, x: number, z: number): void {
    const record = contentAt(x, z);
    let direction = asDirection(undefined);
    let slope = 0;
    if (record && record.type === 'log') {
      const shape = logShape(world.seed, x, z, { ...(floraContext.logRecord(x, z) ?? {}), species: record.species, size: record.size, fallDir: record.fallDir }, floraContext.ground);
      direction = shape.direction;
      slope = shape.tilt;
    }
    const materialsOf: Material[] = [];
    object.traverse((child) => {
      if (child instanceof Mesh) {
        const material = child.material as Material;
        material.transparent = true;
        materialsOf.push(material);
      }
    });
    object.updateMatrix();
    const axis = direction === 'east' || direction === 'west' ? 'z' : 'x';
    const sign = direction === 'east' || direction === 'north' ? -1 : 1;
    if (object.parent) object.parent.remove(object);
    fallingGroup.add(object);
    falling.push({ object, age: 0, axis, sign, start: object.matrix.clone(), finalAngle: Math.PI / 2 - slope, materials: materialsOf });
  }

  const fallRotation = new Matrix4();
  function advanceFalling(dt: number): void {
    for (let i = falling.length - 1; i >= 0; i--) {
      const tree = falling[i] as FallingTree;
      tree.age += dt;
      const p = tree.age / FALL_SECONDS;
      if (p >= 1) {
        fallingGroup.remove(tree.object);
        disposeObject(tree.object);
        falling.splice(i, 1);
        continue;
      }
      const angle = tree.sign * Math.min(1, p / 0.5) ** 2 * tree.finalAngle;
      if (tree.axis === 'z') fallRotation.makeRotationZ(angle);
      else fallRotation.makeRotationX(angle);
      // The turn happens about the tree's foot: start rotation first, then the fall about the base point.
      const start = tree.start;
      const base = new Vector3().setFromMatrixPosition(start);
      tree.object.matrixAutoUpdate = false;
      tree.object.matrix
        .makeTranslation(base.x, base.y, base.z)
        .multiply(fallRotation)
        .multiply(new Matrix4().makeTranslation(-base.x, -base.y, -base.z))
        .multiply(start);
      const opacity = p <= 0.5 ? 1 : 1 - (p - 0.5) / 0.5;
      for (const material of tree.materials) material.opacity = opacity;
    }
  }

  // ---- Content refresh ---------------------------------------------------------------------------
  function refreshTile(x: number, z: number): void {
    const key = tileKey(x, z);
    const hadTree = promoted.get(key)?.type === 'tree' || (tilePools.get(key) ?? []).some((p) => p.startsWith('tree:trunk:'));
    const content = contentAt(x, z);
    if (hadTree && content?.type !== 'tree') {
      let object = promoted.get(key)?.object ?? null;
      if (object) {
        promoted.delete(key);
      } else {
        // Rebuild the tree as it stood from its instances' pools.
        const trunk = (tilePools.get(key) ?? []).find((p) => p.startsWith('tree:trunk:'));
        object = trunk ? standaloneTreeFromPool(trunk, x, z) : null;
      }
      removeTileInstances(x, z);
      if (object) startFall(object, x, z);
    }
    const wasPromoted = promoted.get(key);
    if (wasPromoted) {
      floraGroup.remove(wasPromoted.object);
      disposeObject(wasPromoted.object);
      promoted.delete(key);
      removeTileInstances(x, z);
      const object = buildStandalone(x, z);
      if (object) {
        floraGroup.add(object);
        promoted.set(key, { object, type: object.userData.contentType as string, x, z });
      }
      return;
    }
    removeTileInstances(x, z);
    addTileInstances(x, z);
  }

  function standaloneTreeFromPool(trunkPool: string, x: number, z: number): Group {
    const [, , species, size] = trunkPool.split(':');
    const base = tileBase(x, z);
    const object = new Group();
    object.name = 'content:tree';
    object.position.copy(base);
    const trunkMatrix = pools.get(trunkPool)?.mesh ? new Matrix4() : null;
    const pool = pools.get(trunkPool);
    const index = pool?.slots.indexOf(tileKey(x, z));
    if (pool?.mesh && index !== undefined && trunkMatrix) pool.mesh.getMatrixAt(index, trunkMatrix);
    const local = new Matrix4().makeTranslation(-base.x, -base.y, -base.z).multiply(trunkMatrix ?? new Matrix4());
    for (const key of [trunkPool, `tree:leaves:${species}:${size}:0`]) {
      const shape = library.shapes.get(key);
      if (!shape) continue;
      const mesh = new Mesh(shape.geometry, makeLitMaterial({ color: shape.colour, flatShading: true }));
      mesh.matrixAutoUpdate = false;
      mesh.matrix.copy(local);
      object.add(mesh);
    }
    return object;
  }

  // ---- Chunk meshes ------------------------------------------------------------------------------
  // Each chunk's arrays are kept; the land and water of a 2 × 2 block of chunks are drawn as one mesh
  // each, rebuilt from the kept arrays whenever one of its chunks arrives, changes or goes. A view then
  // costs a quarter of the draws (and of the shadow pass's), for a little more culled area per mesh.
  const blockOf = (index: number): number =>
    Math.floor(Math.floor(index / layout.cols) / BLOCK) * blockCols + Math.floor((index % layout.cols) / BLOCK);

  function blockChunks(block: number): number[] {
    const col0 = (block % blockCols) * BLOCK;
    const row0 = Math.floor(block / blockCols) * BLOCK;
    const list: number[] = [];
    for (let row = row0; row < Math.min(layout.rows, row0 + BLOCK); row++) {
      for (let col = col0; col < Math.min(layout.cols, col0 + BLOCK); col++) {
        const index = row * layout.cols + col;
        if (chunks.has(index)) list.push(index);
      }
    }
    return list;
  }

  function boundsOf(pos: Float32Array): Float64Array {
    const b = new Float64Array([Infinity, Infinity, Infinity, -Infinity, -Infinity, -Infinity]);
    for (let i = 0; i + 2 < pos.length; i += 3) {
      for (let k = 0; k < 3; k++) {
        const v = pos[i + k] as number;
        if (v < (b[k] as number)) b[k] = v;
        if (v > (b[k + 3] as number)) b[k + 3] = v;
      }
    }
    return b;
  }

  /** The sphere round the members' boxes: looser than the exact one, without a pass over the merge. */
  function blockSphere(members: ChunkEntry[]): Sphere {
    const box = new Box3();
    for (const entry of members) {
      const b = entry.bounds;
      if (!((b[0] as number) <= (b[3] as number))) continue;
      box.expandByPoint(new Vector3(b[0], b[1], b[2]));
      box.expandByPoint(new Vector3(b[3], b[4], b[5]));
    }
    return box.isEmpty() ? new Sphere(new Vector3(), 0) : box.getBoundingSphere(new Sphere());
  }

  function concat(parts: Float32Array[]): Float32Array {
    if (parts.length === 1) return parts[0] as Float32Array;
    let length = 0;
    for (const part of parts) length += part.length;
    const out = new Float32Array(length);
    let at = 0;
    for (const part of parts) {
      out.set(part, at);
      at += part.length;
    }
    return out;
  }

  function removeBlockWater(entry: BlockMeshes): void {
    if (!entry.water) return;
    chunkGroup.remove(entry.water);
    entry.water.geometry.dispose();
    entry.water = null;
  }

  function removeBlock(block: number): void {
    const entry = blocks.get(block);
    if (!entry) return;
    if (entry.land) {
      chunkGroup.remove(entry.land);
      entry.land.geometry.dispose();
      const at = landMeshes.indexOf(entry.land);
      if (at >= 0) landMeshes.splice(at, 1);
    }
    removeBlockWater(entry);
    blocks.delete(block);
  }

  function rebuildBlock(block: number): void {
    const members = blockChunks(block);
    if (members.length === 0) {
      removeBlock(block);
      return;
    }
    let entry = blocks.get(block);
    if (!entry) {
      entry = { land: null, wire: null, water: null, chunks: [] };
      blocks.set(block, entry);
    }
    entry.chunks = members;
    const records = members.map((index) => chunks.get(index) as ChunkEntry);
    const arrays = records.map((r) => r.arrays);
    const geometry = new BufferGeometry();
    geometry.setAttribute('position', new BufferAttribute(concat(arrays.map((a) => a.pos)), 3));
    geometry.setAttribute('normal', new BufferAttribute(concat(arrays.map((a) => a.norm)), 3));
    geometry.setAttribute('color', new BufferAttribute(concat(arrays.map((a) => a.col)), 3));
    geometry.boundingSphere = blockSphere(records);
    if (entry.land) {
      entry.land.geometry.dispose();
      entry.land.geometry = geometry;
      if (entry.wire) entry.wire.geometry = geometry;
    } else {
      const land = new Mesh(geometry, landMaterial);
      land.name = `terrain-block:${block}`;
      land.castShadow = true;
      land.receiveShadow = true;
      land.matrixAutoUpdate = false;
      const wire = new Mesh(geometry, wireMaterial);
      wire.visible = wireframe === 'overlay' || wireframe === 'colors';
      wire.matrixAutoUpdate = false;
      land.add(wire);
      chunkGroup.add(land);
      landMeshes.push(land);
      entry.land = land;
      entry.wire = wire;
    }
    entry.land.userData.chunks = members;
    removeBlockWater(entry);
    const waters = arrays.map((a) => a.water).filter((w) => w.length > 0);
    if (waters.length > 0) {
      const positions = concat(waters);
      const waterGeometry = new BufferGeometry();
      waterGeometry.setAttribute('position', new BufferAttribute(positions, 3));
      const normals = new Float32Array(positions.length);
      for (let i = 1; i < normals.length; i += 3) normals[i] = 1;
      waterGeometry.setAttribute('normal', new BufferAttribute(normals, 3));
      waterGeometry.computeBoundingSphere();
      const water = new Mesh(waterGeometry, waterMaterial);
      water.name = `water-block:${block}`;
      water.receiveShadow = true;
      water.matrixAutoUpdate = false;
      chunkGroup.add(water);
      entry.water = water;
    }
  }

  function markBlock(index: number, wait: boolean): void {
    const block = blockOf(index);
    const mark = dirtyBlocks.get(block);
    if (!mark) dirtyBlocks.set(block, { since: now(), calls: 0, wait });
    else if (!wait) mark.wait = false;
  }

  function awaitsChunks(block: number): boolean {
    const col0 = (block % blockCols) * BLOCK;
    const row0 = Math.floor(block / blockCols) * BLOCK;
    for (let row = row0; row < Math.min(layout.rows, row0 + BLOCK); row++) {
      for (let col = col0; col < Math.min(layout.cols, col0 + BLOCK); col++) {
        if (streamer.awaitsLoad(row * layout.cols + col)) return true;
      }
    }
    return false;
  }

  /** Rebuilds the blocks whose chunks changed since the last call; a no-op when none did. */
  function rebuildBlocks(): void {
    if (dirtyBlocks.size === 0) return;
    const time = now();
    for (const [block, mark] of dirtyBlocks) {
      mark.calls++;
      if (mark.wait && time - mark.since < BLOCK_WAIT_MS && mark.calls < BLOCK_WAIT_CALLS && awaitsChunks(block)) continue;
      rebuildBlock(block);
      dirtyBlocks.delete(block);
    }
  }

  function installChunk(index: number, lod: Lod, arrays: ChunkArrays, firstLoad: boolean): void {
    chunks.set(index, { arrays, lod, bounds: boundsOf(arrays.pos) });
    markBlock(index, firstLoad);
    // The last of a block's chunks to stream in builds the block at once, as a lone chunk's mesh would
    // go on screen; edits wait for the end of their flush, where all the chunks they touched are in.
    const block = blockOf(index);
    if (firstLoad && dirtyBlocks.get(block)?.wait && !awaitsChunks(block)) {
      rebuildBlock(block);
      dirtyBlocks.delete(block);
    }
    if (firstLoad) forChunkTiles(index, addTileInstances);
  }

  function unloadChunk(index: number): void {
    if (chunks.delete(index)) markBlock(index, false);
    forChunkTiles(index, (x, z) => {
      releasePromoted(tileKey(x, z), false);
      removeTileInstances(x, z);
    });
  }

  const streamer = createChunkStreamer(
    layout,
    {
      meshNow: (col, row, lod) => mesher.meshChunk(col, row, { lod, colorsBake: wireframe === 'colors', snowAccum: snowLevel }),
      install: installChunk,
      unload: unloadChunk,
      refreshTile,
      jobSettings: () => ({ colorsBake: wireframe === 'colors', snowAccum: snowLevel }),
      now,
      warn,
    },
    options.meshWorkerFactory ?? null,
  );

  // ---- Picking -----------------------------------------------------------------------------------
  function firstLandHit(raycaster: Raycaster): Intersection | null {
    const hits = raycaster.intersectObjects(landMeshes, false);
    return hits[0] ?? null;
  }

  function applyWireframe(): void {
    const edges = wireframe === 'overlay' || wireframe === 'colors';
    landMaterial.wireframe = wireframe === 'lines';
    landMaterial.polygonOffset = edges;
    landMaterial.polygonOffsetFactor = edges ? 1 : 0;
    landMaterial.polygonOffsetUnits = edges ? 1 : 0;
    landMaterial.needsUpdate = true;
    for (const entry of blocks.values()) if (entry.wire) entry.wire.visible = edges;
  }

  function restageTrees(): void {
    // Over a copy: re-adding a tile's instances re-inserts its key, which a live Map walk would visit again.
    for (const [key, poolKeys] of [...tilePools]) {
      if (!poolKeys.some((p) => p.startsWith('tree:'))) continue;
      const [sx, sz] = key.split(',');
      const x = Number(sx);
      const z = Number(sz);
      removeTileInstances(x, z);
      addTileInstances(x, z);
    }
  }

  // Rings of chunks around the stream target's chunk that shed autumn leaves.
  const LEAF_REACH_CHUNKS = 3;
  // The leaf pool is small (32): trees far from the view would take its slots in map order, so leaves
  // fall only from trees in the loaded chunks around the stream target, nearest rings first.
  const target = { x: Number.NaN, z: Number.NaN };
  function forChunksNearTarget(reach: number, visit: (index: number) => void): void {
    const tile = layout.tileAt(target.x, target.z);
    if (!tile) return;
    const col0 = Math.floor(tile.x / CHUNK_SIZE);
    const row0 = Math.floor(tile.y / CHUNK_SIZE);
    for (let ring = 0; ring <= reach; ring++) {
      for (let row = row0 - ring; row <= row0 + ring; row++) {
        for (let col = col0 - ring; col <= col0 + ring; col++) {
          if (Math.max(Math.abs(row - row0), Math.abs(col - col0)) !== ring) continue;
          if (col < 0 || row < 0 || col >= layout.cols || row >= layout.rows) continue;
          const index = row * layout.cols + col;
          if (streamer.isLoaded(index)) visit(index);
        }
      }
    }
  }

  function crownOf(x: number, z: number, content: TileContent): { at: Vector3; radius: number; height: number } {
    const tree = library.tree(content.species, content.size);
    const dims = treeDimensions(content.species, content.size);
    const base = tileBase(x, z);
    return {
      at: new Vector3(base.x + tree.crown.x, base.y + tree.crown.y, base.z + tree.crown.z),
      radius: tree.crownRadius,
      height: dims.crownTop - dims.crownBase,
    };
  }

  return {
    group,
    streamAround(x, z, radius, cameraX, cameraZ) {
      target.x = x;
      target.z = z;
      streamer.streamAround(x, z, radius, cameraX, cameraZ);
      rebuildBlocks();
    },
    update(dt) {
      streamer.flushColumnUpdates();
      streamer.workQueues();
      rebuildBlocks();
      advanceFalling(dt);
      leaves?.update(dt);
      for (const key of [...promoted.keys()]) if (!touched.has(key)) releasePromoted(key, true);
      touched.clear();
    },
    updateColumn: (x, z) => streamer.updateColumn(x, z),
    updateWornColumn: (x, z) => streamer.updateWornColumn(x, z),
    refreshContents(tiles) {
      for (let i = 0; i + 1 < tiles.length; i += 2) {
        const x = tiles[i]!;
        const z = tiles[i + 1]!;
        if (inBounds(x, z) && streamer.isLoaded(layout.chunkIndexOf(x, z))) refreshTile(x, z);
      }
    },
    flushColumnUpdates() {
      streamer.flushColumnUpdates();
      rebuildBlocks();
    },
    setSnowAccumulation(level) {
      const next = Number.isFinite(level) ? Math.min(1, Math.max(0, level)) : 0;
      if (next === snowLevel) return;
      snowLevel = next;
      streamer.queueAllForSnow();
    },
    setAutumnDay(day) {
      if (day === autumnDay) return;
      autumnDay = day;
      floraContext.day = day;
      restageTrees();
    },
    emitAutumnLeaves(dt) {
      if (!leaves || autumnDay === null || !inLeafDropWindow(autumnDay) || !(dt > 0)) return;
      const day = autumnDay;
      const codes = world.contentCodes();
      forChunksNearTarget(LEAF_REACH_CHUNKS, (index) => {
        forChunkTiles(index, (x, z) => {
          if (!isTreeCode(codes[z * world.width + x] ?? 0)) return;
          const content = contentAt(x, z);
          if (!content || content.type !== 'tree' || content.species === 'pine') return;
          if (!foliageStage(world.seed, x, z, day, content.species).dropping) return;
          const crown = crownOf(x, z, content);
          const colour = library.shapes.get(`tree:autumn:${content.species}:${content.size}:0`)?.colour ?? new Color();
          leaves.emit(crown.at.x, crown.at.y, crown.at.z, crown.radius, crown.height, colour, dt * 0.28);
        });
      });
    },
    emitChopLeaves(tiles, amount) {
      if (!leaves) return;
      for (const tile of tiles) {
        const content = contentAt(tile.x, tile.y);
        if (!content || content.type !== 'tree' || !streamer.isLoaded(layout.chunkIndexOf(tile.x, tile.y))) continue;
        const crown = crownOf(tile.x, tile.y, content);
        const colour = library.shapes.get(`tree:leaves:${content.species}:${content.size}:0`)?.colour ?? new Color();
        leaves.emit(crown.at.x, crown.at.y, crown.at.z, crown.radius, crown.height, colour, amount);
      }
    },
    contentObjectAt(x, z) {
      if (!inBounds(x, z) || !streamer.isLoaded(layout.chunkIndexOf(x, z))) return null;
      const key = tileKey(x, z);
      const existing = promoted.get(key);
      if (existing) {
        touched.add(key);
        return existing.object;
      }
      const object = buildStandalone(x, z);
      if (!object) return null;
      floraGroup.add(object);
      removeTileInstances(x, z);
      promoted.set(key, { object, type: object.userData.contentType as string, x, z });
      touched.add(key);
      return object;
    },
    pickColumn(raycaster) {
      streamer.flushColumnUpdates();
      rebuildBlocks();
      const hit = firstLandHit(raycaster);
      return hit ? layout.tileAt(hit.point.x, hit.point.z) : null;
    },
    pickColumnElevated(raycaster, lift) {
      streamer.flushColumnUpdates();
      rebuildBlocks();
      const hit = firstLandHit(raycaster);
      if (!hit) return null;
      const { origin, direction } = raycaster.ray;
      const marched = marchElevatedPick(
        { x: origin.x, y: origin.y, z: origin.z },
        { x: direction.x, y: direction.y, z: direction.z },
        hit.distance,
        lift,
        (sx, sz) => {
          const tile = layout.tileAt(sx, sz);
          return tile ? { tile, top: columnTopY(tile.x, tile.y) } : null;
        },
      );
      if (marched) return marched;
      const planeY = hit.point.y + lift;
      if (Math.abs(direction.y) > 1e-9) {
        const t = (planeY - origin.y) / direction.y;
        if (t > 0) {
          const p = raycaster.ray.at(t, new Vector3());
          return layout.tileAt(p.x, p.z);
        }
      }
      return layout.tileAt(hit.point.x, hit.point.z);
    },
    pickContentColumn(raycaster) {
      streamer.flushColumnUpdates();
      const targets: Object3D[] = [];
      for (const pool of pools.values()) if (pool.mesh && pool.mesh.count > 0) targets.push(pool.mesh);
      for (const entry of promoted.values()) targets.push(entry.object);
      const hits = raycaster.intersectObjects(targets, true);
      for (const hit of hits) {
        if (hit.object instanceof InstancedMesh && hit.instanceId !== undefined) {
          const poolKey = hit.object.name.slice('flora:'.length);
          const key = pools.get(poolKey)?.slots.keyAt(hit.instanceId);
          if (key) {
            const [sx, sz] = key.split(',');
            return { x: Number(sx), y: Number(sz) };
          }
        }
        let node: Object3D | null = hit.object;
        while (node && !node.userData.tile) node = node.parent;
        if (node) return { ...(node.userData.tile as { x: number; y: number }) };
      }
      return null;
    },
    columnTopY,
    chunkIndexOf: (x, z) => layout.chunkIndexOf(x, z),
    landMeshOf(index) {
      const entry = blocks.get(blockOf(index));
      return entry?.land && entry.chunks.includes(index) ? entry.land : null;
    },
    originX: layout.originX,
    originZ: layout.originZ,
    setWireframe(mode) {
      const next: WireframeMode = WIREFRAME_MODES.includes(mode as WireframeMode) ? (mode as WireframeMode) : 'off';
      const colorsChanged = (next === 'colors') !== (wireframe === 'colors');
      wireframe = next;
      applyWireframe();
      if (colorsChanged) {
        streamer.rebuildAllNow();
        rebuildBlocks();
      }
      return wireframe;
    },
    cycleWireframe() {
      const at = WIREFRAME_MODES.indexOf(wireframe);
      return this.setWireframe(WIREFRAME_MODES[(at + 1) % WIREFRAME_MODES.length]);
    },
    setLodNearRadius: (radius) => streamer.setLodNearRadius(radius),
    getLodState: () => streamer.getLodState(),
    polyBudget() {
      const groups = new Map<string, PolyGroup>();
      const bump = (name: string, tris: number, instances: number, meshes: number): void => {
        const g = groups.get(name) ?? { name, tris: 0, instances: 0, meshes: 0 };
        g.tris += tris;
        g.instances += instances;
        g.meshes += meshes;
        groups.set(name, g);
      };
      bump('terrain', 0, 0, 0);
      bump('terrain-far', 0, 0, 0);
      bump('water', 0, 0, 0);
      // Triangles by each chunk's detail; meshes are the blocks' draws.
      for (const entry of chunks.values()) {
        bump(entry.lod === LOD_FAR ? 'terrain-far' : 'terrain', entry.arrays.pos.length / 9, 0, 0);
        if (entry.arrays.water.length > 0) bump('water', entry.arrays.water.length / 9, 0, 0);
      }
      for (const entry of blocks.values()) {
        if (entry.land) bump('terrain', 0, 0, 1);
        if (entry.water) bump('water', 0, 0, 1);
      }
      for (const pool of pools.values()) {
        const n = pool.slots.count;
        bump(poolGroup(pool.key), pool.triangles * n, n, pool.mesh && n > 0 ? 1 : 0);
      }
      const list = [...groups.values()].sort((a, b) => b.tris - a.tris);
      return { chunks: streamer.loadedChunks, total: list.reduce((sum, g) => sum + g.tris, 0), groups: list };
    },
    get loadedChunks() { return streamer.loadedChunks; },
    dispose() {
      streamer.dispose();
      for (const index of [...chunks.keys()]) unloadChunk(index);
      for (const block of [...blocks.keys()]) removeBlock(block);
      dirtyBlocks.clear();
      for (const key of [...promoted.keys()]) releasePromoted(key, false);
      for (const tree of falling) disposeObject(tree.object);
      falling.length = 0;
      leaves?.dispose();
      for (const pool of pools.values()) pool.mesh?.dispose();
      pools.clear();
      groundGeometry.dispose();
      for (const material of materials) material.dispose();
      group.removeFromParent();
    },
  };
}

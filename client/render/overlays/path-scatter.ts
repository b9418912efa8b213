// Loose stones on the bare ground beside gravel paths: one instanced mesh of a small tapered four-sided
// block, toned per stone, receiving shadows but casting none. The layout (scatter-layout.ts) keeps the
// stones per 16 × 16 chunk; each update takes the chunks in reach of the camera target nearest first until
// the capacity is spent, removes the instances of chunks that left (each moved over by the last instance)
// and adds those of chunks that came. An update is skipped while the target has moved less than 2 units
// and no chunk changed.

import { Color, CylinderGeometry, InstancedBufferAttribute, InstancedMesh, Matrix4, Quaternion, Vector3, type BufferGeometry } from 'three';
import { makeLitMaterial } from '../lit-material';
import { TILE, type WorldGround } from '../world-ground';
import { createScatterLayout, SCATTER_CHUNK, STONE, STONE_STRIDE, type ScatterChunk, type ScatterLayout, type ScatterWorld } from './scatter-layout';

export const SCATTER_CAPACITY = 4096;
export const STONE_COLOUR = 0x9c8d7c;
/** A chunk's radius in scene units: half its diagonal. */
const CHUNK_RADIUS = (SCATTER_CHUNK * TILE * Math.SQRT2) / 2;
/** Moves of the target shorter than this (scene units) change nothing by themselves. */
const MOVE_STEP = 2;
/** Stones sit a hair into the ground so no gap shows under their tapered sides. */
const SINK = 0.004;

export interface PathScatterReadout {
  /** Stones drawn now. */
  stones: number;
  /** Chunks whose stones are drawn. */
  chunks: number;
  /** Chunks worked out since the renderer was made. */
  recomputed: number;
  /** Chunks holding stones anywhere in the world. */
  laidChunks: number;
}

export interface PathScatter {
  readonly mesh: InstancedMesh;
  readonly layout: ScatterLayout;
  /** The camera target (scene x, z) and stream radius. */
  update(x: number, z: number, radius: number): void;
  /** A tile changed: the chunks within two tiles of it are worked out again at the next update. */
  tileChanged(x: number, y: number): void;
  readout(): PathScatterReadout;
  dispose(): void;
}

/** The unit stone: a square frustum 1 wide at its foot, 0.6 at its top, 1 high, standing on y = 0. */
function stoneGeometry(): BufferGeometry {
  // Four radial segments make a square; turned an eighth so its sides face the axes.
  const frustum = new CylinderGeometry(0.6 * Math.SQRT1_2, Math.SQRT1_2, 1, 4, 1, false);
  frustum.rotateY(Math.PI / 4);
  frustum.translate(0, 0.5, 0);
  // Flat faces: every face its own corners.
  const flat = frustum.toNonIndexed();
  frustum.dispose();
  flat.computeVertexNormals();
  return flat;
}

export function createPathScatter(ground: WorldGround, world: ScatterWorld, capacity = SCATTER_CAPACITY): PathScatter {
  const layout = createScatterLayout(world);
  const geometry = stoneGeometry();
  const material = makeLitMaterial({ color: STONE_COLOUR, roughness: 0.95, metalness: 0, flatShading: true });
  const mesh = new InstancedMesh(geometry, material, capacity);
  mesh.name = 'path-scatter';
  mesh.castShadow = false;
  mesh.receiveShadow = true;
  mesh.frustumCulled = false;
  mesh.instanceColor = new InstancedBufferAttribute(new Float32Array(capacity * 3).fill(1), 3);
  mesh.count = 0;
  mesh.visible = false;

  /** For each slot: the chunk owning it, and its place in that chunk's slot list. */
  const owner = new Int32Array(capacity).fill(-1);
  const ownerPlace = new Int32Array(capacity);
  const shownSlots = new Map<number, number[]>();
  let count = 0;
  let last: { x: number; z: number } | null = null;

  const matrix = new Matrix4();
  const position = new Vector3();
  const turn = new Quaternion();
  const scale = new Vector3();
  const up = new Vector3(0, 1, 0);
  const tone = new Color();

  const centreX = (chunk: ScatterChunk): number => ground.sceneX(chunk.cx * SCATTER_CHUNK + SCATTER_CHUNK / 2 - 0.5);
  const centreZ = (chunk: ScatterChunk): number => ground.sceneZ(chunk.cy * SCATTER_CHUNK + SCATTER_CHUNK / 2 - 0.5);

  const moveSlot = (from: number, to: number): void => {
    mesh.getMatrixAt(from, matrix);
    mesh.setMatrixAt(to, matrix);
    mesh.getColorAt(from, tone);
    mesh.setColorAt(to, tone);
    const key = owner[from]!;
    owner[to] = key;
    ownerPlace[to] = ownerPlace[from]!;
    shownSlots.get(key)![ownerPlace[to]!] = to;
  };

  const remove = (key: number): void => {
    const slots = shownSlots.get(key);
    if (!slots) return;
    // Highest first: the last instance then never belongs to this chunk unless it is the slot itself.
    const order = [...slots].sort((a, b) => b - a);
    for (const slot of order) {
      const tail = count - 1;
      if (slot !== tail) moveSlot(tail, slot);
      owner[tail] = -1;
      count--;
    }
    shownSlots.delete(key);
  };

  const add = (chunk: ScatterChunk): void => {
    const slots: number[] = [];
    const s = chunk.stones;
    for (let i = 0; i < chunk.count; i++) {
      const at = i * STONE_STRIDE;
      const top = (s[at + STONE.layer]! + 1) * TILE;
      position.set(ground.sceneX(s[at + STONE.x]!), top - SINK, ground.sceneZ(s[at + STONE.y]!));
      turn.setFromAxisAngle(up, s[at + STONE.yaw]!);
      scale.set(s[at + STONE.sizeX]! * TILE, s[at + STONE.height]! * TILE, s[at + STONE.sizeZ]! * TILE);
      matrix.compose(position, turn, scale);
      const slot = count++;
      mesh.setMatrixAt(slot, matrix);
      const t = s[at + STONE.tone]!;
      mesh.setColorAt(slot, tone.setRGB(t, t, t));
      owner[slot] = chunk.key;
      ownerPlace[slot] = slots.length;
      slots.push(slot);
    }
    shownSlots.set(chunk.key, slots);
  };

  return {
    mesh,
    layout,
    update(x, z, radius) {
      const changed = layout.flush();
      const moved = last === null || (x - last.x) ** 2 + (z - last.z) ** 2 >= MOVE_STEP * MOVE_STEP;
      if (!moved && changed.length === 0) return;
      if (moved) last = { x, z };
      // Chunks whose stones changed go out first, so they come back with their new stones.
      for (const key of changed) remove(key);
      const reach: Array<{ chunk: ScatterChunk; d: number }> = [];
      for (const chunk of layout.chunks.values()) {
        const d = Math.hypot(centreX(chunk) - x, centreZ(chunk) - z);
        if (d <= radius + CHUNK_RADIUS + (shownSlots.has(chunk.key) ? 1 : 0)) reach.push({ chunk, d });
      }
      reach.sort((a, b) => a.d - b.d);
      const wanted = new Set<number>();
      let room = capacity;
      for (const { chunk } of reach) {
        if (chunk.count > room) break;
        wanted.add(chunk.key);
        room -= chunk.count;
      }
      for (const key of [...shownSlots.keys()]) if (!wanted.has(key)) remove(key);
      for (const { chunk } of reach) if (wanted.has(chunk.key) && !shownSlots.has(chunk.key)) add(chunk);
      mesh.count = count;
      mesh.visible = count > 0;
      mesh.instanceMatrix.needsUpdate = true;
      if (mesh.instanceColor) mesh.instanceColor.needsUpdate = true;
    },
    tileChanged: (x, y) => layout.tileChanged(x, y),
    readout: () => ({ stones: count, chunks: shownSlots.size, recomputed: layout.recomputed, laidChunks: layout.chunks.size }),
    dispose() {
      mesh.removeFromParent();
      mesh.dispose();
      geometry.dispose();
      material.dispose();
    },
  };
}

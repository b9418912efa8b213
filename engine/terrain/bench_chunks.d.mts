import type { MeshSnapshot } from '../../client/render/worker/mesh-protocol';

export const WORLD_SEED: number;
export const KINDS: string[];

export interface ChunkPlace {
  col: number;
  row: number;
}

/** Column arrays of a world, row-major (index y × width + x), as the engine's views give them. */
export interface BenchWorld {
  width: number;
  height: number;
  seed: number;
  heights: ArrayLike<number>;
  materials: ArrayLike<number>;
  flags: ArrayLike<number>;
  floorMaterials: ArrayLike<number>;
}

export interface BenchChunk extends ChunkPlace {
  kind: number;
  snap: MeshSnapshot;
}

export function pickChunks(world: BenchWorld): ChunkPlace[];
export function cutSnapshot(world: BenchWorld, place: ChunkPlace): MeshSnapshot;
/** The parts of the engine module (build/wasm/kelmarn-engine.mjs) the bench chunks need. */
export interface BenchEngine {
  newGame(options: { seed: number }): { delete(): void };
  worldInfo(sim: unknown): { width: number; height: number; seed: number };
  worldViews(sim: unknown): { heights: Uint8Array; materials: Uint8Array; flags: Uint8Array; floorMaterials: Uint8Array };
}

export function benchChunks(engine: BenchEngine): BenchChunk[];
export function meshDigest(
  mesh: { pos: Float32Array; norm: Float32Array; col: Float32Array; water: Float32Array },
  h?: number,
): number;

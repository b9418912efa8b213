// The mesh worker's WebAssembly module and the one meshing path both threads use: the worker calls
// meshRequest for every job, and the main-thread fallback calls the same function on its own instance,
// so identical requests give identical arrays.

import {
  floorCodesOf,
  materialCodesOf,
  type MeshReply,
  type MeshRequest,
} from './mesh-protocol';

interface ChunkMesherHandle {
  meshChunk(
    snap: unknown,
    col: number,
    row: number,
    lod: number,
    colorsBake: boolean,
    snowAccum: number | undefined,
  ): { pos?: Float32Array; norm?: Float32Array; col?: Float32Array; water?: Float32Array; error?: string };
  setSnowAccumulation(level: number): boolean;
  snowAccumulation(): number;
  delete(): void;
}

export interface MesherModule {
  ChunkMesher: new () => ChunkMesherHandle;
}

export type MesherModuleFactory = (options?: { wasmBinary?: ArrayBuffer | Uint8Array }) => Promise<MesherModule>;

export interface ChunkMeshing {
  /** Meshes one request; a thrown or reported error becomes a failure reply with its text. */
  meshRequest(request: MeshRequest): MeshReply;
  dispose(): void;
}

export function createChunkMeshing(module: MesherModule): ChunkMeshing {
  const mesher = new module.ChunkMesher();
  return {
    meshRequest(request) {
      const { jobId, chunkCol, chunkRow, epoch, lod, snap } = request;
      try {
        const out = mesher.meshChunk(
          {
            gx0: snap.gx0, gy0: snap.gy0, w: snap.w, h: snap.h,
            worldWidth: snap.worldWidth, worldHeight: snap.worldHeight, seed: snap.seed,
            heights: snap.heights,
            materialCodes: materialCodesOf(snap.materials),
            floorCodes: floorCodesOf(snap.floorMats),
            dry: snap.dry,
            wearShades: snap.wearShades,
          },
          chunkCol,
          chunkRow,
          lod,
          request.colorsBake === true,
          typeof request.snowAccum === 'number' ? request.snowAccum : undefined,
        );
        if (typeof out.error === 'string') return { jobId, chunkCol, chunkRow, error: out.error };
        if (!out.pos || !out.norm || !out.col || !out.water) {
          return { jobId, chunkCol, chunkRow, error: 'mesher returned no arrays' };
        }
        return { jobId, chunkCol, chunkRow, epoch, lod, pos: out.pos, norm: out.norm, col: out.col, water: out.water };
      } catch (error) {
        return { jobId, chunkCol, chunkRow, error: error instanceof Error ? error.message : String(error) };
      }
    },
    dispose() {
      mesher.delete();
    },
  };
}

/** The buffers of a reply that can move to the other thread without a copy. */
export function replyTransfer(reply: MeshReply): ArrayBuffer[] {
  if ('error' in reply) return [];
  return [reply.pos.buffer, reply.norm.buffer, reply.col.buffer, reply.water.buffer] as ArrayBuffer[];
}

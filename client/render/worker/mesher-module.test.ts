// The mesher module under node: the worker path and the main-thread fallback give the same bytes, and the
// WebAssembly build gives the bytes the native build recorded.

import { readFileSync } from 'node:fs';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { beforeAll, describe, expect, it } from 'vitest';
import { benchChunks, meshDigest, type BenchChunk, type BenchEngine } from '../../../engine/terrain/bench_chunks.mjs';
import { loadEngineForNode } from '../../engine/node-loader';
import { createChunkMeshing, replyTransfer, type ChunkMeshing, type MesherModule, type MesherModuleFactory } from './mesher-module';
import { isMeshFailure, type MeshReply, type MeshRequest, type MeshResult } from './mesh-protocol';
import { buildMeshSnapshot } from './mesh-snapshot';

const MODULE_PATH =
  process.env.KELMARN_MESHER_MODULE ?? fileURLToPath(new URL('../../../build/wasm/kelmarn-mesher.mjs', import.meta.url));
const DIGESTS_PATH = fileURLToPath(new URL('../../../engine/terrain/testdata/bench_chunk_digests.txt', import.meta.url));

async function loadMesher(): Promise<MesherModule> {
  const factory = (await import(/* @vite-ignore */ pathToFileURL(MODULE_PATH).href)).default as MesherModuleFactory;
  return factory({ wasmBinary: readFileSync(MODULE_PATH.replace(/\.mjs$/, '.wasm')) });
}

// The bench chunks, cut from the engine module's generated world (flat, hilly, shore, terraced).
let chunks: BenchChunk[];

function benchRequest(kind: number, lod: number, colorsBake: boolean, snowAccum: number, jobId = 1): MeshRequest {
  const chunk = chunks[kind]!;
  // A fresh copy each time: posting transfers (detaches) the snapshot's buffers.
  const snap = { ...chunk.snap, heights: chunk.snap.heights.slice(), dry: chunk.snap.dry.slice() };
  return { jobId, chunkCol: chunk.col, chunkRow: chunk.row, epoch: 4, lod, colorsBake, snowAccum, snap };
}

function asResult(reply: MeshReply): MeshResult {
  if (isMeshFailure(reply)) throw new Error(reply.error);
  return reply;
}

// What crossing to the worker and back does to a message: a structured clone with the transfer list.
function acrossThreads<T>(message: T, transfer: ArrayBuffer[]): T {
  return structuredClone(message, { transfer });
}

let workerSide: ChunkMeshing;
let mainSide: ChunkMeshing;

beforeAll(async () => {
  chunks = benchChunks((await loadEngineForNode()) as unknown as BenchEngine);
  workerSide = createChunkMeshing(await loadMesher());
  mainSide = createChunkMeshing(await loadMesher());
});

describe('mesher module', () => {
  it('meshes every bench chunk identically through the worker path and the main-thread fallback', () => {
    for (let kind = 0; kind < 4; kind++) {
      for (const [lod, colorsBake, snow] of [[0, false, 0], [1, false, 0.6], [0, true, 0]] as const) {
        const request = benchRequest(kind, lod, colorsBake, snow, kind + 1);
        const posted = acrossThreads(request, [request.snap.heights.buffer, request.snap.dry.buffer] as ArrayBuffer[]);
        const reply = workerSide.meshRequest(posted);
        const viaWorker = asResult(acrossThreads(reply, replyTransfer(reply)));
        const onMain = asResult(mainSide.meshRequest(benchRequest(kind, lod, colorsBake, snow, kind + 1)));
        expect(viaWorker.pos.length).toBeGreaterThan(0);
        for (const part of ['pos', 'norm', 'col', 'water'] as const) {
          expect(Buffer.from(viaWorker[part].buffer).equals(Buffer.from(onMain[part].buffer))).toBe(true);
        }
        expect([viaWorker.jobId, viaWorker.epoch, viaWorker.lod]).toEqual([kind + 1, 4, lod]);
      }
    }
  });

  it('gives the bytes the native build recorded for the bench chunks', () => {
    const rows = readFileSync(DIGESTS_PATH, 'utf8').split('\n').filter((line) => line && !line.startsWith('#'));
    expect(rows.length).toBe(24);
    for (const line of rows) {
      const [kind, col, row, lod, colorsBake, snow, digest, triangles, water] = line.split(' ').map(Number) as number[];
      // The picking rule chose the same chunk as natively (else world generation moved it).
      expect([chunks[kind!]!.col, chunks[kind!]!.row], line).toEqual([col, row]);
      const result = asResult(mainSide.meshRequest(benchRequest(kind!, lod!, colorsBake === 1, snow!)));
      expect(result.pos.length / 9, line).toBe(triangles);
      expect(result.water.length / 18, line).toBe(water);
      expect(meshDigest(result), line).toBe(digest);
    }
  });

  it('answers a snapshot with too small a margin with the exact failure text', () => {
    const size = 64;
    const views = {
      width: size, height: size, seed: 5,
      heights: new Int16Array(size * size).fill(8), materials: new Uint8Array(size * size).fill(3),
      dry: new Uint8Array(size * size), floorMaterials: new Uint8Array(size * size),
    };
    const snap = buildMeshSnapshot(views, 1, 1, null, 2);
    const reply = workerSide.meshRequest({ jobId: 9, chunkCol: 1, chunkRow: 1, epoch: 1, lod: 0, colorsBake: false, snowAccum: 0, snap });
    expect(reply).toEqual({
      jobId: 9, chunkCol: 1, chunkRow: 1,
      error: 'mesh snapshot margin too small: getHeight(13, 13) is outside the snapshotted region [14..34) × [14..34)',
    });
    // A truncated array is refused too, never read past its end.
    const broken = buildMeshSnapshot(views, 0, 0);
    broken.heights = broken.heights.subarray(0, 10);
    const failure = workerSide.meshRequest({ jobId: 10, chunkCol: 0, chunkRow: 0, epoch: 1, lod: 0, colorsBake: false, snowAccum: 0, snap: broken });
    expect(isMeshFailure(failure) && failure.error).toBe('mesh snapshot heights holds 10 values, expected 361');
  });
});

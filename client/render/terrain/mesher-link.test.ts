import { describe, expect, it } from 'vitest';
import type { EngineWorld } from '../../engine/world';
import type { MeshReply, MeshRequest } from '../worker/mesh-protocol';
import type { MeshWorkerLike } from '../worker/mesh-worker-client';
import { createChunkLayout } from './chunk-layout';
import { createChunkStreamer, type ChunkHost, type MeshReply as StreamerReply } from './chunk-streamer';
import { columnViewsOf, workerPortFactory } from './mesher-link';

class FakeWorker implements MeshWorkerLike {
  onmessage: ((event: MessageEvent<MeshReply>) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  posted: MeshRequest[] = [];
  postMessage(message: MeshRequest): void { this.posted.push(message); }
  terminate(): void {}
  answer(message: MeshRequest): void {
    const empty = new Float32Array(0);
    this.onmessage?.({ data: { ...message, pos: empty, norm: empty, col: empty, water: empty } } as unknown as MessageEvent<MeshReply>);
  }
}

/** A 32 × 32 world: flags carry dry (bit 0) and roofed (bit 1). */
function fakeWorld(): EngineWorld {
  const n = 32 * 32;
  const views = {
    heights: new Uint8Array(n).fill(8),
    materials: new Uint8Array(n).fill(3),
    flags: new Uint8Array(n),
    floorMaterials: new Uint8Array(n),
    structures: new Uint8Array(n),
    contents: new Uint16Array(n),
  };
  views.flags[0] = 2;
  views.flags[1] = 3;
  return { width: 32, height: 32, seed: 5, oceanEdge: null, views: () => views } as unknown as EngineWorld;
}

describe('mesher link', () => {
  it('reads only the dry bit of the flags for the snapshot', () => {
    const dry = columnViewsOf(fakeWorld()).dry;
    expect([dry[0], dry[1], dry[2]]).toEqual([0, 1, 0]);
  });

  it('gives the streamer’s job id to the reply of a chunk’s newest job, and counts superseded replies as dropped', () => {
    const worker = new FakeWorker();
    const replies: StreamerReply[] = [];
    const port = workerPortFactory(fakeWorld(), () => worker)((reply) => replies.push(reply))!;
    const job = { chunkCol: 1, chunkRow: 0, epoch: 3, lod: 0 as const, colorsBake: false, snowAccum: 0 };
    const first = port.post(job);
    const second = port.post({ ...job, epoch: 4 });
    expect([first, second]).toEqual([1, 2]);
    worker.answer(worker.posted[0]!);
    worker.answer(worker.posted[1]!);
    expect(replies.map((r) => r.jobId)).toEqual([second]);
    expect(port.superseded?.()).toBe(1);
  });

  it('installs worker results through the streamer', () => {
    const worker = new FakeWorker();
    const installed: number[] = [];
    const host: ChunkHost = {
      meshNow: () => { throw new Error('no main-thread meshing expected'); },
      install: (index) => installed.push(index),
      unload: () => {},
      refreshTile: () => {},
      now: () => 0,
      warn: () => {},
    };
    const streamer = createChunkStreamer(createChunkLayout(32, 32), host, workerPortFactory(fakeWorld(), () => worker));
    streamer.streamAround(0, 0, 10);
    for (const message of [...worker.posted]) worker.answer(message);
    expect(installed.sort()).toEqual([0, 1, 2, 3]);
    expect(streamer.getLodState().worker).toMatchObject({ enabled: true, built: 4, dropped: 0 });
  });
});

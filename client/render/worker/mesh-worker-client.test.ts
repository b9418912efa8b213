import { describe, expect, it, vi } from 'vitest';
import { createMeshWorkerClient, MESH_WORKER_FAILED, type MeshWorkerLike } from './mesh-worker-client';
import type { MeshReply, MeshRequest } from './mesh-protocol';
import { buildMeshSnapshot } from './mesh-snapshot';

class FakeWorker implements MeshWorkerLike {
  onmessage: ((event: MessageEvent<MeshReply>) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  posted: { message: MeshRequest; transfer: Transferable[] }[] = [];
  terminated = false;
  postMessage(message: MeshRequest, transfer: Transferable[]): void {
    this.posted.push({ message, transfer });
  }
  terminate(): void {
    this.terminated = true;
  }
  reply(reply: MeshReply): void {
    this.onmessage?.({ data: reply } as MessageEvent<MeshReply>);
  }
  fail(message: string): void {
    this.onerror?.({ message } as ErrorEvent);
  }
}

const world = { width: 40, height: 40, seed: 7, heights: new Int16Array(1600).fill(8), materials: new Uint8Array(1600).fill(3), dry: new Uint8Array(1600), floorMaterials: new Uint8Array(1600) };

function request(chunkCol: number, chunkRow: number, epoch = 1): Omit<MeshRequest, 'jobId'> {
  return { chunkCol, chunkRow, epoch, lod: 0, colorsBake: false, snowAccum: 0, snap: buildMeshSnapshot(world, chunkCol, chunkRow) };
}

function result(jobId: number, chunkCol: number, chunkRow: number): MeshReply {
  const empty = new Float32Array(0);
  return { jobId, chunkCol, chunkRow, epoch: 1, lod: 0, pos: empty, norm: empty, col: empty, water: empty };
}

function setup() {
  const worker = new FakeWorker();
  const onResult = vi.fn();
  const warn = vi.fn();
  const client = createMeshWorkerClient({ onResult, createWorker: () => worker, warn });
  if (!client) throw new Error('no client');
  return { worker, onResult, warn, client };
}

describe('mesh worker client', () => {
  it('numbers jobs from 1, transfers the snapshot buffers and counts jobs in flight', () => {
    const { worker, client } = setup();
    expect(client.post(request(0, 0))).toBe(true);
    expect(client.post(request(1, 0))).toBe(true);
    expect(worker.posted.map((p) => p.message.jobId)).toEqual([1, 2]);
    const first = worker.posted[0]!;
    expect(first.transfer).toEqual([first.message.snap.heights.buffer, first.message.snap.dry.buffer]);
    expect(client.inFlight()).toBe(2);
    worker.reply(result(1, 0, 0));
    worker.reply(result(2, 1, 0));
    worker.reply(result(2, 1, 0));
    expect(client.inFlight()).toBe(0);
  });

  it('drops and counts a reply for a job that a newer post to the same chunk superseded', () => {
    const { worker, client, onResult } = setup();
    client.post(request(2, 3, 1));
    client.post(request(2, 3, 2));
    worker.reply({ jobId: 1, chunkCol: 2, chunkRow: 3, error: 'mesh snapshot margin too small: …' });
    expect(onResult).not.toHaveBeenCalled();
    expect(client.supersededReplies()).toBe(1);
    expect(client.inFlight()).toBe(1);
    worker.reply(result(2, 2, 3));
    expect(onResult).toHaveBeenCalledTimes(1);
    expect(onResult.mock.calls[0]![0].jobId).toBe(2);
    // A repeated reply for an already answered job is stale too.
    worker.reply(result(2, 2, 3));
    expect(onResult).toHaveBeenCalledTimes(1);
    expect(client.supersededReplies()).toBe(2);
  });

  it('a worker error warns once, breaks the client and clears the jobs in flight', () => {
    const { worker, client, warn } = setup();
    client.post(request(0, 0));
    client.post(request(1, 1));
    worker.fail('out of memory');
    worker.fail('again');
    expect(warn).toHaveBeenCalledTimes(1);
    expect(warn).toHaveBeenCalledWith(MESH_WORKER_FAILED, 'out of memory');
    expect(MESH_WORKER_FAILED).toBe('mesh worker failed — falling back to main-thread meshing:');
    expect(client.isBroken()).toBe(true);
    expect(client.inFlight()).toBe(0);
    expect(client.post(request(0, 0))).toBe(false);
  });

  it('gives no client when no worker can be made, and dispose terminates the worker', () => {
    expect(createMeshWorkerClient({ onResult: () => {}, createWorker: () => { throw new Error('no workers'); } })).toBeNull();
    const { worker, client } = setup();
    client.dispose();
    expect(worker.terminated).toBe(true);
    expect(client.isBroken()).toBe(true);
    expect(client.post(request(0, 0))).toBe(false);
  });

  it('a post that cannot be sent is refused without counting it', () => {
    const worker = new FakeWorker();
    worker.postMessage = () => { throw new Error('DataCloneError'); };
    const client = createMeshWorkerClient({ onResult: () => {}, createWorker: () => worker })!;
    expect(client.post(request(0, 0))).toBe(false);
    expect(client.inFlight()).toBe(0);
  });
});

// The page's side of the mesh worker: posts requests with increasing job ids, counts jobs in flight and
// hands replies to the terrain renderer. A reply is matched to its chunk's pending job by job id: a reply
// for a job that a newer post to the same chunk superseded is counted and dropped here, so it can neither
// clear the newer job's record nor trigger a needless main-thread rebuild.

import type { MeshReply, MeshRequest } from './mesh-protocol';

export interface MeshWorkerLike {
  onmessage: ((event: MessageEvent<MeshReply>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
  postMessage(message: MeshRequest, transfer: Transferable[]): void;
  terminate(): void;
}

export type MeshWorkerFactory = () => MeshWorkerLike;

export interface MeshWorkerClientOptions {
  onResult: (reply: MeshReply) => void;
  /** Creates the worker; defaults to the module worker of mesh-worker.ts. */
  createWorker?: MeshWorkerFactory;
  warn?: (message: string, detail: string) => void;
}

export interface MeshWorkerClient {
  /** Sends a request (the job id is assigned here); false when the client is broken or posting failed. */
  post(request: Omit<MeshRequest, 'jobId'>): boolean;
  inFlight(): number;
  isBroken(): boolean;
  /** Replies dropped because a newer job for the same chunk had been posted. */
  supersededReplies(): number;
  dispose(): void;
}

export const MESH_WORKER_FAILED = 'mesh worker failed — falling back to main-thread meshing:';

function defaultFactory(): MeshWorkerLike {
  return new Worker(new URL('./mesh-worker.ts', import.meta.url), { type: 'module' }) as unknown as MeshWorkerLike;
}

/** Returns null when the platform has no workers or creating one throws: then all meshing is synchronous. */
export function createMeshWorkerClient(options: MeshWorkerClientOptions): MeshWorkerClient | null {
  const factory = options.createWorker ?? (typeof Worker === 'undefined' ? null : defaultFactory);
  if (!factory) return null;
  let worker: MeshWorkerLike;
  try {
    worker = factory();
  } catch {
    return null;
  }
  const warn = options.warn ?? ((message: string, detail: string) => console.warn(message, detail));
  let nextJobId = 1;
  let inFlight = 0;
  let broken = false;
  let warned = false;
  let superseded = 0;
  // Newest job id per chunk ("col,row"); only its reply goes through.
  const pending = new Map<string, number>();

  worker.onmessage = (event) => {
    const reply = event.data;
    inFlight = Math.max(0, inFlight - 1);
    const key = `${reply.chunkCol},${reply.chunkRow}`;
    if (pending.get(key) !== reply.jobId) {
      superseded++;
      return;
    }
    pending.delete(key);
    options.onResult(reply);
  };
  worker.onerror = (event) => {
    if (!warned) {
      warned = true;
      warn(MESH_WORKER_FAILED, event?.message ?? String(event));
    }
    broken = true;
    inFlight = 0;
    pending.clear();
  };

  return {
    post(request) {
      if (broken) return false;
      const jobId = nextJobId;
      const message: MeshRequest = { ...request, jobId };
      try {
        worker.postMessage(message, [request.snap.heights.buffer, request.snap.dry.buffer] as ArrayBuffer[]);
      } catch {
        return false;
      }
      nextJobId++;
      inFlight++;
      pending.set(`${request.chunkCol},${request.chunkRow}`, jobId);
      return true;
    },
    inFlight: () => inFlight,
    isBroken: () => broken,
    supersededReplies: () => superseded,
    dispose() {
      broken = true;
      pending.clear();
      worker.terminate();
    },
  };
}

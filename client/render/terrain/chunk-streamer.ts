// The terrain's chunk bookkeeping, free of three.js: which chunks are loaded and at which detail, which
// worker job each chunk waits for, and when to mesh on the main thread instead. Streaming loads chunks
// nearest first under a time budget and an in-flight limit; re-tiering waits until the view is still.
// Every change that makes an outstanding job obsolete bumps the chunk's epoch first, and replies are
// matched to the chunk's pending job by job id, so a late reply never clears a newer job's record nor
// overwrites newer geometry.

import type { ChunkLayout } from './chunk-layout';

export const DEFAULT_NEAR_RADIUS = 45;
export const LOD_HYSTERESIS = 8;
export const LOADED_CHUNK_CAP = 2816;
export const BUILD_BUDGET_MS = 8;
export const MAX_JOBS_IN_FLIGHT = 6;
export const SETTLE_MS = 250;
export const SETTLE_MOVE = 0.05;
export const UNLOAD_MARGIN = 16 * 0.25 * 2;

export const LOD_FULL = 0;
export const LOD_FAR = 1;
export type Lod = typeof LOD_FULL | typeof LOD_FAR;

/** One chunk's land and water arrays as the mesher returns them. */
export interface ChunkArrays {
  pos: Float32Array;
  norm: Float32Array;
  col: Float32Array;
  water: Float32Array;
}

export interface MeshJob {
  chunkCol: number;
  chunkRow: number;
  epoch: number;
  lod: Lod;
  /** Paint every piece in its key colour (the "colors" wireframe mode). */
  colorsBake: boolean;
  snowAccum: number;
}

export type MeshReply =
  | ({ jobId: number; chunkCol: number; chunkRow: number; epoch: number; lod: number } & ChunkArrays)
  | { jobId: number; chunkCol: number; chunkRow: number; error: string };

/** The mesh worker as the streamer uses it. */
export interface MeshWorkerPort {
  /** Sends a job; returns its job id, or 0 when the worker refused it (broken or posting failed). */
  post(job: MeshJob): number;
  inFlight(): number;
  isBroken(): boolean;
  /** Replies the port itself dropped as superseded, counted with the streamer's own. */
  superseded?(): number;
  dispose(): void;
}

/** Makes the worker port; `null` (or a throw) means no worker: every chunk meshes on the main thread. */
export type MeshWorkerFactory = (onReply: (reply: MeshReply) => void) => MeshWorkerPort | null;

export interface ChunkHost {
  /** Meshes a chunk on the main thread at the given detail with the current settings. */
  meshNow(col: number, row: number, lod: Lod): ChunkArrays;
  /** Puts a chunk's arrays on screen; `firstLoad` when the chunk was not loaded before (add its flora). */
  install(index: number, lod: Lod, arrays: ChunkArrays, firstLoad: boolean): void;
  /** Takes a chunk's meshes and flora off screen. */
  unload(index: number): void;
  /** Refreshes the flora of one tile of a loaded chunk. */
  refreshTile(x: number, y: number): void;
  /** The settings every job carries: the colours mode and the snow level in force. */
  jobSettings?(): { colorsBake: boolean; snowAccum: number };
  now(): number;
  warn(message: string, detail: unknown): void;
}

export interface LodState {
  nearRadius: number;
  defaultRadius: number;
  hysteresis: number;
  full: number;
  far: number;
  worker: { enabled: boolean; inFlight: number; built: number; dropped: number; errors: number };
  /** Background rebuilds still waiting for their turn (snow and worn ground). */
  queued: number;
}

export interface ChunkStreamer {
  streamAround(x: number, z: number, radius: number, cameraX?: number, cameraZ?: number): void;
  /** Marks a tile's chunk and its four edge neighbours' chunks for a rebuild at the next flush. */
  updateColumn(x: number, z: number): void;
  flushColumnUpdates(): void;
  /** Queues the chunks of a worn tile and its edge neighbours for a background rebuild, each once. */
  updateWornColumn(x: number, z: number): void;
  /** Invalidates pending jobs and queues every loaded chunk for a background rebuild. */
  queueAllForSnow(): void;
  /** Works the snow and worn-ground queues within the budget. */
  workQueues(): void;
  /** Invalidates pending jobs and rebuilds every loaded chunk on the main thread now. */
  rebuildAllNow(): void;
  setLodNearRadius(radius?: number | null): number;
  getLodState(): LodState;
  isLoaded(index: number): boolean;
  /** Not loaded yet but within the last stream call's radius: its first build is on the way. */
  awaitsLoad(index: number): boolean;
  lodOf(index: number): Lod | -1;
  readonly loadedChunks: number;
  /** Indexes of loaded chunks, in index order. */
  loadedIndexes(): number[];
  dispose(): void;
}

interface LoadItem {
  index: number;
  lod: Lod;
  d: number;
  isLoad: boolean;
}

interface PendingJob {
  jobId: number;
  epoch: number;
  lod: Lod;
  isLoad: boolean;
}

export function createChunkStreamer(
  layout: ChunkLayout,
  host: ChunkHost,
  workerFactory: MeshWorkerFactory | null,
): ChunkStreamer {
  const count = layout.count;
  const level = new Int8Array(count).fill(-1);
  const epoch = new Uint32Array(count);
  const pending = new Map<number, PendingJob>();
  let loaded = 0;
  let fullCount = 0;
  let farCount = 0;
  let built = 0;
  let dropped = 0;
  let errors = 0;
  let nearRadius = DEFAULT_NEAR_RADIUS;

  let worker: MeshWorkerPort | null = null;
  try {
    worker = workerFactory ? workerFactory(onReply) : null;
  } catch (error) {
    host.warn('mesh worker failed — falling back to main-thread meshing:', error);
    worker = null;
  }

  // Streaming memory: the last target, the unload radius and the settle clock.
  let lastTargetX = Number.NaN;
  let lastTargetZ = Number.NaN;
  let lastCameraX = Number.NaN;
  let lastCameraZ = Number.NaN;
  let lastUnloadRadius = Number.POSITIVE_INFINITY;
  let lastRadius = 0;
  let stillSince = 0;
  // What the last stream call could not send (worker full or out of time), nearest first. A reply frees a
  // slot and the next of these goes out at once: on slow frames the worker would otherwise sit idle until
  // the next frame's stream call, and the view would fill at six chunks per frame.
  let backlog: LoadItem[] = [];
  let backlogAt = 0;

  const markedChunks = new Set<number>();
  const markedTiles = new Map<string, { x: number; y: number }>();
  const snowQueue: number[] = [];
  const wearQueue: number[] = [];
  const wearQueued = new Set<number>();

  const colOf = (index: number): number => index % layout.cols;
  const rowOf = (index: number): number => Math.floor(index / layout.cols);
  const bump = (index: number): void => {
    epoch[index] = ((epoch[index] ?? 0) + 1) >>> 0;
  };

  function setLevel(index: number, lod: Lod | -1): void {
    const old = level[index] ?? -1;
    if (old === LOD_FULL) fullCount--;
    else if (old === LOD_FAR) farCount--;
    if (lod === LOD_FULL) fullCount++;
    else if (lod === LOD_FAR) farCount++;
    if (old === -1 && lod !== -1) loaded++;
    else if (old !== -1 && lod === -1) loaded--;
    level[index] = lod;
  }

  function install(index: number, lod: Lod, arrays: ChunkArrays): void {
    const firstLoad = level[index] === -1;
    setLevel(index, lod);
    host.install(index, lod, arrays, firstLoad);
  }

  function buildOnMainThread(index: number, lod: Lod): void {
    install(index, lod, host.meshNow(colOf(index), rowOf(index), lod));
  }

  function healthyWorker(): MeshWorkerPort | null {
    return worker && !worker.isBroken() ? worker : null;
  }

  /** Asks for a chunk at a level; false only when the worker is full. */
  function requestBuild(index: number, lod: Lod, isLoad: boolean): boolean {
    const port = healthyWorker();
    if (port) {
      const job = pending.get(index);
      if (job && job.epoch === epoch[index] && job.lod === lod) return true;
      if (job) bump(index);
      if (port.inFlight() >= MAX_JOBS_IN_FLIGHT) return false;
      const jobEpoch = epoch[index] ?? 0;
      const settings = host.jobSettings?.() ?? { colorsBake: false, snowAccum: 0 };
      const jobId = port.post({ chunkCol: colOf(index), chunkRow: rowOf(index), epoch: jobEpoch, lod, ...settings });
      if (jobId > 0) {
        pending.set(index, { jobId, epoch: jobEpoch, lod, isLoad });
        return true;
      }
    }
    pending.delete(index);
    buildOnMainThread(index, lod);
    return true;
  }

  function onReply(reply: MeshReply): void {
    handleReply(reply);
    topUp();
  }

  function topUp(): void {
    const port = healthyWorker();
    if (!port) return;
    while (backlogAt < backlog.length && port.inFlight() < MAX_JOBS_IN_FLIGHT) {
      const item = backlog[backlogAt++] as LoadItem;
      const current = level[item.index] ?? -1;
      // Loaded since, or already at the wanted level: the stream call that listed it is out of date there.
      if (item.isLoad ? current !== -1 : current === item.lod) continue;
      if (!requestBuild(item.index, item.lod, item.isLoad)) {
        backlogAt--;
        return;
      }
    }
  }

  function handleReply(reply: MeshReply): void {
    const index = reply.chunkRow * layout.cols + reply.chunkCol;
    const job = pending.get(index);
    if (reply.chunkCol < 0 || reply.chunkCol >= layout.cols || !job || job.jobId !== reply.jobId) {
      // A reply for a job that a newer one replaced: its chunk has moved on.
      if ('error' in reply) errors++;
      else dropped++;
      return;
    }
    pending.delete(index);
    if ('error' in reply) {
      errors++;
      host.warn(`mesh worker job failed for chunk (${reply.chunkCol},${reply.chunkRow}) — rebuilding on the main thread:`, reply.error);
      if (job.epoch === epoch[index]) {
        if (job.isLoad || level[index] !== -1) buildOnMainThread(index, job.lod);
      }
      return;
    }
    if (reply.epoch !== epoch[index]) {
      dropped++;
      return;
    }
    // A rebuild whose chunk was unloaded meanwhile would have had its epoch bumped; a load installs.
    if (!job.isLoad && level[index] === -1) {
      dropped++;
      return;
    }
    install(index, reply.lod === LOD_FAR ? LOD_FAR : LOD_FULL, reply);
    built++;
  }

  function unloadChunk(index: number): void {
    bump(index);
    pending.delete(index);
    if (level[index] === -1) return;
    setLevel(index, -1);
    host.unload(index);
  }

  function distanceSquared(index: number, x: number, z: number): number {
    const dx = layout.centreX(index) - x;
    const dz = layout.centreZ(index) - z;
    return dx * dx + dz * dz;
  }

  function levelRule(d: number, current: Lod): Lod {
    const farThreshold = Number.isFinite(nearRadius) && nearRadius > 0 ? nearRadius + LOD_HYSTERESIS : nearRadius;
    if (d <= nearRadius * nearRadius) return LOD_FULL;
    if (d >= farThreshold * farThreshold) return LOD_FAR;
    return current;
  }

  function streamAround(x: number, z: number, radius: number, cameraX = x, cameraZ = z): void {
    const start = host.now();
    const moved =
      !(Math.hypot(x - lastTargetX, z - lastTargetZ) <= SETTLE_MOVE) ||
      !(Math.hypot(cameraX - lastCameraX, cameraZ - lastCameraZ) <= SETTLE_MOVE);
    if (moved) stillSince = start;
    lastTargetX = x;
    lastTargetZ = z;
    lastCameraX = cameraX;
    lastCameraZ = cameraZ;
    const settled = !moved && start - stillSince >= SETTLE_MS;
    const unloadRadius = radius + UNLOAD_MARGIN;
    lastUnloadRadius = unloadRadius;
    lastRadius = radius;

    const loads: LoadItem[] = [];
    const downgrades: { index: number; d: number }[] = [];
    const r2 = radius * radius;
    for (let index = 0; index < count; index++) {
      const current = level[index] ?? -1;
      if (current !== -1) {
        if (!settled) continue;
        const d = distanceSquared(index, cameraX, cameraZ);
        const next = levelRule(d, current as Lod);
        if (next === current) continue;
        if (next === LOD_FULL) loads.push({ index, lod: LOD_FULL, d, isLoad: false });
        else downgrades.push({ index, d });
      } else if (distanceSquared(index, x, z) <= r2) {
        const d = distanceSquared(index, cameraX, cameraZ);
        loads.push({ index, lod: levelRule(d, LOD_FAR), d, isLoad: true });
      }
    }

    loads.sort((a, b) => a.d - b.d);
    let outOfTime = false;
    let sent = 0;
    while (sent < loads.length) {
      const item = loads[sent] as LoadItem;
      if (!requestBuild(item.index, item.lod, item.isLoad)) break;
      sent++;
      if (host.now() - start >= BUILD_BUDGET_MS) {
        outOfTime = true;
        break;
      }
    }
    backlog = loads;
    backlogAt = sent;
    if (!outOfTime && host.now() - start < BUILD_BUDGET_MS) {
      downgrades.sort((a, b) => b.d - a.d);
      for (const item of downgrades) {
        if (!requestBuild(item.index, LOD_FAR, false)) break;
        if (host.now() - start >= BUILD_BUDGET_MS) break;
      }
    }

    if (loaded > LOADED_CHUNK_CAP) {
      const far: { index: number; d: number }[] = [];
      const u2 = unloadRadius * unloadRadius;
      for (let index = 0; index < count; index++) {
        if (level[index] === -1) continue;
        const d = distanceSquared(index, x, z);
        if (d > u2) far.push({ index, d });
      }
      far.sort((a, b) => b.d - a.d);
      for (const item of far) {
        if (loaded <= LOADED_CHUNK_CAP) break;
        unloadChunk(item.index);
      }
    }
  }

  function markChunkOf(x: number, z: number): void {
    if (x < 0 || z < 0 || x >= layout.width || z >= layout.height) return;
    markedChunks.add(layout.chunkIndexOf(x, z));
  }

  const EDGE_NEIGHBOURS: readonly (readonly [number, number])[] = [[0, 0], [1, 0], [-1, 0], [0, 1], [0, -1]];

  function workQueue(queue: number[], start: number, onDone?: (index: number) => void): boolean {
    while (queue.length > 0) {
      const index = queue[queue.length - 1] as number;
      const current = level[index] ?? -1;
      if (current !== -1 && !requestBuild(index, current as Lod, false)) return false;
      queue.pop();
      onDone?.(index);
      if (host.now() - start >= BUILD_BUDGET_MS) return false;
    }
    return true;
  }

  return {
    streamAround,
    updateColumn(x, z) {
      for (const [dx, dz] of EDGE_NEIGHBOURS) markChunkOf(x + dx, z + dz);
      if (x >= 0 && z >= 0 && x < layout.width && z < layout.height) markedTiles.set(`${x},${z}`, { x, y: z });
    },
    flushColumnUpdates() {
      if (markedChunks.size === 0 && markedTiles.size === 0) return;
      const chunks = [...markedChunks];
      const tiles = [...markedTiles.values()];
      markedChunks.clear();
      markedTiles.clear();
      const u2 = lastUnloadRadius * lastUnloadRadius;
      for (const index of chunks) {
        bump(index);
        const current = level[index] ?? -1;
        if (current === -1) continue;
        if (Number.isFinite(lastTargetX) && distanceSquared(index, lastTargetX, lastTargetZ) > u2) unloadChunk(index);
        else buildOnMainThread(index, current as Lod);
      }
      for (const tile of tiles) {
        if (level[layout.chunkIndexOf(tile.x, tile.y)] !== -1) host.refreshTile(tile.x, tile.y);
      }
    },
    updateWornColumn(x, z) {
      for (const [dx, dz] of EDGE_NEIGHBOURS) {
        const tx = x + dx;
        const tz = z + dz;
        if (tx < 0 || tz < 0 || tx >= layout.width || tz >= layout.height) continue;
        const index = layout.chunkIndexOf(tx, tz);
        if (wearQueued.has(index)) continue;
        wearQueued.add(index);
        bump(index);
        wearQueue.push(index);
      }
      if (x >= 0 && z >= 0 && x < layout.width && z < layout.height) markedTiles.set(`${x},${z}`, { x, y: z });
    },
    queueAllForSnow() {
      for (const index of pending.keys()) bump(index);
      snowQueue.length = 0;
      for (let index = 0; index < count; index++) if (level[index] !== -1) snowQueue.push(index);
    },
    workQueues() {
      const start = host.now();
      if (!workQueue(snowQueue, start)) return;
      workQueue(wearQueue, start, (index) => wearQueued.delete(index));
    },
    rebuildAllNow() {
      for (const index of pending.keys()) bump(index);
      for (let index = 0; index < count; index++) {
        const current = level[index] ?? -1;
        if (current !== -1) buildOnMainThread(index, current as Lod);
      }
    },
    setLodNearRadius(radius) {
      nearRadius = radius === undefined || radius === null ? DEFAULT_NEAR_RADIUS : Math.max(0, radius);
      if (Number.isNaN(nearRadius)) nearRadius = DEFAULT_NEAR_RADIUS;
      return nearRadius;
    },
    getLodState() {
      const port = healthyWorker();
      return {
        nearRadius,
        defaultRadius: DEFAULT_NEAR_RADIUS,
        hysteresis: LOD_HYSTERESIS,
        full: fullCount,
        far: farCount,
        worker: {
          enabled: port !== null,
          inFlight: port ? port.inFlight() : 0,
          built,
          dropped: dropped + (worker?.superseded?.() ?? 0),
          errors,
        },
        queued: snowQueue.length + wearQueue.length,
      };
    },
    isLoaded: (index) => (level[index] ?? -1) !== -1,
    awaitsLoad: (index) =>
      (level[index] ?? -1) === -1 && index >= 0 && index < count && distanceSquared(index, lastTargetX, lastTargetZ) <= lastRadius * lastRadius,
    lodOf: (index) => (level[index] ?? -1) as Lod | -1,
    get loadedChunks() { return loaded; },
    loadedIndexes() {
      const out: number[] = [];
      for (let index = 0; index < count; index++) if (level[index] !== -1) out.push(index);
      return out;
    },
    dispose() {
      worker?.dispose();
      worker = null;
      pending.clear();
      backlog = [];
      backlogAt = 0;
    },
  };
}

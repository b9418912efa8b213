import { describe, expect, it } from 'vitest';
import { createChunkLayout } from './chunk-layout';
import {
  createChunkStreamer,
  LOD_FAR,
  LOD_FULL,
  type ChunkArrays,
  type ChunkHost,
  type Lod,
  type MeshJob,
  type MeshReply,
  type MeshWorkerFactory,
} from './chunk-streamer';

const EMPTY: ChunkArrays = {
  pos: new Float32Array(9),
  norm: new Float32Array(9),
  col: new Float32Array(9),
  water: new Float32Array(0),
};

/** A worker that keeps jobs until the test answers them. */
function fakeWorker() {
  const jobs: (MeshJob & { jobId: number })[] = [];
  let reply: ((r: MeshReply) => void) | null = null;
  let nextId = 1;
  let inFlight = 0;
  let broken = false;
  const factory: MeshWorkerFactory = (onReply) => {
    reply = onReply;
    return {
      post(job) {
        if (broken) return 0;
        inFlight++;
        const jobId = nextId++;
        jobs.push({ ...job, jobId });
        return jobId;
      },
      inFlight: () => inFlight,
      isBroken: () => broken,
      dispose() { broken = true; },
    };
  };
  const take = (jobId: number) => {
    const at = jobs.findIndex((j) => j.jobId === jobId);
    const [job] = jobs.splice(at, 1);
    inFlight = Math.max(0, inFlight - 1);
    return job!;
  };
  return {
    factory,
    jobs,
    answer(jobId: number) {
      const job = take(jobId);
      reply!({ ...job, ...EMPTY });
    },
    fail(jobId: number, error = 'boom') {
      const job = take(jobId);
      reply!({ jobId: job.jobId, chunkCol: job.chunkCol, chunkRow: job.chunkRow, error });
    },
    answerAll() {
      for (const job of [...jobs]) this.answer(job.jobId);
    },
    breakDown() { broken = true; inFlight = 0; },
  };
}

function fakeHost(clock = { t: 0 }) {
  const mainThread: { index: number; lod: Lod }[] = [];
  const installs: { index: number; lod: Lod; firstLoad: boolean }[] = [];
  const unloads: number[] = [];
  const refreshed: string[] = [];
  const warnings: string[] = [];
  let cols = 1;
  const host: ChunkHost = {
    meshNow(col, row, lod) {
      mainThread.push({ index: row * cols + col, lod });
      return EMPTY;
    },
    install(index, lod, _arrays, firstLoad) { installs.push({ index, lod, firstLoad }); },
    unload(index) { unloads.push(index); },
    refreshTile(x, y) { refreshed.push(`${x},${y}`); },
    now: () => clock.t,
    warn(message) { warnings.push(message); },
  };
  return { host, clock, mainThread, installs, unloads, refreshed, warnings, setCols: (c: number) => { cols = c; } };
}

// A 10 × 10-chunk world: chunk centres lie 4 units apart, the middle at ±2.
function setup(withWorker = true) {
  const layout = createChunkLayout(160, 160);
  const worker = fakeWorker();
  const h = fakeHost();
  h.setCols(layout.cols);
  const streamer = createChunkStreamer(layout, h.host, withWorker ? worker.factory : null);
  return { layout, worker, streamer, ...h };
}

describe('chunk streaming', () => {
  it('keeps at most 6 jobs in flight and asks for the nearest chunks first', () => {
    const { worker, streamer, layout } = setup();
    streamer.streamAround(0, 0, 30);
    expect(worker.jobs).toHaveLength(6);
    const distances = worker.jobs.map((j) => Math.hypot(layout.centreX(j.chunkRow * 10 + j.chunkCol), layout.centreZ(j.chunkRow * 10 + j.chunkCol)));
    expect(Math.max(...distances)).toBeCloseTo(Math.hypot(2, 6), 5);
    expect(distances.slice(0, 4).every((d) => Math.abs(d - Math.hypot(2, 2)) < 1e-9)).toBe(true);
    // Nothing more goes out until replies come back.
    streamer.streamAround(0, 0, 30);
    expect(worker.jobs).toHaveLength(6);
    worker.answerAll();
    expect(streamer.loadedChunks).toBe(6);
    expect(streamer.getLodState().worker).toMatchObject({ enabled: true, built: 6, dropped: 0, errors: 0 });
  });

  it('sends the next nearest waiting chunk as each reply frees a slot, without waiting for a frame', () => {
    const { worker, streamer, layout } = setup();
    streamer.streamAround(0, 0, 30);
    const first = worker.jobs.map((j) => j.jobId);
    // One reply: one chunk installed, and the seventh nearest goes out at once.
    worker.answer(first[0]!);
    expect(worker.jobs).toHaveLength(6);
    const sent = worker.jobs.at(-1)!;
    const distance = (j: MeshJob) => Math.hypot(layout.centreX(j.chunkRow * 10 + j.chunkCol), layout.centreZ(j.chunkRow * 10 + j.chunkCol));
    expect(distance(sent)).toBeGreaterThanOrEqual(Math.max(...worker.jobs.slice(0, 5).map(distance)) - 1e-9);
    // Replies keep the worker full until every chunk the stream call listed is loaded, each once.
    let rounds = 0;
    while (worker.jobs.length > 0 && rounds++ < 200) worker.answer(worker.jobs[0]!.jobId);
    const wanted = Array.from({ length: 100 }, (_, i) => i).filter((i) => Math.hypot(layout.centreX(i), layout.centreZ(i)) <= 30).length;
    expect(streamer.loadedChunks).toBe(wanted);
    expect(streamer.getLodState().worker).toMatchObject({ built: wanted, dropped: 0, inFlight: 0 });
  });

  it('sends nothing from a reply once the worker is broken; the next frame meshes the rest once each', () => {
    const { worker, streamer, mainThread } = setup();
    streamer.streamAround(0, 0, 30);
    worker.breakDown();
    worker.answer(worker.jobs[0]!.jobId);
    expect(worker.jobs).toHaveLength(5);
    expect(mainThread).toHaveLength(0);
    // The next frame meshes what is left on the main thread, each chunk once.
    streamer.streamAround(0, 0, 30);
    const indexes = mainThread.map((m) => m.index);
    expect(new Set(indexes).size).toBe(indexes.length);
  });

  it('loads only chunks within the radius of the target, at full detail near the camera and far beyond', () => {
    const { worker, streamer } = setup();
    streamer.setLodNearRadius(5);
    for (let i = 0; i < 20; i++) {
      streamer.streamAround(0, 0, 7);
      worker.answerAll();
    }
    // Centres lie at ±2 and ±6: within 7 of the origin are (2,2)-like (4) and (2,6)-like (8), not (6,6).
    expect(streamer.loadedChunks).toBe(12);
    const state = streamer.getLodState();
    expect(state.full).toBe(4);
    expect(state.far).toBe(8);
  });

  it('drops a reply whose job was superseded, and only a failure of the pending job rebuilds on the main thread', () => {
    const { worker, streamer, mainThread, installs } = setup();
    streamer.setLodNearRadius(Infinity);
    streamer.streamAround(0, 0, 3);
    const first = worker.jobs[0]!;
    // A snow change invalidates the job; the next request posts a newer one for the same chunk.
    streamer.queueAllForSnow();
    streamer.streamAround(0, 0, 3);
    const second = worker.jobs.find((j) => j.jobId !== first.jobId && j.chunkCol === first.chunkCol && j.chunkRow === first.chunkRow)!;
    expect(second.epoch).toBeGreaterThan(first.epoch);
    worker.fail(first.jobId);
    expect(mainThread).toHaveLength(0);
    worker.answer(second.jobId);
    expect(installs.at(-1)).toMatchObject({ firstLoad: true });
    expect(streamer.getLodState().worker).toMatchObject({ built: 1, errors: 1 });

    const { worker: w2, streamer: s2, mainThread: main2, warnings } = setup();
    s2.streamAround(0, 0, 3);
    w2.fail(w2.jobs[0]!.jobId, 'mesh snapshot margin too small: x');
    expect(main2).toHaveLength(1);
    expect(s2.loadedChunks).toBe(1);
    expect(warnings[0]).toMatch(/^mesh worker job failed for chunk \(\d+,\d+\) — rebuilding on the main thread:$/);
  });

  it('ignores a result whose chunk was edited after the job went out, and the edit stands', () => {
    const { worker, streamer, installs, mainThread } = setup();
    streamer.setLodNearRadius(Infinity);
    streamer.streamAround(0, 0, 3);
    worker.answerAll();
    expect(streamer.loadedChunks).toBe(4);
    // Snow rebuild goes to the worker; then a column edit rebuilds the chunk synchronously.
    streamer.queueAllForSnow();
    streamer.workQueues();
    const job = worker.jobs[0]!;
    const tileX = job.chunkCol * 16 + 3;
    const tileZ = job.chunkRow * 16 + 3;
    streamer.updateColumn(tileX, tileZ);
    streamer.flushColumnUpdates();
    expect(mainThread.map((m) => m.index)).toEqual([job.chunkRow * 10 + job.chunkCol]);
    const installsBefore = installs.length;
    worker.answer(job.jobId);
    expect(installs.length).toBe(installsBefore);
    expect(streamer.getLodState().worker.dropped).toBe(1);
  });

  it('re-tiers loaded chunks only after the view has been still for 250 ms', () => {
    const { worker, streamer, clock } = setup();
    streamer.setLodNearRadius(Infinity);
    streamer.streamAround(0, 0, 3);
    worker.answerAll();
    expect(streamer.getLodState().full).toBe(4);
    streamer.setLodNearRadius(0);
    clock.t = 100;
    streamer.streamAround(0, 0, 3);
    expect(worker.jobs).toHaveLength(0);
    clock.t = 240;
    streamer.streamAround(0, 0, 3);
    expect(worker.jobs).toHaveLength(0);
    clock.t = 260;
    streamer.streamAround(0, 0, 3);
    expect(worker.jobs.map((j) => j.lod)).toEqual([LOD_FAR, LOD_FAR, LOD_FAR, LOD_FAR]);
    // A move restarts the settle clock.
    worker.answerAll();
    streamer.setLodNearRadius(Infinity);
    clock.t = 300;
    streamer.streamAround(0.5, 0, 3);
    clock.t = 520;
    streamer.streamAround(0.5, 0, 3);
    expect(worker.jobs).toHaveLength(0);
    clock.t = 560;
    streamer.streamAround(0.5, 0, 3);
    expect(worker.jobs.map((j) => j.lod)).toEqual([LOD_FULL, LOD_FULL, LOD_FULL, LOD_FULL]);
  });

  it('keeps a chunk in the hysteresis band at its level', () => {
    const { worker, streamer, clock, layout } = setup();
    streamer.setLodNearRadius(10);
    streamer.streamAround(0, 0, 60);
    for (let i = 0; i < 30; i++) { streamer.streamAround(0, 0, 60); worker.answerAll(); }
    const lods = new Map<number, number>();
    for (const index of streamer.loadedIndexes()) lods.set(index, streamer.lodOf(index));
    // The view moves 4 units and settles: chunks now between 10 and 18 keep their level.
    clock.t = 10;
    streamer.streamAround(4, 0, 60, 4, 0);
    clock.t = 400;
    for (let i = 0; i < 30; i++) { streamer.streamAround(4, 0, 60, 4, 0); worker.answerAll(); }
    for (const index of streamer.loadedIndexes()) {
      const d = Math.hypot(layout.centreX(index) - 4, layout.centreZ(index));
      const lod = streamer.lodOf(index);
      if (d <= 10) expect(lod).toBe(LOD_FULL);
      else if (d >= 18) expect(lod).toBe(LOD_FAR);
      else expect(lod).toBe(lods.get(index));
    }
  });

  it('meshes on the main thread without a worker, when the factory throws, and once the worker broke', () => {
    const none = setup(false);
    none.streamer.streamAround(0, 0, 3);
    expect(none.mainThread).toHaveLength(4);
    expect(none.streamer.getLodState().worker.enabled).toBe(false);

    const layout = createChunkLayout(64, 64);
    const h = fakeHost();
    h.setCols(layout.cols);
    const throwing = createChunkStreamer(layout, h.host, () => { throw new Error('no workers here'); });
    throwing.streamAround(0, 0, 3);
    expect(h.mainThread).toHaveLength(4);
    expect(h.warnings).toEqual(['mesh worker failed — falling back to main-thread meshing:']);

    const { worker, streamer, mainThread } = setup();
    streamer.streamAround(0, 0, 3);
    worker.breakDown();
    streamer.streamAround(0, 0, 3);
    expect(mainThread).toHaveLength(4);
    expect(streamer.loadedChunks).toBe(4);
  });

  it('rebuilds the edited chunk and its edge neighbours at once and refreshes the tile', () => {
    const { worker, streamer, mainThread, refreshed } = setup();
    streamer.setLodNearRadius(Infinity);
    streamer.streamAround(0, 0, 3);
    worker.answerAll();
    // Tile (80, 80) is the north-west corner of chunk 55: its west neighbour lies in chunk 54, its north one in 45.
    streamer.updateColumn(80, 80);
    streamer.flushColumnUpdates();
    expect(mainThread.map((m) => m.index).sort()).toEqual([45, 54, 55]);
    expect(refreshed).toEqual(['80,80']);
  });

  it('rebuilds every loaded chunk on the main thread at once when the colours mode switches', () => {
    const { worker, streamer, mainThread } = setup();
    streamer.streamAround(0, 0, 3);
    streamer.rebuildAllNow();
    // Nothing was loaded yet, so nothing rebuilt; the invalidated loads come back stale.
    expect(mainThread).toHaveLength(0);
    worker.answerAll();
    expect(streamer.getLodState().worker).toMatchObject({ dropped: 4, built: 0 });
    streamer.streamAround(0, 0, 3);
    worker.answerAll();
    streamer.rebuildAllNow();
    expect(mainThread).toHaveLength(streamer.loadedChunks);
  });

  it('queues each worn chunk once and works the queue from its end as the worker frees up', () => {
    const { worker, streamer } = setup();
    streamer.setLodNearRadius(Infinity);
    for (let i = 0; i < 10; i++) { streamer.streamAround(0, 0, 20); worker.answerAll(); }
    while (worker.jobs.length > 0) worker.answerAll();
    const before = streamer.getLodState().worker.built;
    for (let x = 64; x < 96; x++) streamer.updateWornColumn(x, 70);
    streamer.updateWornColumn(64, 70);
    streamer.workQueues();
    // Row 4 of chunks from x 63 to 96: chunks 3 to 6, each once.
    expect(worker.jobs.map((j) => j.chunkCol).sort()).toEqual([3, 4, 5, 6]);
    worker.answerAll();
    streamer.workQueues();
    expect(worker.jobs).toHaveLength(0);
    expect(streamer.getLodState().worker.built - before).toBe(4);
  });

  it('unloads only chunks beyond the unload radius when over the cap', () => {
    const layout = createChunkLayout(16 * 60, 16 * 60);
    const h = fakeHost();
    h.setCols(layout.cols);
    const streamer = createChunkStreamer(layout, h.host, null);
    streamer.setLodNearRadius(0);
    // Everything within 200 units: all 3600 chunks load on the main thread over a few calls.
    for (let i = 0; i < 3; i++) streamer.streamAround(0, 0, 200);
    expect(streamer.loadedChunks).toBe(3600);
    // A small radius elsewhere: chunks beyond 30 + 8 from (60, 60) go, farthest first, down to the cap.
    streamer.streamAround(60, 60, 30);
    expect(streamer.loadedChunks).toBe(2816);
    const far = h.unloads.map((i) => Math.hypot(layout.centreX(i) - 60, layout.centreZ(i) - 60));
    expect(Math.min(...far)).toBeGreaterThan(38);
    // With every loaded chunk inside the unload radius the count may stay above the cap.
    const small = createChunkLayout(16 * 60, 16 * 60);
    const h2 = fakeHost();
    h2.setCols(small.cols);
    const s2 = createChunkStreamer(small, h2.host, null);
    for (let i = 0; i < 3; i++) s2.streamAround(0, 0, 200);
    s2.streamAround(0, 0, 200);
    expect(s2.loadedChunks).toBe(3600);
    expect(h2.unloads).toHaveLength(0);
  });

  it('sets the near radius: nothing resets to 45, negatives clamp to 0, infinity stays', () => {
    const { streamer } = setup();
    expect([streamer.setLodNearRadius(), streamer.setLodNearRadius(-3), streamer.setLodNearRadius(Infinity), streamer.setLodNearRadius(null)])
      .toEqual([45, 0, Infinity, 45]);
  });
});

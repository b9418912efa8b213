// The terrain's meshing over the mesh worker's page side: snapshots of a chunk's neighbourhood copied out
// of the engine's views, posted to the worker through its client, and the same module meshing on the main
// thread for the fallback. The worker client forwards only the reply of a chunk's newest job; the link
// gives that reply the streamer's job id for the post that made it.

import type { EngineWorld } from '../../engine/world';
import { isMeshFailure } from '../worker/mesh-protocol';
import { buildMeshSnapshot, type WorldColumnViews } from '../worker/mesh-snapshot';
import { createMeshWorkerClient, type MeshWorkerClientOptions } from '../worker/mesh-worker-client';
import { createChunkMeshing, type MesherModule } from '../worker/mesher-module';
import type { ChunkArrays, MeshWorkerFactory } from './chunk-streamer';
import type { TerrainMeshing } from './session-terrain';
import type { ChunkMesher } from './terrain-renderer';

/** The world's column views as the snapshot builder reads them; the dry flag is bit 0 of the flags. */
export function columnViewsOf(world: EngineWorld): WorldColumnViews {
  const views = world.views();
  const flags = views.flags;
  const dry = new Proxy(flags, {
    get: (target, property) =>
      typeof property === 'string' && property !== 'length' && /^\d+$/.test(property)
        ? ((target[Number(property)] ?? 0) & 1)
        : Reflect.get(target, property),
  });
  return {
    width: world.width,
    height: world.height,
    seed: world.seed,
    heights: views.heights,
    materials: views.materials,
    dry,
    floorMaterials: views.floorMaterials,
    wearBands: views.wearBands,
  };
}

export function mainThreadMesher(module: MesherModule, world: EngineWorld): ChunkMesher {
  const meshing = createChunkMeshing(module);
  return {
    meshChunk(col, row, settings) {
      const reply = meshing.meshRequest({
        jobId: 0, chunkCol: col, chunkRow: row, epoch: 0, lod: settings.lod,
        colorsBake: settings.colorsBake, snowAccum: settings.snowAccum,
        snap: buildMeshSnapshot(columnViewsOf(world), col, row),
      });
      if (isMeshFailure(reply)) throw new Error(reply.error);
      return reply;
    },
  };
}

/** The streamer's worker port over the mesh worker client. */
export function workerPortFactory(
  world: EngineWorld,
  createWorker?: MeshWorkerClientOptions['createWorker'],
): MeshWorkerFactory {
  return (onReply) => {
    const lastToken = new Map<string, number>();
    let nextToken = 1;
    const client = createMeshWorkerClient({
      createWorker,
      onResult(reply) {
        const key = `${reply.chunkCol},${reply.chunkRow}`;
        const token = lastToken.get(key) ?? 0;
        lastToken.delete(key);
        onReply({ ...(reply as ChunkArrays & typeof reply), jobId: token });
      },
    });
    if (!client) return null;
    return {
      post(job) {
        const snap = buildMeshSnapshot(columnViewsOf(world), job.chunkCol, job.chunkRow);
        if (!client.post({ ...job, snap })) return 0;
        const token = nextToken++;
        lastToken.set(`${job.chunkCol},${job.chunkRow}`, token);
        return token;
      },
      inFlight: () => client.inFlight(),
      isBroken: () => client.isBroken(),
      superseded: () => client.supersededReplies(),
      dispose: () => client.dispose(),
    };
  };
}

/** Terrain meshing for a world: the worker when the page can run one, the main thread always. */
export function terrainMeshingWith(module: MesherModule, useWorker = true): (world: EngineWorld) => TerrainMeshing {
  return (world) => ({
    mesher: mainThreadMesher(module, world),
    meshWorkerFactory: useWorker ? workerPortFactory(world) : null,
  });
}

// The session's terrain: the renderer over the engine's world, fed each frame with the camera's target
// and stream radius, the day (autumn colours), the snow on the ground and the columns the engine reported
// changed since the last frame, so edits show in the same frame.

import type { Scene } from 'three';
import type { EngineWorld, OutboxEvent } from '../../engine/world';
import type { MeshWorkerFactory } from './chunk-streamer';
import {
  createTerrainRenderer,
  type ChunkMesher,
  type TerrainRenderer,
  type TerrainWorld,
  type WearBand,
} from './terrain-renderer';
import { createContentHighlight, createTileHighlight, type ContentHighlight, type TileHighlight } from './tile-highlight';

/** How chunks get meshed: the main-thread mesher and, when the page can run one, the mesh worker. */
export interface TerrainMeshing {
  mesher: ChunkMesher;
  meshWorkerFactory: MeshWorkerFactory | null;
}

export interface HighlightPair {
  tiles: TileHighlight;
  content: ContentHighlight;
  /** Lights the contents of the tiles and covers the rest with tile quads, in one colour. */
  show(tiles: readonly { x: number; y: number }[]): void;
  hide(): void;
}

export interface SessionTerrain {
  readonly renderer: TerrainRenderer;
  readonly world: EngineWorld;
  /**
   * Work panel task (#ffd84d), marking-tool preview (#8fe060), chop and mine hover (#49b4ff), and the
   * selected mark tool's job targets (#8fe060, its own layer so a drag's preview can show beside them).
   */
  readonly highlights: { task: HighlightPair; preview: HighlightPair; hover: HighlightPair; marks: HighlightPair };
  /**
   * Applies the drained outbox records: column changes rebuild before the frame is drawn; a wear band
   * change rebuilds the column's ground in the background and its grass; a flora pass redraws contents.
   */
  applyEvents(events: readonly OutboxEvent[]): void;
  update(frame: {
    dt: number;
    day: number;
    snow: number;
    target: { x: number; z: number };
    radius: number;
    camera: { x: number; z: number };
  }): void;
  dispose(): void;
}

function isNumberList(value: unknown): value is ArrayLike<number> {
  return value instanceof Float64Array || (Array.isArray(value) && value.every((v) => typeof v === 'number'));
}

/** The terrain's view of the engine world; views are asked for each time since engine memory can grow. */
export function terrainWorldOf(world: EngineWorld): TerrainWorld {
  return {
    width: world.width,
    height: world.height,
    seed: world.seed,
    heights: () => world.views().heights,
    flags: () => world.views().flags,
    contentCodes: () => world.views().contents,
    contentRecord: (x, y) => world.contentAt(x, y),
  };
}

const WEAR_BANDS: readonly WearBand[] = ['pristine', 'trodden', 'worn', 'hardpacked'];

/** The wear band of a tile from the engine's band view (pristine outside the world). */
export function wearBandReader(world: EngineWorld): (x: number, z: number) => WearBand {
  return (x, z) => {
    if (x < 0 || z < 0 || x >= world.width || z >= world.height) return 'pristine';
    return WEAR_BANDS[world.views().wearBands[z * world.width + x] ?? 0] ?? 'pristine';
  };
}

// Floors are drawn this much above the column top (the structure models' figure).
const FLOOR_THICKNESS = 0.06;

export function createSessionTerrain(scene: Scene, world: EngineWorld, meshing: TerrainMeshing): SessionTerrain {
  const renderer = createTerrainRenderer({
    world: terrainWorldOf(world),
    mesher: meshing.mesher,
    meshWorkerFactory: meshing.meshWorkerFactory,
    wearBandAt: wearBandReader(world),
  });
  scene.add(renderer.group);
  const floors = {
    inBounds: (x: number, y: number) => x >= 0 && y >= 0 && x < world.width && y < world.height,
    // Structure 3 is "floor" in the world's structure table.
    hasFloor: (x: number, y: number) => world.tables.structures[world.views().structures[y * world.width + x] ?? 0] === 'floor',
    floorThickness: FLOOR_THICKNESS,
  };
  const pair = (colour: number): HighlightPair => {
    const tiles = createTileHighlight(scene, renderer, floors, 0.5, false);
    const content = createContentHighlight(renderer);
    return {
      tiles,
      content,
      show(list) {
        tiles.show(content.show(list, colour), colour);
      },
      hide() {
        tiles.hide();
        content.hide();
      },
    };
  };
  const highlights = { task: pair(0xffd84d), preview: pair(0x8fe060), hover: pair(0x49b4ff), marks: pair(0x8fe060) };
  return {
    renderer,
    world,
    highlights,
    applyEvents(events) {
      for (const event of events) {
        if (event.type === 'column' && event.x >= 0 && event.y >= 0) renderer.updateColumn(event.x, event.y);
        else if (event.type === 'wearBand' && event.x >= 0 && event.y >= 0) renderer.updateWornColumn(event.x, event.y);
        else if (event.type === 'contentRepaint' && isNumberList(event.tiles)) renderer.refreshContents(event.tiles);
      }
    },
    update({ dt, day, snow, target, radius, camera }) {
      renderer.setAutumnDay(day);
      renderer.streamAround(target.x, target.z, radius, camera.x, camera.z);
      renderer.setSnowAccumulation(snow);
      renderer.update(dt);
      renderer.emitAutumnLeaves(dt);
    },
    dispose() {
      for (const h of Object.values(highlights)) {
        h.hide();
        h.tiles.dispose();
      }
      renderer.dispose();
    },
  };
}

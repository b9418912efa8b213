// Walking and paths as the page asks for them (the road tool, developer overlays): typed calls over the
// engine's navigation bindings. "No path" is a result ({found: false, cost: Infinity}), never an error.

import type { EngineModule, PathResult, SimulationHandle, TilePoint, TileSearchOptions, WalkableMask } from './types';

export type { PathResult, TilePoint, TileSearchOptions, WalkableMask } from './types';

export interface EngineNavigation {
  isWalkable(x: number, y: number): boolean;
  floorSpeedFactor(x: number, y: number): number;
  /** The colonists' planner: a capped tile search, then the portal graph across the map. */
  planPath(from: TilePoint, to: TilePoint): PathResult;
  findTilePath(from: TilePoint, to: TilePoint, options?: TileSearchOptions): PathResult;
  /** The connected walking region of a tile, or null where nobody can stand. */
  componentOf(x: number, y: number): string | null;
  accessTiles(x: number, y: number): TilePoint[];
  walkableMask(x0: number, y0: number, x1: number, y1: number): WalkableMask;
}

export function createEngineNavigation(engine: EngineModule, sim: SimulationHandle): EngineNavigation {
  return {
    isWalkable: (x, y) => engine.isWalkable(sim, x, y),
    floorSpeedFactor: (x, y) => engine.floorSpeedFactor(sim, x, y),
    planPath: (from, to) => engine.planPath(sim, from.x, from.y, to.x, to.y),
    // The binding always takes the options argument; undefined means the defaults.
    findTilePath: (from, to, options) => engine.findTilePath(sim, from.x, from.y, to.x, to.y, options),
    componentOf: (x, y) => engine.componentOf(sim, x, y),
    accessTiles: (x, y) => engine.accessTiles(sim, x, y),
    walkableMask: (x0, y0, x1, y1) => engine.walkableMask(sim, x0, y0, x1, y1),
  };
}

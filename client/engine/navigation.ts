// Walking and paths as the page asks for them (the road tool, developer overlays): typed calls over the
// engine's navigation bindings. "No path" is a result ({found: false, cost: Infinity}), never an error.

import type { EngineModule, SimulationHandle } from './types';

export interface TilePoint {
  x: number;
  y: number;
}

export interface PathResult {
  found: boolean;
  path: TilePoint[];
  cost: number;
}

export interface TileSearchOptions {
  maxStep?: number;
  maxRadius?: number;
  maxExpansions?: number;
  bounds?: { x0: number; y0: number; x1: number; y1: number };
}

export interface WalkableMask {
  x0: number;
  y0: number;
  width: number;
  height: number;
  /** 1 where a walker may stand, row by row. */
  mask: Uint8Array;
}

interface NavigationModuleFunctions {
  isWalkable(sim: SimulationHandle, x: number, y: number): boolean;
  floorSpeedFactor(sim: SimulationHandle, x: number, y: number): number;
  planPath(sim: SimulationHandle, sx: number, sy: number, gx: number, gy: number): PathResult;
  findTilePath(sim: SimulationHandle, sx: number, sy: number, gx: number, gy: number, options: TileSearchOptions | undefined): PathResult;
  componentOf(sim: SimulationHandle, x: number, y: number): string | null;
  accessTiles(sim: SimulationHandle, x: number, y: number): TilePoint[];
  walkableMask(sim: SimulationHandle, x0: number, y0: number, x1: number, y1: number): WalkableMask;
}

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
  const fns = engine as unknown as NavigationModuleFunctions;
  return {
    isWalkable: (x, y) => fns.isWalkable(sim, x, y),
    floorSpeedFactor: (x, y) => fns.floorSpeedFactor(sim, x, y),
    planPath: (from, to) => fns.planPath(sim, from.x, from.y, to.x, to.y),
    // The binding always takes the options argument; undefined means the defaults.
    findTilePath: (from, to, options) => fns.findTilePath(sim, from.x, from.y, to.x, to.y, options),
    componentOf: (x, y) => fns.componentOf(sim, x, y),
    accessTiles: (x, y) => fns.accessTiles(sim, x, y),
    walkableMask: (x0, y0, x1, y1) => fns.walkableMask(sim, x0, y0, x1, y1),
  };
}

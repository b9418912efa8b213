// What the structure, roof and crop renderers read of the world: column heights and the structure,
// floor and roof of each tile, the doors and gates, and this frame's openings. The session backs it with
// the engine's world views; a showcase backs it with hand-made tiles.

import type { EngineWorld } from '../../engine/world';

export type StructureName = 'wall' | 'door' | 'floor' | 'palisade' | 'gate';
export type FloorName = 'timber' | 'gravel' | 'flagstone';

/** A door's or gate's line of cells, first to last. */
export interface LineRecord {
  firstX: number;
  firstY: number;
  lastX: number;
  lastY: number;
  /** "ns" runs along y, "ew" along x. */
  orientation: 'ns' | 'ew';
  swing: 'positive' | 'negative';
}
export interface GateRecord extends LineRecord {
  id: number;
}

export interface StructureSource {
  readonly width: number;
  readonly height: number;
  readonly seed: number;
  inBounds(x: number, y: number): boolean;
  /** Column height in layers (0 outside the world). */
  heightAt(x: number, y: number): number;
  structureAt(x: number, y: number): StructureName | null;
  floorAt(x: number, y: number): FloorName | null;
  roofedAt(x: number, y: number): boolean;
  /** Rises whenever structures, doors, gates or roofs may have changed. */
  version(): number;
  doors(): readonly LineRecord[];
  gates(): readonly GateRecord[];
  /** One entry per door (1: to open), then per gate (1: open), in the order of doors() and gates(). */
  openings(): ArrayLike<number>;
}

const STRUCTURES: ReadonlyArray<StructureName | null> = [null, 'wall', 'door', 'floor', 'palisade', 'gate'];
const FLOORS: ReadonlyArray<FloorName | null> = [null, 'timber', 'gravel', 'flagstone'];

/** The source over the engine's world facade (views read afresh each call; lines re-read per version). */
export function engineStructureSource(world: EngineWorld): StructureSource {
  const { width, height } = world;
  const structureNames = world.tables.structures.map((n) => STRUCTURES.find((s) => s === n) ?? null);
  const floorNames = world.tables.floorMaterials.map((n) => FLOORS.find((s) => s === n) ?? null);
  const inBounds = (x: number, y: number): boolean => x >= 0 && y >= 0 && x < width && y < height && Number.isInteger(x) && Number.isInteger(y);
  return {
    width,
    height,
    seed: world.seed,
    inBounds,
    heightAt: (x, y) => (inBounds(x, y) ? world.views().heights[y * width + x]! : 0),
    structureAt: (x, y) => (inBounds(x, y) ? structureNames[world.views().structures[y * width + x]!] ?? null : null),
    floorAt: (x, y) => (inBounds(x, y) ? floorNames[world.views().floorMaterials[y * width + x]!] ?? null : null),
    roofedAt: (x, y) => inBounds(x, y) && (world.views().flags[y * width + x]! & 2) !== 0,
    version: () => world.version(),
    doors: () => world.doors(),
    gates: () => world.gates(),
    openings: () => world.openings(),
  };
}

// The module's TypeScript declaration (types.ts) and the built module must list the same names: a
// declared name the module lacks fails, and so does a function or class the module exports without a
// declaration. The lists below are typed against the interfaces, so TypeScript keeps them complete.

import { beforeAll, describe, expect, it } from 'vitest';
import { loadEngineForNode } from './node-loader';
import type { EngineModule, RawBindings, SimulationHandle } from './types';

const DECLARED_EXPORTS = {
  HEAPU8: true,
  SeededRandom: true, createSeededRandom: true, randomInt: true, hashInts: true, hashCoord2: true, hashCoord3: true,
  valueNoise2: true, valueNoise3: true, fractalNoise2: true, createSimClock: true,
  phaseAt: true, daylightFraction: true, secondsUntilPhase: true, dayOfYear: true, yearIndex: true, seasonOf: true,
  dayInSeason: true, daysUntilSeason: true, isSnowyDay: true, snowAccumulation: true, calendarTables: true,
  Simulation: true, newGame: true, restoreGame: true,
  worldInfo: true, worldVersion: true, worldViews: true, worldTables: true, worldContentAt: true, worldColumnAt: true,
  materialAtHeight: true, worldRecordText: true, worldChecksum: true, timeWorldGeneration: true,
  worldSetHeight: true, worldClearContents: true,
  isWalkable: true, floorSpeedFactor: true, planPath: true, findTilePath: true, componentOf: true, accessTiles: true,
  walkableMask: true,
  colonyTables: true, colonistRows: true, colonistRowsGeneration: true, colonyStorageHeader: true,
  colonistRecord: true, colonistSettings: true, colonyZones: true, colonyTasks: true, taskJobTargets: true, workGroups: true, workGroupTiles: true, activeJobAt: true,
  canPaintTile: true, snapStockpileAnchor: true, stockpilePaintMask: true,
  hearthTables: true, fireRows: true, torchRows: true, colonyBeds: true, warmthOverlay: true, lightOverlay: true,
  threatTables: true, wolfRows: true, threat: true, homeFlag: true, lineOfSight: true,
  wearBandNames: true, wornOverlayTiles: true,
  materialRecipes: true, materialOrders: true,
  equipmentTables: true, equipmentItems: true, equipmentStations: true, equipmentRacks: true,
  farmingTables: true, plotRows: true,
  worldDoorRows: true, worldGateRows: true, groundPiles: true,
  markValidity: true, markTargets: true,
  buildingTables: true, placementCheck: true, resolveTorch: true, fireplacePreview: true, stockpilePreview: true,
  demolitionTarget: true, planRoad: true, blueprintRows: true, buildingGroups: true, demolitionMarks: true,
  stationRecords: true, rackRecords: true,
  runHeadless: true,
  rawPhaseAt: true, rawDaylightFraction: true, rawSecondsUntilPhase: true, rawHashInts: true, rawCreateSimClock: true,
  SimClock: true,
} satisfies Record<keyof EngineModule | keyof RawBindings, true>;

const DECLARED_HANDLE_MEMBERS = {
  update: true, seekClock: true, seed: true, frameValues: true, frameSlots: true, frameOpenings: true, stepNames: true, drainEvents: true,
  serialize: true, runCommand: true, describeCommands: true, perfSizes: true, gameOver: true, fireGlowDarkness: true,
  delete: true,
} satisfies Record<keyof SimulationHandle, true>;

/** emscripten's own runtime members and embind's class machinery: not part of the game's surface. */
const RUNTIME_EXPORTS = new Set([
  'BindingError', 'InternalError', 'UnboundTypeError', 'getInheritedInstanceCount', 'getLiveInheritedInstances',
  'flushPendingDeletes', 'setDelayFunction', 'count_emval_handles', 'get_first_emval', 'stackSave', 'stackRestore',
  'run',
]);
const isRuntimeExport = (name: string): boolean => RUNTIME_EXPORTS.has(name) || name.startsWith('_') || name.startsWith('dynCall_');
/** embind's members of every class handle (delete among them, declared through EngineObject). */
const HANDLE_RUNTIME_MEMBERS = new Set(['constructor', 'isAliasOf', 'clone', 'delete', 'isDeleted', 'deleteLater']);

let engine: EngineModule;
beforeAll(async () => {
  engine = await loadEngineForNode();
});

describe('the engine module surface', () => {
  it('exports every declared name and declares every function and class it exports', () => {
    const exported = Object.keys(engine);
    const missing = Object.keys(DECLARED_EXPORTS).filter((name) => !exported.includes(name));
    const undeclared = exported.filter((name) => {
      const value: unknown = Reflect.get(engine, name);
      return typeof value === 'function' && !isRuntimeExport(name) && !(name in DECLARED_EXPORTS);
    });
    expect({ missing, undeclared }).toEqual({ missing: [], undeclared: [] });
  });

  it('gives the simulation handle exactly the declared members', () => {
    const prototype: object = engine.Simulation.prototype;
    const members = Object.getOwnPropertyNames(prototype).filter((name) => !HANDLE_RUNTIME_MEMBERS.has(name));
    const declared = Object.keys(DECLARED_HANDLE_MEMBERS).filter((name) => !HANDLE_RUNTIME_MEMBERS.has(name));
    expect(members.sort()).toEqual(declared.sort());
    expect(typeof Reflect.get(prototype, 'delete')).toBe('function');
  });
});

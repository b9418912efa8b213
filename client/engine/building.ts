// Construction as the page uses it: the placement tools' checks (a whole tile list per pointer move, typed
// arrays both ways, a reason code per tile), the torch, fireplace and stockpile previews, the destroy tool's
// target, the road planner, and the construction records (blueprints, roof blueprints, building groups,
// demolition marks, stations, racks), each re-read only when its change counter in the frame block moved.
// The page decides no rule: every check, footprint and route is the engine's.
//
// Placing, cancelling, demolishing and gate toggling are player commands: they run through the runner given
// (the interface's logged path), in the command table's text form "x,y;x,y" for tile lists.

import type { FrameBlock } from './frame-block';
import { tileListText, type CommandRunner } from './gathering';
import type {
  BlueprintKindName,
  BuildingGroupRecord,
  BuildingTables,
  CommandResult,
  DemolitionTargetRecord,
  EngineModule,
  FacingName,
  FireplacePreviewRecord,
  FloorMaterialName,
  LineOrientationName,
  PlacementCheckResult,
  PlacementOptions,
  PlacementReason,
  RackRecord,
  RoadStatus,
  SimulationHandle,
  StationRecord,
  StockpilePreviewRecord,
  SwingName,
  TilePoint,
  TorchSpotRecord,
} from './types';

export type {
  BlueprintKindName,
  BuildingGroupRecord,
  BuildingTables,
  DemolitionTargetRecord,
  FacingName,
  FireplacePreviewRecord,
  LineOrientationName,
  PlacementCheckResult,
  PlacementOptions,
  PlacementReason,
  RackRecord,
  RoadStatus,
  StationRecord,
  StockpilePreviewRecord,
  SwingName,
  TorchSpotRecord,
} from './types';
export type { CommandRunner } from './gathering';

export type RunKind = 'wall' | 'palisade' | 'floor';

/** The fields of a blueprint row the facade reads, by name (engine/economy/building.h kBlueprintRowFields). */
export const BLUEPRINT_ROW_FIELDS = [
  'kind', 'x', 'y', 'orientation', 'swing', 'facing', 'face', 'floorMaterial', 'group', 'jobId', 'workDuration',
  'cellStart', 'cellCount',
] as const;
type BlueprintRowField = (typeof BLUEPRINT_ROW_FIELDS)[number];

export interface BlueprintMaterialRecord {
  /** A good key ("timber", "stone-block", …). */
  material: string;
  /** Needed in all, and delivered so far. */
  qty: number;
  delivered: number;
}

/** One blueprint as the renderers and panels read it. */
export interface BlueprintRecord {
  kind: BlueprintKindName;
  /** The anchor tile. */
  x: number;
  y: number;
  /** Doors and gates: the line they run along. */
  orientation: LineOrientationName | null;
  swing: SwingName | null;
  /** Beds, racks, stations and fireplaces: the way they face. */
  facing: FacingName | null;
  /** A torch's wall face. */
  face: FacingName | null;
  floorMaterial: FloorMaterialName | null;
  group: number | null;
  /** The build job once offered (all delivered). */
  jobId: number | null;
  /** x, y pairs of the footprint (doors, gates, fireplaces, beds, racks, stockpiles); empty for one-tile kinds. */
  cells: Int32Array;
  materials: BlueprintMaterialRecord[];
}

export interface RoadPlan {
  status: RoadStatus;
  /** x, y pairs to pave, in route order. */
  tiles: Int32Array;
  /** Tiles in the plan (tiles.length / 2). */
  count: number;
}

export interface EngineBuilding {
  readonly tables: BuildingTables;

  // ---- previews, on demand ----
  /**
   * The placement verdict of each tile of `tiles` (x, y pairs): mask 1 = placeable, a reason code per tile
   * (`reasonName` turns it into text). Multi-tile kinds (door, gate, fireplace, bed, rack, stockpile) take one
   * anchor and give one verdict with their footprint in `cells`.
   */
  placementCheck(kind: BlueprintKindName, tiles: Int32Array, options?: PlacementOptions): PlacementCheckResult;
  /** The reason name of a code from placementCheck ("" for placeable). */
  reasonName(code: number): PlacementReason;
  /** The wall face a torch placed from a pointer at the tile goes on, or null. */
  resolveTorch(x: number, y: number): TorchSpotRecord | null;
  /** The auto-oriented 2 × 3 fireplace at a pointer, or the blocked ghost facing north. */
  fireplacePreview(x: number, y: number): FireplacePreviewRecord;
  /** The snapped 2 × 2 crate at a pointer; null outside the world. */
  stockpilePreview(x: number, y: number): StockpilePreviewRecord | null;
  /** What a destroy click at the tile would mark, or null for nothing there. */
  demolitionTarget(x: number, y: number): DemolitionTargetRecord | null;
  /**
   * The road tool's route from start to end, stamped with the width (1–6) and kept where the floor may go,
   * gates' opening cells included; "no-route" when no walkable path joins them, "nothing" when no tile can
   * be paved. Cached by the engine for the same start, end, width and world.
   */
  planRoad(start: TilePoint, end: TilePoint, width: number, floorMaterial?: FloorMaterialName): RoadPlan;

  // ---- records, re-read when their counter moves ----
  /** Structure blueprints in placement order. */
  blueprints(): readonly BlueprintRecord[];
  /** Roof blueprints in placement order. */
  roofBlueprints(): readonly BlueprintRecord[];
  /** The work panel's building rows, in the dispatcher's order. */
  groups(): readonly BuildingGroupRecord[];
  /** x, y pairs of every tile marked for demolition. */
  demolitionMarks(): Int32Array;
  stations(): readonly StationRecord[];
  racks(): readonly RackRecord[];

  // ---- player commands, through the runner ----
  /** One blueprint of any kind; false when the tile (or footprint) is not placeable. */
  place(kind: BlueprintKindName, x: number, y: number, options?: PlacementOptions, run?: CommandRunner): boolean;
  /** A run of walls, palisades or floors as one building group; its number, 0 when no tile passed. */
  placeRun(kind: RunKind, tiles: Int32Array, floorMaterial?: FloorMaterialName, run?: CommandRunner): number;
  /** Roofs on the roofable tiles as one group; its number, 0 when none was placed. */
  placeRoofs(tiles: Int32Array, run?: CommandRunner): number;
  cancelBlueprint(x: number, y: number, run?: CommandRunner): boolean;
  /** A work panel row: "build:x,y" or "build:group:N" (or any other work group id). */
  cancelGroup(id: string, run?: CommandRunner): boolean;
  /** The mark's job id, 0 when nothing was marked. */
  demolish(x: number, y: number, run?: CommandRunner): number;
  /** The gate's new open state (false for an unknown gate). */
  toggleGate(id: number, run?: CommandRunner): boolean;
}

function numberOf(result: CommandResult, key: string, command: string): number {
  const value = result[key];
  if (typeof value !== 'number' || !Number.isFinite(value)) throw new Error(`${command}: the engine's result has no number "${key}"`);
  return value;
}

function nameAt<T extends string>(names: readonly T[], index: number): T | null {
  return index >= 0 && index < names.length ? names[index]! : null;
}

/** Throws when the engine's tables or frame block lack what the page reads (a mismatched build). */
export function createEngineBuilding(
  engine: EngineModule,
  handle: SimulationHandle,
  frame: FrameBlock,
  runCommand: CommandRunner,
): EngineBuilding {
  const tables = engine.buildingTables();
  const slot = (name: string): number => {
    const at = frame.slotIndex(name);
    if (at < 0) throw new Error(`the engine's frame block has no slot "${name}"`);
    return at;
  };
  const blueprintsSlot = slot('blueprintsVersion');
  const queueSlot = slot('queueVersion');
  const worldSlot = slot('worldVersion');
  const stationsSlot = slot('stationsVersion');
  const racksSlot = slot('racksVersion');

  const fieldIndex = new Map(tables.blueprintRowFields.map((name, i) => [name, i]));
  const fields = {} as Record<BlueprintRowField, number>;
  for (const name of BLUEPRINT_ROW_FIELDS) {
    const at = fieldIndex.get(name);
    if (at === undefined) throw new Error(`the engine's blueprint rows have no field "${name}"`);
    fields[name] = at;
  }
  const materialFields: Array<{ material: number; qty: number; delivered: number }> = [];
  for (let m = 0; m < tables.materialSlots; m += 1) {
    const at = (name: string): number => {
      const i = fieldIndex.get(name);
      if (i === undefined) throw new Error(`the engine's blueprint rows have no field "${name}"`);
      return i;
    };
    materialFields.push({ material: at(`material${m}`), qty: at(`qty${m}`), delivered: at(`delivered${m}`) });
  }
  const stride = tables.blueprintRowFields.length;
  const floorNames = tables.floorMaterials as Array<FloorMaterialName | ''>;

  const decode = (roof: boolean): BlueprintRecord[] => {
    const { rows, cells } = engine.blueprintRows(handle, roof);
    const out: BlueprintRecord[] = [];
    for (let at = 0; at + stride <= rows.length; at += stride) {
      const v = (field: BlueprintRowField): number => rows[at + fields[field]]!;
      const materials: BlueprintMaterialRecord[] = [];
      for (const mf of materialFields) {
        const good = nameAt(tables.goods, rows[at + mf.material]!);
        if (good !== null) materials.push({ material: good, qty: rows[at + mf.qty]!, delivered: rows[at + mf.delivered]! });
      }
      const cellStart = v('cellStart');
      const floor = nameAt(floorNames, v('floorMaterial'));
      out.push({
        kind: nameAt(tables.kinds, v('kind')) ?? 'wall',
        x: v('x'),
        y: v('y'),
        orientation: nameAt(tables.orientations, v('orientation')),
        swing: nameAt(tables.swings, v('swing')),
        facing: nameAt(tables.facings, v('facing')),
        face: nameAt(tables.facings, v('face')),
        floorMaterial: floor === '' ? null : floor,
        group: v('group') >= 0 ? v('group') : null,
        jobId: v('jobId') >= 0 ? v('jobId') : null,
        cells: cells.slice(2 * cellStart, 2 * (cellStart + v('cellCount'))),
        materials,
      });
    }
    return out;
  };

  /** A read cached until the listed frame slots move. */
  const cached = <T>(slots: readonly number[], read: () => T): (() => T) => {
    let seen: number[] | null = null;
    let value: T;
    return () => {
      const values = frame.values;
      const now = slots.map((s) => values[s]!);
      if (seen === null || now.some((n, i) => n !== seen![i])) {
        value = read();
        seen = now;
      }
      return value;
    };
  };

  const blueprints = cached([blueprintsSlot], () => decode(false));
  const roofBlueprints = cached([blueprintsSlot], () => decode(true));
  const groups = cached([blueprintsSlot, queueSlot, worldSlot], () => engine.buildingGroups(handle));
  const marks = cached([queueSlot], () => engine.demolitionMarks(handle));
  const stations = cached([stationsSlot], () => engine.stationRecords(handle));
  const racks = cached([racksSlot], () => engine.rackRecords(handle));

  const placeArgs = (kind: string, x: number, y: number, options: PlacementOptions = {}): Record<string, unknown> => {
    const args: Record<string, unknown> = { kind, x, y };
    if (options.orientation !== undefined) args.orientation = options.orientation;
    if (options.swing !== undefined) args.swing = options.swing;
    if (options.face !== undefined) args.face = options.face;
    if (options.floorMaterial !== undefined) args.floorMaterial = options.floorMaterial;
    return args;
  };

  return {
    tables,
    placementCheck: (kind, tiles, options) => engine.placementCheck(handle, kind, tiles, options),
    reasonName: (code) => nameAt(tables.reasons, code) ?? '',
    resolveTorch: (x, y) => engine.resolveTorch(handle, x, y),
    fireplacePreview: (x, y) => engine.fireplacePreview(handle, x, y),
    stockpilePreview: (x, y) => engine.stockpilePreview(handle, x, y),
    demolitionTarget: (x, y) => engine.demolitionTarget(handle, x, y),
    planRoad(start, end, width, floorMaterial = 'timber') {
      const plan = engine.planRoad(handle, start.x, start.y, end.x, end.y, width, floorMaterial);
      return { status: plan.status, tiles: plan.tiles, count: plan.tiles.length / 2 };
    },
    blueprints,
    roofBlueprints,
    groups,
    demolitionMarks: marks,
    stations,
    racks,
    place(kind, x, y, options, run = runCommand) {
      return run('place', placeArgs(kind, x, y, options)).ok === true;
    },
    placeRun(kind, tiles, floorMaterial, run = runCommand) {
      const args: Record<string, unknown> = { kind, tiles: tileListText(tiles) };
      if (floorMaterial !== undefined) args.floorMaterial = floorMaterial;
      return numberOf(run('placeRun', args), 'group', 'placeRun');
    },
    placeRoofs(tiles, run = runCommand) {
      return numberOf(run('placeRoofs', { tiles: tileListText(tiles) }), 'group', 'placeRoofs');
    },
    cancelBlueprint(x, y, run = runCommand) {
      return run('cancelBlueprint', { x, y }).ok === true;
    },
    cancelGroup(id, run = runCommand) {
      return run('cancelGroup', { id }).ok === true;
    },
    demolish(x, y, run = runCommand) {
      return numberOf(run('demolish', { x, y }), 'jobId', 'demolish');
    },
    toggleGate(id, run = runCommand) {
      return run('toggleGate', { id }).open === true;
    },
  };
}

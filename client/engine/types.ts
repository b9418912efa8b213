// The engine module's whole JS surface, declared once: one interface per binding file of engine/wasm/,
// joined into EngineModule. Only client/engine/ sees the module itself; the rest of the page uses the
// facades built on these (engine.ts, core.ts, calendar.ts, world.ts, navigation.ts, colony.ts, events.ts).
// module-surface.test.ts holds this declaration equal to what the built module exports.

export type PhaseName = 'morning' | 'day' | 'evening' | 'night';
export type SeasonName = 'spring' | 'summer' | 'fall' | 'winter';
export type ScheduleName = 'standard' | 'winter';

export interface PhaseRecord {
  phase: PhaseName;
  index: number;
  elapsedInPhase: number;
  remainingInPhase: number;
}

/** A handle on engine memory; must be deleted when no longer used. */
export interface EngineObject {
  delete(): void;
}

/** An embind class as the module exports it (instances come from the module's own functions). */
export interface EngineClass<Instance> {
  readonly prototype: Instance;
}

// ---- core_bindings.cpp: randomness, hashes, noise, the stand-alone clock ----

export interface SeededRandomHandle extends EngineObject {
  next(): number;
  getState(): number;
  setState(value: number): void;
}

export interface SimClockOptions {
  timestep?: number;
  maxFrameDelta?: number;
  dayDuration?: number;
}

export interface SimClockHandle extends EngineObject {
  update(frameSeconds: number): number;
  reset(): void;
  seek(elapsed: number, tickCount?: number): void;
  readonly elapsed: number;
  readonly tickCount: number;
  readonly day: number;
  readonly secondsIntoDay: number;
  readonly timestep: number;
  readonly maxFrameDelta: number;
  readonly dayDuration: number;
}

export interface CoreFunctions {
  SeededRandom: EngineClass<SeededRandomHandle>;
  createSeededRandom(seed: number): SeededRandomHandle;
  randomInt(generator: SeededRandomHandle, lo: number, hi: number): number;
  hashInts(seed: number, values?: readonly number[]): number;
  hashCoord2(seed: number, x: number, y: number): number;
  hashCoord3(seed: number, x: number, y: number, z: number): number;
  valueNoise2(seed: number, x: number, y: number): number;
  valueNoise3(seed: number, x: number, y: number, z: number): number;
  fractalNoise2(seed: number, x: number, y: number, octaves: number): number;
  createSimClock(options?: SimClockOptions): SimClockHandle;
}

// ---- calendar_bindings.cpp ----

/** The names behind the frame block's "phase" and "season" slots, by index. */
export interface CalendarTables {
  phases: PhaseName[];
  seasons: SeasonName[];
}

export interface CalendarFunctions {
  phaseAt(secondsIntoDay: number, schedule?: ScheduleName): PhaseRecord;
  daylightFraction(secondsIntoDay: number, schedule?: ScheduleName): number;
  secondsUntilPhase(secondsIntoDay: number, schedule: ScheduleName | undefined, phase: string): number;
  dayOfYear(day: number): number;
  yearIndex(day: number): number;
  seasonOf(day: number): SeasonName | undefined;
  dayInSeason(day: number): number;
  daysUntilSeason(day: number, season: string): number;
  isSnowyDay(seed: number, day: number): boolean;
  snowAccumulation(seed: number, day: number): number;
  calendarTables(): CalendarTables;
}

// ---- simulation_bindings.cpp: the running game ----

/** One outbox record: its type (see events.ts), its tile (-1 when none), and the type's own fields. */
export type OutboxEvent = { type: string; x: number; y: number } & Record<string, unknown>;

/** A command's result: always a message, then whatever numbers the command reports. */
export type CommandResult = { message: string } & Record<string, unknown>;

export interface CommandParamDefinition {
  name: string;
  kind: 'number' | 'integer' | 'string' | 'boolean';
  required: boolean;
  /** Inclusive bounds of a number or integer. */
  min?: number;
  max?: number;
  /** The allowed texts of a string. */
  choices?: string[];
}

export interface CommandDefinition {
  name: string;
  summary: string;
  params: CommandParamDefinition[];
}

export interface NewGameOptions {
  seed: number;
  width?: number;
  height?: number;
}

export interface SimulationHandle extends EngineObject {
  /** dt: game seconds, already scaled; speed: the multiplier the page ran this frame at (0 while paused). */
  update(dt: number, speed: number): number;
  seekClock(seconds: number): void;
  readonly seed: number;
  /** The packed frame block: a view into engine memory, valid until engine memory grows. */
  frameValues(): Float64Array;
  /** The block's slot names by index (read once). */
  frameSlots(): string[];
  /** One byte per world door (1: to open), then per gate (1: open); a view taken afresh every frame. */
  frameOpenings(): Uint8Array;
  /** The steps some component registers, in run order. */
  stepNames(): string[];
  /** The session's outbox since the last drain, oldest first. */
  drainEvents(): OutboxEvent[];
  /** The whole game as its saved text (compact JSON). */
  serialize(): string;
  /** Runs one command of the command table; throws Error with the engine's message when refused. */
  runCommand(name: string, args: Record<string, unknown> | undefined): CommandResult;
  /** The command table: every command's name and parameters. */
  describeCommands(): CommandDefinition[];
  /** Counts for the performance overlay, in the engine's order. */
  perfSizes(): Record<string, number>;
  readonly gameOver: boolean;
  /** How strongly fires glow: 1 at night, 0 by day. */
  fireGlowDarkness(): number;
}

export interface SimulationFunctions {
  Simulation: EngineClass<SimulationHandle>;
  newGame(options: NewGameOptions): SimulationHandle;
  /** Throws Error with the engine's message for any text that cannot be restored. */
  restoreGame(snapshotText: string): SimulationHandle;
}

// ---- world_bindings.cpp and world_edit_bindings.cpp ----

export type Direction = 'north' | 'east' | 'south' | 'west';
export type MaterialName = 'water' | 'sand' | 'fertile_grass' | 'plain_grass' | 'rock' | 'dirt' | 'ore';
export type FloorMaterialName = 'timber' | 'gravel' | 'flagstone';

/** Per-tile arrays indexed y × width + x. */
export interface WorldViews {
  /** Column heights 0–32; below 6 a column is water unless its dry flag is set. */
  heights: Uint8Array;
  /** Surface material index into WorldTables.materials. */
  materials: Uint8Array;
  /** Bit 0 dry, bit 1 roofed. */
  flags: Uint8Array;
  /** 0 none, then index into WorldTables.floorMaterials. */
  floorMaterials: Uint8Array;
  /** 0 none, then index into WorldTables.structures. */
  structures: Uint8Array;
  /**
   * Content code: bits 0–3 the kind (index into WorldTables.contentKinds, 0 none). Above them by kind:
   * tree bits 4–5 species, 6–7 size; log the same plus bits 8–9 fall direction; grass bit 4 short,
   * 5 dry, 6 dormant; berry bush bit 4 barren, 5 depleted; flower and mushroom bits 4–6 stage + 1
   * (0 unset), bits 7–9 variety (0 none), mushroom bit 10 spent.
   */
  contents: Uint16Array;
  /** Ground wear band per tile as last reported: index into GroundFunctions.wearBandNames() (0 pristine). */
  wearBands: Uint8Array;
}

/** The names behind the small integers of the views, by index ("" where index 0 means none). */
export interface WorldTables {
  materials: MaterialName[];
  floorMaterials: string[];
  structures: string[];
  contentKinds: string[];
  treeSpecies: string[];
  treeSizes: string[];
  directions: Direction[];
  flowerStages: string[];
  flowerVarieties: string[];
  mushroomStages: string[];
  mushroomVarieties: string[];
  /** A door's or gate's line: "ns" runs along y, "ew" along x. */
  orientations: string[];
  swings: string[];
  /** Fields of worldDoorRows and worldGateRows, in order. */
  doorRowFields: string[];
  gateRowFields: string[];
}

export interface WorldInfo {
  width: number;
  height: number;
  seed: number;
  oceanEdge: Direction | null;
  version: number;
}

/** A content record with its saved fields ("type" first, then the kind's fields in their order). */
export type ContentRecord = { type: string } & Record<string, string | number | boolean | null>;

export interface ColumnRecord {
  height: number;
  material: MaterialName;
  contents: ContentRecord | null;
  dry: boolean;
  roofed: boolean;
  floorMaterial: FloorMaterialName | null;
}

export interface WorldFunctions {
  worldInfo(sim: SimulationHandle): WorldInfo;
  worldVersion(sim: SimulationHandle): number;
  worldViews(sim: SimulationHandle): WorldViews;
  worldTables(): WorldTables;
  worldContentAt(sim: SimulationHandle, x: number, y: number): ContentRecord | null;
  /** The world's doors, WorldTables.doorRowFields per row, in the world's order (a copy). */
  worldDoorRows(sim: SimulationHandle): Float64Array;
  /** The world's gates, WorldTables.gateRowFields per row, in the world's order (a copy). */
  worldGateRows(sim: SimulationHandle): Float64Array;
  worldColumnAt(sim: SimulationHandle, x: number, y: number): ColumnRecord;
  materialAtHeight(sim: SimulationHandle, x: number, y: number, h: number): MaterialName;
  worldRecordText(sim: SimulationHandle): string;
  /** The 16-hex-digit checksum of a generated 1088 × 1088 world's saved record. */
  worldChecksum(seed: number): string;
  /** Milliseconds to generate one world (benchmarks). */
  timeWorldGeneration(seed: number, width: number, height: number): number;
}

export interface WorldEditFunctions {
  /** Sets a column's height; returns the stored one. */
  worldSetHeight(sim: SimulationHandle, x: number, y: number, h: number): number;
  worldClearContents(sim: SimulationHandle, x: number, y: number): void;
}

// ---- navigation_bindings.cpp ----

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

export interface NavigationFunctions {
  isWalkable(sim: SimulationHandle, x: number, y: number): boolean;
  floorSpeedFactor(sim: SimulationHandle, x: number, y: number): number;
  planPath(sim: SimulationHandle, sx: number, sy: number, gx: number, gy: number): PathResult;
  findTilePath(
    sim: SimulationHandle, sx: number, sy: number, gx: number, gy: number, options: TileSearchOptions | undefined,
  ): PathResult;
  componentOf(sim: SimulationHandle, x: number, y: number): string | null;
  accessTiles(sim: SimulationHandle, x: number, y: number): TilePoint[];
  walkableMask(sim: SimulationHandle, x0: number, y0: number, x1: number, y1: number): WalkableMask;
}

// ---- colony_bindings.cpp: the colonists' rows, storage and the work queue ----

/** The names behind the rows' and the storage header's numbers, read once. */
export interface ColonyTables {
  /** The fields of one colonist's row, in order (rowStride of them). */
  rowFields: string[];
  rowStride: number;
  /** The row's "errand" by index (-1 none, -2 a kind not listed). */
  errandKinds: string[];
  /** The row's "state" by index. */
  activityStates: string[];
  /** The row's "jobType" by index (-1 none). */
  jobTypes: string[];
  /** The row's "jobPhase" by index: none, travel, work. */
  jobPhases: string[];
  /** The storage header's numbers: food, stored, capacity, then each material. */
  storageHeader: string[];
  /** The row's "activity" by index: what the colonist is doing, decided in the engine. */
  activityCodes: string[];
  /** The row's "tier" by index (-1 none): beginner, novice, skilled, master. */
  tiers: string[];
}

export type GoodCounts = Record<string, number>;

export interface ColonistRecord {
  id: number;
  name: string | null;
  label: string;
  x: number;
  y: number;
  state: string;
  skills: Record<string, number>;
  tiers: Record<string, string>;
  attributes: { strength: number; dexterity: number };
  workPriorities: Record<string, number>;
  carry: { weight: number; total: number; goods: GoodCounts };
  jobId: number | null;
  jobType: string | null;
  errand: string | null;
  stuck: boolean;
  /** How fast sleep restores this colonist (the card shows it to two decimals). */
  sleepRecoveryRate: number;
}

/** The weapon a colonist arms itself with: the best spare, one weapon type, or none. */
export type Loadout = 'auto' | 'quarterstaff' | 'bow' | 'spear' | 'shortsword' | 'unarmed';
export type Stance = 'fight' | 'flee';
export type Duty = 'work' | 'rest' | 'rest-until-rested' | 'rest-until-healed';
/** 0 never, 1 first, 2 normal (the default), 3 last. */
export type WorkPriority = 0 | 1 | 2 | 3;

/** The colonist card's settings of one colonist. */
export interface ColonistSettingsRecord {
  id: number;
  /** null when cleared: the label is then "Colonist " and the id. */
  name: string | null;
  label: string;
  loadout: Loadout;
  stance: Stance;
  duty: Duty;
  nightShift: boolean;
  /** Every work type ("farming" … "hauling") to its priority. */
  workPriorities: Record<string, WorkPriority>;
}

/** A pile of one good on one tile. */
export interface PileRecord {
  id: number;
  x: number;
  y: number;
  /** A good key ("wood", "stone", "timber", "stone-block", "thatch", …). */
  material: string;
  qty: number;
}

export interface ZoneRecord {
  id: number;
  /** [x, y, section] of every tile. */
  tiles: Array<[number, number, number]>;
  /** Good keys, "weapons" and "scrap" to whether the zone accepts them. */
  filter: Record<string, boolean>;
  roofed: boolean;
  capacity: number;
  stored: number;
  goods: GoodCounts;
  /** Of each food, the units already spoiling (0 for grain and the materials); trashed before the fresh ones. The engine always sends it; records built by hand may leave it out. */
  spoiling?: GoodCounts;
}

export interface TaskRecord {
  id: number;
  type: string;
  tileCount: number;
  remaining: number;
  standing: boolean;
  /** Ids of the colonists holding the task's claimed jobs. */
  holders: number[];
  open: number;
  claimed: number;
  /** Every open job of the task was found out of reach. */
  unreachable: boolean;
}

/** A material or build row's shortfall: this many of a good (its engine key) still missing. */
export interface MissingGood {
  good: string;
  qty: number;
}

/**
 * One row of the work panel: a work group as the dispatcher serves it, in the player's order. The id is
 * the group's id ("7", "build:group:3", "build:12,9", "farm:20,14", "harvest:all").
 */
export type WorkGroupRecord =
  | { id: string; kind: 'task'; type: string; tileCount: number; remaining: number; unreachable: boolean }
  | { id: string; kind: 'material'; orderId: number; recipe: string; requested: number; made: number; missing: MissingGood[] }
  | {
      id: string; kind: 'build'; structure: string; floorMaterial: string | null; tiles: number; grouped: boolean;
      building: boolean; missing: MissingGood[]; unreachable: boolean;
    }
  | { id: string; kind: 'plot'; x: number; y: number; tilling: boolean }
  | { id: string; kind: 'farmOrder'; order: 'sow' | 'harvest' | 'clear'; plots: number };

export interface ActiveJobRecord {
  id: number;
  type: string;
  taskId: number | null;
  state: 'open' | 'claimed' | 'done';
  assignedTo: number | null;
  x: number;
  y: number;
}

export interface ColonyFunctions {
  colonyTables(): ColonyTables;
  /** A view into engine memory: valid while colonistRowsGeneration holds and engine memory has not grown. */
  colonistRows(sim: SimulationHandle): Float64Array;
  colonistRowsGeneration(sim: SimulationHandle): number;
  /** A fresh copy of the storage header (see ColonyTables.storageHeader). */
  colonyStorageHeader(sim: SimulationHandle): Float64Array;
  colonistRecord(sim: SimulationHandle, id: number): ColonistRecord | null;
  colonistSettings(sim: SimulationHandle, id: number): ColonistSettingsRecord | null;
  colonyZones(sim: SimulationHandle): ZoneRecord[];
  colonyTasks(sim: SimulationHandle): TaskRecord[];
  /** [x, y] of the task's jobs not yet done. */
  taskJobTargets(sim: SimulationHandle, taskId: number): Array<[number, number]>;
  /** The work panel's rows in the player's order. */
  workGroups(sim: SimulationHandle): WorkGroupRecord[];
  /** [x, y] of one work group's tiles (jobs not done, blueprint anchors, plot anchors); [] for an unknown id. */
  workGroupTiles(sim: SimulationHandle, id: string): Array<[number, number]>;
  activeJobAt(sim: SimulationHandle, x: number, y: number): ActiveJobRecord | null;
  canPaintTile(sim: SimulationHandle, x: number, y: number): boolean;
  /** Goods lying loose on the ground, in the order dropped. */
  groundPiles(sim: SimulationHandle): PileRecord[];
  /** The corner of the 2 × 2 crate paintStockpile would paint for a tile; null outside the world. */
  snapStockpileAnchor(sim: SimulationHandle, x: number, y: number): TilePoint | null;
  /**
   * The stockpile preview's mask in one call: `tiles` is a flat [x0, y0, x1, y1, …] list; 1 where
   * canPaintTile accepts the pair, 0 elsewhere (and for pairs that name no world tile).
   */
  stockpilePaintMask(sim: SimulationHandle, tiles: number[]): Uint8Array;
}

// ---- hearth_bindings.cpp: fires, torches, beds, and the warmth and light overlays ----

/** The names behind the fire and torch rows' numbers, read once. */
export interface HearthTables {
  /** id, kind, x, y, orientation, fuel, keepStocked, burning. */
  fireRowFields: string[];
  /** id, mount, x, y, face, owner, fuel, lit. */
  torchRowFields: string[];
  /** A fire row's "kind" by index: campfire, fireplace. */
  fireKinds: string[];
  /** "orientation" and "face" by index: n, e, s, w (-1 for a campfire or a carried torch). */
  facings: string[];
  /** A torch row's "mount" by index: wall, carried. */
  torchMounts: string[];
}

export interface BedRecord {
  id: number;
  /** The corner tile; the bed covers 3 × 5 tiles (5 × 3 facing e or w). */
  x: number;
  y: number;
  orientation: 'n' | 'e' | 's' | 'w';
  owner: number | null;
  /** Who sleeps in it, or walks to it, tonight. */
  claimedBy: number | null;
  centerX: number;
  centerY: number;
}

export interface HearthFunctions {
  hearthTables(): HearthTables;
  /** A fresh copy: fireRowFields.length numbers per fire, in list order. */
  fireRows(sim: SimulationHandle): Float64Array;
  /** A fresh copy: torchRowFields.length numbers per torch, in list order. */
  torchRows(sim: SimulationHandle): Float64Array;
  colonyBeds(sim: SimulationHandle): BedRecord[];
  /** [x, y, room] of every tile a burning fire warms (room 1 for a fireplace's room, 0 for a ring). */
  warmthOverlay(sim: SimulationHandle): Array<[number, number, number]>;
  /** [x, y] of every tile a burning fire or wall torch lights. */
  lightOverlay(sim: SimulationHandle): Array<[number, number]>;
}

// ---- threats_bindings.cpp: the wolves' rows, the threat banner and the home flag ----

/** The names behind the wolf rows' numbers, read once. */
export interface ThreatTables {
  /** id, x, y, state, hp, maxHp, target. */
  wolfRowFields: string[];
  /** A wolf row's "state" by index: roaming, hunting, attacking, lurking, leaving. */
  wolfStates: string[];
}

/** The banner for the first wolf that is not leaving. */
export interface ThreatRecord {
  active: true;
  edge: 'north' | 'east' | 'south' | 'west';
  message: string;
}

export interface HomeFlagRecord {
  x: number;
  y: number;
  /** Seconds of rally left; 0 when no rally is on. */
  rallyRemaining: number;
}

export interface ThreatFunctions {
  threatTables(): ThreatTables;
  /** A fresh copy: wolfRowFields.length numbers per wolf, in pack order. */
  wolfRows(sim: SimulationHandle): Float64Array;
  threat(sim: SimulationHandle): ThreatRecord | null;
  homeFlag(sim: SimulationHandle): HomeFlagRecord;
  /** True when no wall, palisade or shut gate stands on the straight line between the tiles; false off the map. */
  lineOfSight(sim: SimulationHandle, ax: number, ay: number, bx: number, by: number): boolean;
}

// ---- farming_bindings.cpp: the farm plots' per-frame rows ----

/** The names behind the plot rows' numbers, read once. */
export interface FarmingTables {
  /** x, y (the anchor: the plot's top-left tile), state, stage, growth, pendingHarvest, harvestTotal. */
  plotRowFields: string[];
  /** A row's "state" by index: planned, tilled, growing, mature, withered. */
  plotStates: string[];
  /** The plot orders: sow, harvest, clear. */
  plotOrders: string[];
  /** A plot covers span × span tiles from its anchor. */
  span: number;
}

export interface FarmingFunctions {
  farmingTables(): FarmingTables;
  /** A fresh copy: plotRowFields.length numbers per plot, in the order placed; -1 for no pending harvest. */
  plotRows(sim: SimulationHandle): Float64Array;
}

// ---- gathering_bindings.cpp: the mark tools' preview and job targets ----

export interface GatheringFunctions {
  /**
   * 1 where a tile may carry a mark of the kind, 0 elsewhere (tiles outside the world included). `tiles`
   * is an Int32Array of x, y pairs, at most 65536 tiles; anything else is refused with a TypeError or
   * RangeError.
   */
  markValidity(sim: SimulationHandle, kind: string, tiles: Int32Array): Uint8Array;
  /** x, y pairs of every job of the kind's family not yet done, in queue order (a fresh copy). */
  markTargets(sim: SimulationHandle, kind: string): Int32Array;
}

// ---- building_bindings.cpp: placement checks, the road planner and the construction records ----

export type BlueprintKindName =
  | 'wall' | 'palisade' | 'floor' | 'door' | 'gate' | 'roof' | 'campfire' | 'fireplace'
  | 'bed' | 'rack' | 'torch' | 'bench' | 'forge' | 'stockpile';
export type FacingName = 'n' | 'e' | 's' | 'w';
export type LineOrientationName = 'ns' | 'ew';
export type SwingName = 'positive' | 'negative';
export type StationTypeName = 'bench' | 'forge';
/** The first placement rule a tile failed ("" for none). */
export type PlacementReason =
  | '' | 'outside' | 'water' | 'structure' | 'gate' | 'not-walkable' | 'blueprint' | 'reserved' | 'same-floor'
  | 'height' | 'bed' | 'rack' | 'not-roofable' | 'no-wall' | 'fire' | 'no-site';

/** The names behind the building reads' small integers, read once. */
export interface BuildingTables {
  /** Blueprint kinds by index. */
  kinds: BlueprintKindName[];
  /** Placement reasons by code: index 0 is "" (placeable). */
  reasons: PlacementReason[];
  /** The fields of one blueprint row, in order. */
  blueprintRowFields: string[];
  /** Goods by index (a row's material fields). */
  goods: string[];
  facings: FacingName[];
  orientations: LineOrientationName[];
  swings: SwingName[];
  /** Floor materials by index ("" at 0 for none). */
  floorMaterials: string[];
  /** How many material slots a blueprint row carries. */
  materialSlots: number;
}

/** A placement's options, as the kind needs them. */
export interface PlacementOptions {
  /** "ns" / "ew" for doors and gates; "n" / "e" / "s" / "w" for beds, racks and stations. */
  orientation?: LineOrientationName | FacingName;
  swing?: SwingName;
  /** A torch's wall face; without it each tile is resolved as a pointer (resolveTorch). */
  face?: FacingName;
  floorMaterial?: FloorMaterialName;
}

export interface PlacementCheckResult {
  /** 1 per placeable tile (multi-tile kinds: one entry for the anchor). */
  mask: Uint8Array;
  /** A reason code per entry, into BuildingTables.reasons (0 placeable). */
  reasons: Uint8Array;
  /** x, y pairs of a multi-tile kind's footprint (empty for single-tile kinds). */
  cells: Int32Array;
  /** A fireplace's resolved facing, a torch's resolved face (single tile), else null. */
  facing: FacingName | null;
  /** The wall tile a resolved torch goes on (single tile without a face), else null. */
  wall: TilePoint | null;
}

export interface TorchSpotRecord {
  /** The wall tile. */
  x: number;
  y: number;
  face: FacingName;
  ok: boolean;
}

export interface FireplacePreviewRecord {
  ok: boolean;
  reason: PlacementReason;
  /** The resolved facing, or "n" for the blocked ghost. */
  facing: FacingName;
  /** x, y pairs of the 2 × 3 footprint (the blocked ghost's when unresolved). */
  cells: Int32Array;
}

export interface StockpilePreviewRecord {
  /** The snapped 2 × 2 crate's corner. */
  anchor: TilePoint;
  ok: boolean;
  reason: PlacementReason;
  cells: Int32Array;
}

export type DemolitionTargetKind =
  | 'campfire' | 'fireplace' | 'bed' | 'rack' | 'torch' | 'bench' | 'forge' | 'door' | 'gate' | 'wall' | 'palisade'
  | 'floor' | 'plot';

export interface DemolitionTargetRecord {
  kind: DemolitionTargetKind;
  /** The tile the mark goes on. */
  anchor: TilePoint;
  /** x, y pairs of every tile the target covers. */
  tiles: Int32Array;
  /** A demolish job is already on it. */
  marked: boolean;
}

export type RoadStatus = 'ok' | 'no-route' | 'nothing';

export interface RoadPlanRecord {
  status: RoadStatus;
  /** x, y pairs of the tiles to pave, in route order. */
  tiles: Int32Array;
}

/** The raw blueprint rows of one map: blueprintRowFields.length numbers each, and their cells. */
export interface BlueprintRowsRecord {
  rows: Float64Array;
  /** x, y pairs; a row's cellStart and cellCount index pairs. */
  cells: Int32Array;
}

export interface BuildingGroupRecord {
  /** The work panel's id: "build:group:N" or "build:x,y". */
  id: string;
  group: number | null;
  /** The first blueprint's kind and anchor. */
  kind: BlueprintKindName;
  x: number;
  y: number;
  roof: boolean;
  tileCount: number;
  /** Materials still short, summed over the group (good key → units). */
  needs: Record<string, number>;
  /** Some blueprint's build job is held by a colonist. */
  claimed: boolean;
  /** Every blueprint of the group was found out of reach at the current world version. */
  unreachable: boolean;
}

export interface StationRecord {
  id: number;
  type: StationTypeName;
  x: number;
  y: number;
  orientation: FacingName;
}

export interface RackRecord {
  id: number;
  x: number;
  y: number;
  orientation: FacingName;
  /** x, y pairs of the three cells. */
  cells: Int32Array;
  center: TilePoint;
  /** Six weapon ids or nulls. */
  slots: Array<number | null>;
}

export interface BuildingFunctions {
  buildingTables(): BuildingTables;
  /**
   * One call per pointer move: `tiles` is an Int32Array of x, y pairs (at most 65536; exactly one for the
   * multi-tile kinds door, gate, fireplace, bed, rack and stockpile). Wrong types or values are refused with
   * a TypeError or RangeError.
   */
  placementCheck(sim: SimulationHandle, kind: string, tiles: Int32Array, options: PlacementOptions | undefined): PlacementCheckResult;
  resolveTorch(sim: SimulationHandle, x: number, y: number): TorchSpotRecord | null;
  fireplacePreview(sim: SimulationHandle, x: number, y: number): FireplacePreviewRecord;
  stockpilePreview(sim: SimulationHandle, x: number, y: number): StockpilePreviewRecord | null;
  demolitionTarget(sim: SimulationHandle, x: number, y: number): DemolitionTargetRecord | null;
  /** Cached by the engine for the same start, end, width, floor, world and blueprint versions. */
  planRoad(sim: SimulationHandle, sx: number, sy: number, ex: number, ey: number, width: number, floorMaterial: string): RoadPlanRecord;
  /** Structure blueprints (roof false) or roof blueprints (roof true), in placement order. */
  blueprintRows(sim: SimulationHandle, roof: boolean): BlueprintRowsRecord;
  buildingGroups(sim: SimulationHandle): BuildingGroupRecord[];
  /** x, y pairs of the active demolish jobs' targets. */
  demolitionMarks(sim: SimulationHandle): Int32Array;
  stationRecords(sim: SimulationHandle): StationRecord[];
  rackRecords(sim: SimulationHandle): RackRecord[];
}

// ---- runner_bindings.cpp: the headless runner (kelmarn-sim) inside the module ----

/** The runner's files and clock, supplied by its caller (node's files in engine/tools/kelmarn-sim.mjs). */
export interface HeadlessHost {
  /** The file's text, or anything else when it cannot be read. */
  readFile(path: string): string | null;
  /** true when written; a text is the reason it was not. */
  writeFile(path: string, text: string): true | string;
  nowMs(): number;
}

export interface HeadlessRun {
  code: number;
  out: string;
  err: string;
}

/** A tile worn past "pristine", for the wear overlay and the paving tool. */
export interface WornTile {
  x: number;
  y: number;
  band: 'trodden' | 'worn' | 'hardpacked';
}

export interface GroundFunctions {
  /** "pristine", "trodden", "worn", "hardpacked": the names of the wear band bytes. */
  wearBandNames(): string[];
  /** Every tile worn past "pristine" now, sorted by y, then x. */
  wornOverlayTiles(sim: SimulationHandle): WornTile[];
}

// ---- crafting_bindings.cpp: material orders (timber and stone blocks) ----

export type MaterialRecipeKey = 'TIMBER' | 'BLOCK';

export interface MaterialRecipe {
  key: MaterialRecipeKey;
  jobType: string;
  /** The good a batch takes, and how many of it. */
  input: string;
  inputPerBatch: number;
  output: string;
}

export interface MaterialOrder {
  id: number;
  recipeKey: MaterialRecipeKey;
  requestedOutput: number;
  remainingOutput: number;
  /** The order's standing task in the work panel. */
  taskId: number;
}

export interface CraftingFunctions {
  materialRecipes(): MaterialRecipe[];
  /** The open orders in the order they were made. */
  materialOrders(sim: SimulationHandle): MaterialOrder[];
}

// ---- equipment_bindings.cpp: tools and weapons, stations with their orders, racks ----

export type ItemLocation =
  | { kind: 'station'; id: number }
  | { kind: 'ground'; x: number; y: number }
  | { kind: 'equipped'; colonist: number }
  | { kind: 'rack'; id: number; slot: number };

export interface ItemRecord {
  id: number;
  kind: 'weapon' | 'tool';
  /** The recipe type: "quarterstaff", "bow", "spear", "shortsword", "stone-axe", "stone-pickaxe", … */
  type: string;
  quality: 'crude' | 'sturdy' | 'fine' | 'masterwork';
  durability: number;
  /** The current maximum: the quality's maximum × 0.85 per repair. */
  maximum: number;
  repairs: number;
  location: ItemLocation | null;
}

export interface EquipmentItems {
  weapons: ItemRecord[];
  tools: ItemRecord[];
}

export interface StationOrderRecord {
  id: number;
  kind: 'weapon' | 'tool';
  type: string;
  requestedOutput: number;
  remainingOutput: number;
  taskId: number;
}

export interface StationRepairRecord {
  id: number;
  kind: 'weapon' | 'tool';
  itemId: number;
  taskId: number;
  label: string;
  /** What the repair takes (each recipe input × 0.2 × how worn the item is, rounded up; none left at 0). */
  inputs: Array<{ good: string; qty: number }>;
}

export interface EquipmentStationRecord {
  id: number;
  type: 'bench' | 'forge';
  x: number;
  y: number;
  orientation: 'n' | 'e' | 's' | 'w';
  /** Weapon and tool orders together, in the order of their tasks in the work queue. */
  orders: StationOrderRecord[];
  repairs: StationRepairRecord[];
}

export interface EquipmentRackRecord {
  id: number;
  x: number;
  y: number;
  orientation: 'n' | 'e' | 's' | 'w';
  /** Six slots, each a weapon id or null. */
  slots: Array<number | null>;
}

export interface ItemRecipeRecord {
  type: string;
  kind: 'weapon' | 'tool';
  station: 'bench' | 'forge';
  /** The skill key ("carpentry", "smithing"). */
  skill: string;
  craftTime: number;
  baseDurability: number;
  /** Weapons: damage, reach and range (0 for tools). */
  damage: number;
  reach: number;
  range: number;
  /** Tools: the work bonus (0 for weapons). */
  workBonus: number;
  inputs: Array<{ good: string; qty: number }>;
}

export interface EquipmentTables {
  weapons: ItemRecipeRecord[];
  tools: ItemRecipeRecord[];
}

export interface EquipmentFunctions {
  /** The weapon and tool recipes, in table order. */
  equipmentTables(): EquipmentTables;
  equipmentItems(sim: SimulationHandle): EquipmentItems;
  equipmentStations(sim: SimulationHandle): EquipmentStationRecord[];
  equipmentRacks(sim: SimulationHandle): EquipmentRackRecord[];
}

export interface RunnerFunctions {
  runHeadless(args: string[], host: HeadlessHost): HeadlessRun;
}

// ---- the whole module ----

export interface EngineModule
  extends CoreFunctions,
    CalendarFunctions,
    SimulationFunctions,
    WorldFunctions,
    WorldEditFunctions,
    NavigationFunctions,
    ColonyFunctions,
    GroundFunctions,
    HearthFunctions,
    ThreatFunctions,
    CraftingFunctions,
    FarmingFunctions,
    GatheringFunctions,
    BuildingFunctions,
    EquipmentFunctions,
    RunnerFunctions {
  HEAPU8: Uint8Array;
}

/**
 * The full-arity bindings post.js finishes into the optional-argument shapes above. They are exports of the
 * module too, declared so the surface test knows them; page code calls the finished forms.
 */
export interface RawBindings {
  rawPhaseAt: unknown;
  rawDaylightFraction: unknown;
  rawSecondsUntilPhase: unknown;
  rawHashInts: unknown;
  rawCreateSimClock: unknown;
  /** The embind class under createSimClock's wrapper. */
  SimClock: unknown;
}

export type EngineFactory = (options?: { wasmBinary?: ArrayBuffer | Uint8Array }) => Promise<EngineModule>;

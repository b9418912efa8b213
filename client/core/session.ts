// The Game session: builds and owns one running game. The engine's Simulation holds every game rule;
// the session adds the page's parts (renderers and interface, as they arrive) and updates them each
// frame after the simulation has run.

import { createSimulation, restoreSimulation, type EngineModule, type EngineSimulation, type PhaseRecord, type SeasonName } from '../engine/engine';
import { settingsWithSave, type ColonistRows, type ColonistSettingsControls, type ColonyTables } from '../engine/colony';
import { createEventBus, type EventSubscriber } from '../engine/events';
import type { SceneRenderer } from '../render/scene-renderer';
import { createSessionScene, heightViewCameraWorld, type SessionScene } from '../render/session-scene';
import { createSessionTerrain, type SessionTerrain, type TerrainMeshing } from '../render/terrain/session-terrain';
import type { EngineWorld } from '../engine/world';
import { createColonistRenderer, type ColonistRenderer, type HeldItemView } from '../render/colonists/colonist-renderer';
import { createWolfRenderer, wolfFogSetting, type WolfRenderer } from '../render/threats/wolf-renderer';
import { createArrows, type Arrows } from '../render/effects/arrows';
import { isTreeCode } from '../render/flora/content-code';
import { createSessionEffects, type SessionEffects } from '../render/effects/session-effects';
import { createWorkWiggle } from '../render/effects/work-wiggle';
import { carriedTorchesReader, createSessionFires, fireViewsReader, type SessionFires } from '../render/effects/session-fires';
import type { FireView } from '../render/effects/fire-renderer';
import { createWorldGround } from '../render/world-ground';
import { createSessionBuildings, type SessionBuildings } from '../render/buildings/session-buildings';
import { wallTorchesReader } from '../render/buildings/wall-torch-renderer';
import { createSessionOverlays, type SessionOverlays } from '../render/overlays/session-overlays';
import { PLACEMENT_COLOURS } from '../ui/tools/tool-catalog';

export interface GameSummary {
  cause: string | null;
  daysSurvived: number;
  foodGathered: number;
  peakFood: number;
  tasksCompleted: number;
}

export interface GameSession {
  /**
   * Advances by dt seconds of game time (scaled, possibly 0) and reconciles every page part. speed is the
   * multiplier the frame ran at (0 while paused; 1 when not given), kept in the engine's frame block.
   */
  update(dt: number, speed?: number): void;
  dispose(): void;
  readonly day: number;
  readonly seed: number;
  readonly gameOver: boolean;
  readonly summary: GameSummary;
  tutorialHalting(): boolean;
  getPhase(): PhaseRecord;
  getDayFraction(): number;
  getSeason(): SeasonName;
  getDaysUntilWinter(): number;
  getSeasonProgress(): number;
  perfSizes(): Record<string, number>;
  /** The snapshot of this game as JSON text, taken between frames. */
  serialize(): string;
  /** This frame's simulation figures. */
  readonly perf: { simMs: number; ticks: number; systems: Map<string, number> };
  /** The engine's events, drained after every update and dispatched by type. */
  readonly events: EventSubscriber;
  /** The engine's handle, for the page parts and the developer tools. */
  readonly simulation: EngineSimulation;
  /** The colonist card's settings; every change that applied asks for a save at once. */
  readonly colonistSettings: ColonistSettingsControls;
  /** Asks for an immediate save (the page's controls whose changes must survive a crash). */
  readonly requestSave: () => void;
  /** The camera, sun shadow and daylight of this session; null when built without a scene (node tests). */
  readonly view: SessionScene | null;
  /** Land, water, flora and the tile highlights; null without a scene or a mesher. */
  readonly terrain: SessionTerrain | null;
  /** The colonists' figures; null without a scene. */
  readonly colonists: ColonistRenderer | null;
  /** The wolves and the health bars over them and over hurt colonists; null without a scene. */
  readonly wolves: WolfRenderer | null;
  /** Arrows flying and stuck; null without a scene. */
  readonly arrows: Arrows | null;
  /** Floating texts, tile badges, fish, snowfall and the fishing rings; null without a scene. */
  readonly effects: SessionEffects | null;
  /** Fires, their ground glow and the scene's pool of warm lights; null without a scene. */
  readonly fires: SessionFires | null;
  /** Walls, floors, doors, palisades and gates; null without a scene. */
  readonly buildings: SessionBuildings | null;
  /** The warmth, light and wear overlays and the stones beside gravel paths; null without a scene. */
  readonly overlays: SessionOverlays | null;
}

/** A new game from a seed, or a saved game's JSON text to restore. */
export type SessionSource = { seed: number; snapshot?: undefined } | { snapshot: string; seed?: undefined };

export type SessionOptions = SessionSource & SessionParts;

export interface SessionParts {
  engine: EngineModule;
  /** The page's renderer; the session adds its camera and scene parts to it. */
  scene?: SceneRenderer;
  /** Makes the terrain's meshers for this world; without it the stand-in meadow is shown. */
  terrainMeshing?: (world: EngineWorld) => TerrainMeshing | null;
  /** Whether a left-drag may pan the camera now (not while a tool or placement holds the pointer). */
  canPan?: () => boolean;
  /** Saves the game without waiting, after a player setting that should survive a crash. */
  requestSave?: () => void;
  /** The page's interface for this game: built with the session, updated after it every frame, disposed with it. */
  ui?: (session: GameSession) => SessionUi;
}

export interface SessionUi {
  /** dt is the frame's scaled game time, as the session was given it. */
  update(dt: number): void;
  /** A tutorial tip waits for its "Got it": game time stands still. */
  halting?(): boolean;
  dispose(): void;
}

/** Builds a session; throws when a snapshot cannot be restored (the caller starts a new game instead). */
export function createGameSession(options: SessionOptions): GameSession {
  // Restoring comes first: a snapshot that throws leaves nothing half-built behind.
  const simulation = options.snapshot !== undefined
    ? restoreSimulation(options.engine, options.snapshot)
    : createSimulation(options.engine, { seed: options.seed });
  const events = createEventBus();
  const perf = { simMs: 0, ticks: 0, systems: new Map<string, number>() };
  let disposed = false;
  // Camera and light over the engine's column heights; the terrain draws the world when it can be meshed.
  const world = options.scene ? simulation.world : null;
  const meshing = world && options.terrainMeshing ? options.terrainMeshing(world) : null;
  const view = options.scene && world
    ? createSessionScene({
        scene: options.scene,
        world: heightViewCameraWorld(world.width, world.height, () => world.views().heights),
        standInGround: meshing === null,
        canPan: options.canPan,
      })
    : null;
  const terrain = options.scene && world && meshing ? createSessionTerrain(options.scene.scene, world, meshing) : null;
  // Column changes rebuild their chunks before this frame is drawn.
  if (terrain) events.subscribe('column', (event) => terrain.applyEvents([event]));
  // Ground wear and flora: band changes repaint worn columns, flora passes redraw the tiles' contents.
  if (terrain) events.subscribe('wearBand', (event) => terrain.applyEvents([event]));
  if (terrain) events.subscribe('contentRepaint', (event) => terrain.applyEvents([event]));
  const ground = options.scene && world ? createWorldGround(world) : null;
  const fireViews = options.scene ? fireViewsReader(simulation.hearth) : null;
  let frameFires: readonly FireView[] = [];
  // The wolves' tile points by id, read once a frame for the fighters (rarely more than a few wolves).
  let frameWolves: ReadonlyMap<number, { x: number; y: number }> = new Map();
  const readWolves = (): Map<number, { x: number; y: number }> => {
    const rows = simulation.threats.wolves();
    const points = new Map<number, { x: number; y: number }>();
    for (let i = 0; i < rows.count; i++) {
      const at = i * rows.stride;
      points.set(rows.values[at + rows.fields.id]!, { x: rows.values[at + rows.fields.x]!, y: rows.values[at + rows.fields.y]! });
    }
    return points;
  };
  // The weapons and tools by id, rebuilt only when the equipment's cached record changes (weapon and tool
  // ids are separate counters, so each kind has its own map).
  let heldItems: unknown = null;
  let weaponsById = new Map<number, HeldItemView>();
  let toolsById = new Map<number, HeldItemView>();
  const refreshItems = (): void => {
    const items = simulation.equipment.items();
    if (items === heldItems) return;
    heldItems = items;
    weaponsById = new Map(items.weapons.map((w) => [w.id, { kind: 'weapon', type: w.type, durability: w.durability, maximum: w.maximum }]));
    toolsById = new Map(items.tools.map((t) => [t.id, { kind: 'tool', type: t.type, durability: t.durability, maximum: t.maximum }]));
  };
  const weaponTypes = (): ReadonlyMap<number, HeldItemView> => {
    refreshItems();
    return weaponsById;
  };
  const toolItems = (): ReadonlyMap<number, HeldItemView> => {
    refreshItems();
    return toolsById;
  };
  const colonists = options.scene && world && ground
    ? createColonistRenderer({
        colony: simulation.colony,
        ground,
        worldSeed: world.seed,
        beds: () => simulation.hearth.beds(),
        fires: () => frameFires,
        torches: carriedTorchesReader(simulation.hearth),
        wolves: () => frameWolves,
        weaponType: (id) => weaponTypes().get(id)?.type ?? null,
        weapons: weaponTypes,
        tools: toolItems,
      })
    : null;
  if (colonists && options.scene) options.scene.scene.add(colonists.group);
  const wolves = options.scene && ground
    ? createWolfRenderer({
        parent: options.scene.scene,
        ground,
        wolves: () => simulation.threats.wolves(),
        stateName: (index) => simulation.threats.stateName(index),
        colonists: () => simulation.colony.rows(),
        hasLineOfSight: (ax, ay, bx, by) => simulation.threats.hasLineOfSight(ax, ay, bx, by),
      })
    : null;
  const arrows: Arrows | null = options.scene && ground && world
    ? createArrows(options.scene.scene, ground, (x, y) => ground.inBounds(x, y) && isTreeCode(world.views().contents[y * world.width + x] ?? 0))
    : null;
  const statusCodes = colonists ? statusCodesOf(simulation.colony.tables) : null;
  const effects = options.scene && ground ? createSessionEffects(options.scene.scene, ground) : null;
  // Work on a tile shakes what stands there: bursts while picking or cutting, a knock at each blow, and
  // bursts of the plot's grain while it is harvested or sown (the farm renderer's standalone crop).
  const wiggles = terrain
    ? {
        burst: createWorkWiggle((x, y) => terrain.renderer.contentObjectAt(x, y), 'burst'),
        knock: createWorkWiggle((x, y) => terrain.renderer.contentObjectAt(x, y), 'impulse'),
        crops: createWorkWiggle((x, y) => buildings?.farms?.cropObjectAt(x, y) ?? null, 'burst'),
      }
    : null;
  // Blows and shots: the striker's gesture meets the hit; a shot flies as an arrow and a bow hit shows its
  // damage when the arrow arrives (the wolf's damage report right after it is skipped); melee damage and
  // bites show at once.
  const arrowHits = new Set<number>();
  if (colonists) {
    events.subscribe('attack', (event) => {
      colonists.notifyAttack(event.colonistId, event.ranged ? 'bow' : 'melee', event.wolfId);
      if (!event.ranged || !arrows) return;
      const from = colonistPoint(event.colonistId) ?? { x: event.x, y: event.y };
      if (event.hit) arrowHits.add(event.wolfId);
      let last = { x: event.wolfX, y: event.wolfY };
      arrows.spawn({
        from,
        to: { x: event.wolfX, y: event.wolfY },
        hit: event.hit,
        fromWorld: colonists.weaponWorldPos(event.colonistId),
        getTarget: () => {
          const now = readWolves().get(event.wolfId);
          if (now) last = now;
          return now ?? null;
        },
        onArrive: () => {
          if (event.damage > 0) effects?.texts.spawn(last, `-${Math.round(event.damage)}`, '#dfe7ec');
        },
      });
    });
    events.subscribe('wolfDamaged', (event) => {
      if (arrowHits.delete(event.wolfId)) return;
      effects?.texts.spawn({ x: event.x, y: event.y }, `-${Math.round(event.amount)}`, '#dfe7ec');
    });
    events.subscribe('colonistDamaged', (event) => {
      effects?.texts.spawn({ x: event.x, y: event.y }, `-${Math.round(event.amount)}`, '#ef6e5a');
      colonists.shake(event.colonistId);
    });
  }
  // A catch splashes beside the fished tile.
  if (effects) {
    events.subscribe('yield', (event) => {
      if (event.good === 'fish') effects.rings.splash(event);
    });
  }
  const fires = options.scene && ground && world
    ? createSessionFires(options.scene.scene, ground, world, () => frameFires, simulation.navigation.isWalkable)
    : null;
  // The carried torches shine from the same pool as the fires.
  if (fires && colonists) fires.addLights(() => colonists.lightSources());
  // A wall built or taken down, a gate opened or a column changed: the glows over it are worked out again.
  if (fires) {
    for (const type of ['structure', 'column'] as const) events.subscribe(type, (event) => fires.tileChanged(event.x, event.y));
  }
  const buildings = options.scene && world
    ? createSessionBuildings({
        scene: options.scene.scene,
        world,
        renderer: options.scene.renderer,
        camera: options.scene.camera,
        farming: {
          span: simulation.farming.tables.span,
          plotStates: simulation.farming.tables.plotStates,
          plots: () => simulation.farming.plots(),
        },
        storage: { zones: () => simulation.colony.zones(), beds: () => simulation.hearth.beds() },
        piles: () => simulation.colony.piles(),
        blueprints: () => simulation.building.blueprints(),
        roofBlueprints: () => simulation.building.roofBlueprints(),
        blockedColour: Number.parseInt(PLACEMENT_COLOURS.blocked.slice(1), 16),
        wallTorches: wallTorchesReader(() => simulation.hearth.torches(), simulation.hearth.tables),
        homeFlag: () => simulation.threats.homePoint(),
        equipment: {
          items: () => simulation.equipment.items(),
          stations: () => simulation.equipment.stations(),
          racks: () => simulation.equipment.racks(),
        },
      })
    : null;
  // The wall torches shine from the same pool (the ten nearest the target).
  const wallTorchLights = buildings?.torches;
  if (fires && wallTorchLights) fires.addLights(() => wallTorchLights.lightSources());
  if (buildings) {
    events.subscribe('structure', (event) => buildings.onStructureChanged(event.x, event.y));
    // A column raised or lowered under a wall or floor reshapes it.
    events.subscribe('column', (event) => buildings.onStructureChanged(event.x, event.y));
    events.subscribe('roof', (event) => buildings.onRoofChanged(event.x, event.y));
  }
  const overlays = options.scene && ground && world
    ? createSessionOverlays({
        parent: options.scene.scene,
        ground,
        world,
        hearth: simulation.hearth,
        isWalkable: (x, y) => simulation.navigation.isWalkable(x, y),
        wornTiles: () => world.wornOverlayTiles(),
      })
    : null;
  if (overlays && options.scene) overlays.prewarm(options.scene.renderer, options.scene.scene, options.scene.camera);
  if (overlays) {
    for (const type of ['structure', 'column'] as const) events.subscribe(type, (event) => overlays.tileChanged(event.x, event.y));
    events.subscribe('wearBand', () => overlays.wearChanged());
  }
  function colonistPoint(id: number): { x: number; y: number } | null {
    const rows = simulation.colony.rows();
    for (let i = 0; i < rows.count; i++) {
      const at = i * rows.stride;
      if (rows.values[at + rows.fields.id] === id) return { x: rows.values[at + rows.fields.x]!, y: rows.values[at + rows.fields.y]! };
    }
    return null;
  }
  let ui: SessionUi | null = null;
  const requestSave = options.requestSave ?? ((): void => {});
  const colonistSettings = settingsWithSave(simulation.colony.settings, requestSave);
  // The game over screen's figures come from the frame block; the cause from the last death heard.
  const summaryFrame = simulation.frame();
  const summarySlots = new Map(['daysSurvived', 'foodGathered', 'peakFood', 'tasksCompleted'].map((name) => [name, summaryFrame.slotIndex(name)]));
  let lastCause: string | null = null;
  events.subscribe('death', (event) => {
    lastCause = event.cause;
  });
  events.subscribe('gameOver', (event) => {
    lastCause = event.cause;
  });

  const session: GameSession = {
    update(dt, speed) {
      perf.ticks = simulation.update(dt, speed);
      // One read of the frame block for this frame's figures and the calendar.
      perf.simMs = simulation.simMs;
      perf.systems = simulation.stepTimes();
      const calendar = simulation.calendar();
      // Drained every frame, with or without a scene, so the outbox never grows unread.
      events.dispatch(simulation.drainEvents());
      // A shot's skip covers only the damage report of the same drain.
      arrowHits.clear();
      const frame = view?.update(calendar.phase, calendar.season);
      if (terrain && world && frame && options.scene) {
        const camera = options.scene.camera.position;
        terrain.update({
          dt,
          day: calendar.day,
          snow: options.engine.snowAccumulation(world.seed, calendar.day),
          target: frame.target,
          radius: frame.radius,
          camera: { x: camera.x, z: camera.z },
        });
      }
      if (frame && buildings) buildings.update(frame.target, frame.radius, dt);
      if (frame && overlays) overlays.update(frame.target, frame.radius);
      if (frame && wolves) {
        wolves.setFogOfWar(wolfFogSetting.on);
        wolves.update(dt * (speed ?? 1), frame.target, frame.radius);
      }
      if (frame && effects && world) {
        effects.update(dt, frame.target, frame.radius, options.engine.isSnowyDay(world.seed, calendar.day));
      }
      if (fireViews) frameFires = fireViews();
      if (colonists) frameWolves = readWolves();
      arrows?.update(dt * (speed ?? 1));
      if (colonists && statusCodes) {
        const status = colonistStatus(simulation.colony.rows(), statusCodes);
        colonists.setShivering(status.shivering);
        colonists.setTrembling(status.trembling);
        colonists.setColdBreath(calendar.season === 'winter');
        colonists.update(dt);
        // Trees being chopped shed leaves: 6.5 a second per tree.
        if (terrain && status.chopping.length > 0) terrain.renderer.emitChopLeaves(status.chopping, dt);
        if (wiggles) {
          wiggles.burst.update(status.burst);
          wiggles.crops.update(status.cropWork);
          for (const id of colonists.getChopStrikes()) {
            const tile = status.strikes.get(id);
            if (tile) wiggles.knock.strike(tile.x, tile.y);
          }
          wiggles.knock.update([]);
        }
        effects?.rings.update(status.fishing, dt);
      }
      // After the figures: their carried torches join the fires in the light pool.
      if (frame && fires) fires.update(dt, frame.target, frame.radius, simulation.fireGlowDarkness());
      effects?.updateTexts(dt);
      ui?.update(dt);
    },
    dispose() {
      if (disposed) return;
      disposed = true;
      ui?.dispose();
      colonists?.dispose();
      wolves?.dispose();
      arrows?.dispose();
      wiggles?.burst.reset();
      wiggles?.crops.reset();
      wiggles?.knock.reset();
      buildings?.dispose();
      overlays?.dispose();
      effects?.dispose();
      fires?.dispose();
      terrain?.dispose();
      view?.dispose();
      simulation.dispose();
    },
    get day() { return simulation.day; },
    get seed() { return simulation.seed; },
    get gameOver() { return simulation.gameOver; },
    get summary(): GameSummary {
      const count = (name: string): number => {
        const at = summarySlots.get(name) ?? -1;
        return at < 0 ? 0 : simulation.frame().values[at]!;
      };
      return {
        cause: lastCause,
        daysSurvived: simulation.gameOver ? count('daysSurvived') : simulation.day,
        foodGathered: count('foodGathered'),
        peakFood: count('peakFood'),
        tasksCompleted: count('tasksCompleted'),
      };
    },
    tutorialHalting: () => ui?.halting?.() ?? false,
    getPhase: () => simulation.calendar().phase,
    getDayFraction: () => simulation.calendar().dayFraction,
    getSeason: () => simulation.calendar().season,
    getDaysUntilWinter: () => simulation.calendar().daysUntilWinter,
    getSeasonProgress: () => simulation.calendar().seasonProgress,
    perfSizes: () => simulation.perfSizes(),
    serialize: () => simulation.serialize(),
    perf,
    events,
    simulation,
    colonistSettings,
    requestSave,
    view,
    terrain,
    colonists,
    wolves,
    arrows,
    effects,
    fires,
    buildings,
    overlays,
  };
  try {
    ui = options.ui?.(session) ?? null;
  } catch (error) {
    session.dispose();
    throw error;
  }
  return session;
}

interface StatusCodes {
  workPhase: number;
  sleeping: number;
  /** Job type indices whose work is chopping a tree. */
  chopJobs: Set<number>;
  /** Jobs whose tile shakes in bursts while worked: picking and cutting. */
  burstJobs: Set<number>;
  /** Jobs whose plot's grain shakes in bursts while worked: harvesting and sowing. */
  cropJobs: Set<number>;
  /** Jobs whose tile is knocked at each blow of the colonist's swing: chopping and breaking boulders. */
  strikeJobs: Set<number>;
  fishing: number;
}

const BURST_JOBS = new Set(['forage', 'harvest-grass', 'forage-mushroom']);
const CROP_JOBS = new Set(['farm-harvest', 'farm-sow']);

export function statusCodesOf(tables: ColonyTables): StatusCodes {
  const chopJobs = new Set<number>();
  const burstJobs = new Set<number>();
  const cropJobs = new Set<number>();
  const strikeJobs = new Set<number>();
  tables.jobTypes.forEach((type, i) => {
    if (type.includes('chop')) chopJobs.add(i);
    if (BURST_JOBS.has(type)) burstJobs.add(i);
    if (CROP_JOBS.has(type)) cropJobs.add(i);
    if (type.includes('chop') || type === 'break-boulder') strikeJobs.add(i);
  });
  return {
    workPhase: tables.jobPhases.indexOf('work'),
    sleeping: tables.activityStates.indexOf('sleeping'),
    chopJobs,
    burstJobs,
    cropJobs,
    strikeJobs,
    fishing: tables.jobTypes.indexOf('fishing'),
  };
}

export interface ColonistStatus {
  shivering: number[];
  trembling: number[];
  /** Trees being chopped (they shed leaves). */
  chopping: Array<{ x: number; y: number }>;
  /** Tiles shaking in bursts while awake colonists work them. */
  burst: Array<{ x: number; y: number }>;
  /** Plot tiles being harvested or sown (their grain shakes). */
  cropWork: Array<{ x: number; y: number }>;
  /** The tile each awake chopper or boulder breaker strikes, by colonist id. */
  strikes: Map<number, { x: number; y: number }>;
  /** Tiles fished from. */
  fishing: Array<{ x: number; y: number }>;
}

/** From this frame's rows: who shivers (cold past their own threshold), who trembles (very hungry), and the work in hand. */
export function colonistStatus(rows: ColonistRows, codes: StatusCodes): ColonistStatus {
  const { values, stride, fields } = rows;
  const out: ColonistStatus = { shivering: [], trembling: [], chopping: [], burst: [], cropWork: [], strikes: new Map(), fishing: [] };
  for (let at = 0; at + stride <= values.length; at += stride) {
    const id = values[at + fields.id]!;
    if (values[at + fields.cold]! >= 100 + values[at + fields.coldJitter]!) out.shivering.push(id);
    if (values[at + fields.hunger]! >= 175) out.trembling.push(id);
    if (values[at + fields.jobPhase] !== codes.workPhase || values[at + fields.state] === codes.sleeping) continue;
    const job = values[at + fields.jobType]!;
    const fx = values[at + fields.faceX]!;
    const fy = values[at + fields.faceY]!;
    const face = fx >= 0 && fy >= 0 ? { x: fx, y: fy } : null;
    if (face && codes.chopJobs.has(job)) out.chopping.push(face);
    if (face && codes.burstJobs.has(job)) out.burst.push(face);
    if (face && codes.cropJobs.has(job)) out.cropWork.push(face);
    if (face && codes.strikeJobs.has(job)) out.strikes.set(id, face);
    if (job === codes.fishing) {
      const tx = values[at + fields.targetX]!;
      const ty = values[at + fields.targetY]!;
      if (tx >= 0 && ty >= 0) out.fishing.push({ x: tx, y: ty });
    }
  }
  return out;
}

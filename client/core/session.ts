// The Game session: builds and owns one running game. The engine's Simulation holds every game rule;
// the session adds the page's parts (renderers and interface, as they arrive) and updates them each
// frame after the simulation has run.

import { createSimulation, restoreSimulation, type EngineModule, type EngineSimulation, type PhaseRecord, type SeasonName } from '../engine/engine';
import { createEventBus, type EventSubscriber } from '../engine/events';
import type { SceneRenderer } from '../render/scene-renderer';
import { createSessionScene, heightViewCameraWorld, type SessionScene } from '../render/session-scene';
import { createSessionTerrain, type SessionTerrain, type TerrainMeshing } from '../render/terrain/session-terrain';
import type { EngineWorld } from '../engine/world';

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
  /** The camera, sun shadow and daylight of this session; null when built without a scene (node tests). */
  readonly view: SessionScene | null;
  /** Land, water, flora and the tile highlights; null without a scene or a mesher. */
  readonly terrain: SessionTerrain | null;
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
      })
    : null;
  const terrain = options.scene && world && meshing ? createSessionTerrain(options.scene.scene, world, meshing) : null;
  // Column changes rebuild their chunks before this frame is drawn.
  if (terrain) events.subscribe('column', (event) => terrain.applyEvents([event]));
  // Ground wear and flora: band changes repaint worn columns, flora passes redraw the tiles' contents.
  if (terrain) events.subscribe('wearBand', (event) => terrain.applyEvents([event]));
  if (terrain) events.subscribe('contentRepaint', (event) => terrain.applyEvents([event]));

  return {
    update(dt, speed) {
      perf.ticks = simulation.update(dt, speed);
      // One read of the frame block for this frame's figures and the calendar.
      perf.simMs = simulation.simMs;
      perf.systems = simulation.stepTimes();
      const calendar = simulation.calendar();
      // Drained every frame, with or without a scene, so the outbox never grows unread.
      events.dispatch(simulation.drainEvents());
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
    },
    dispose() {
      if (disposed) return;
      disposed = true;
      terrain?.dispose();
      view?.dispose();
      simulation.dispose();
    },
    get day() { return simulation.day; },
    get seed() { return simulation.seed; },
    get gameOver() { return simulation.gameOver; },
    get summary(): GameSummary {
      return { cause: null, daysSurvived: simulation.day, foodGathered: 0, peakFood: 0, tasksCompleted: 0 };
    },
    // The tutorial does not exist yet: no tip ever holds the game.
    tutorialHalting: () => false,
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
    view,
    terrain,
  };
}

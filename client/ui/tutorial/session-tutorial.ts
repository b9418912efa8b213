// One game's tutorial: the tutorial module fed with one read of the engine's frame block a frame (the
// objective counts and the tip conditions), the tip triggers run after Play, and the outbox records that
// raise tips: a death (with the colonist's name and how it died), a broken tool, a shattered weapon, a
// wolf's arrival. Records the engine does not emit yet are wired by name and start working when their
// type joins the event table.

import type { EngineSimulation } from '../../engine/engine';
import { EVENT_TYPES, type EventSubscriber, type EventType } from '../../engine/events';
import type { TutorialStorage } from '../../persistence/tutorial-storage';
import { colonistName, deathCause } from '../event-texts';
import { markAllTipsSeenIfEmpty } from './progress';
import { createTipTriggers, type TipConditions } from './tip-triggers';
import type { TipKeyGuard } from './tip-key-guard';
import { createTutorial, type Tutorial, type TutorialActions, type TutorialView } from './tutorial';
import { deathTipBody, tipById, type TipText, type TutorialContext } from './tutorial-texts';

export interface SessionTutorialOptions {
  container: HTMLElement;
  simulation: EngineSimulation;
  events: EventSubscriber;
  storage: TutorialStorage;
  isStarted(): boolean;
  /** This game was restored from a save. */
  restored: boolean;
  keyGuard?: TipKeyGuard;
  warn?: (message: string) => void;
  /** Another view than the page's elements (tests). */
  makeView?: (actions: TutorialActions) => TutorialView;
}

export interface SessionTutorial {
  /** Once a frame: the triggers when started, then the tutorial's own update. */
  update(): void;
  isHalting(): boolean;
  /** The developer console's arming: a tip by id, optionally with another body. */
  armTipById(id: string, body?: string): boolean;
  readonly tutorial: Tutorial;
  dispose(): void;
}

/** Outbox records that raise a tip, by event type name. */
const RECORD_TIPS: ReadonlyArray<readonly [string, string]> = [
  ['toolBroken', 'first-tool-break'],
  ['weaponShattered', 'first-weapon-break'],
  ['wolfArrived', 'first-wolf'],
];

const CONTEXT_COUNTS = [
  'food', 'plots', 'wood', 'timber', 'stockpileSections', 'fueledFire', 'beds', 'colonists', 'stations',
  'shelteredFireplace', 'hungriest', 'stuckColonists',
] as const;
type ContextCount = (typeof CONTEXT_COUNTS)[number];

export function createSessionTutorial(options: SessionTutorialOptions): SessionTutorial {
  const { simulation, events, storage } = options;
  if (options.restored) markAllTipsSeenIfEmpty(storage);
  const frame = simulation.frame();
  const slots = new Map<ContextCount, number>();
  for (const name of CONTEXT_COUNTS) slots.set(name, frame.slotIndex(name));
  const fallSeason = ['fall', 'winter'];

  // One read of the block a frame serves the objectives and the triggers alike.
  let values = frame.values;
  const count = (name: ContextCount): number => {
    const at = slots.get(name)!;
    return at < 0 ? 0 : values[at]!;
  };
  // The counts when this game's session was made (the block is filled when the game is built).
  const stockpileBaseline = count('stockpileSections');
  const colonistBaseline = count('colonists');
  const contextNow = (): TutorialContext => ({
    foodUnits: count('food'),
    farmPlotCount: count('plots'),
    woodUnits: count('wood'),
    timberUnits: count('timber'),
    stockpileCount: count('stockpileSections'),
    stockpileBaseline,
    hasFueledFire: count('fueledFire') > 0,
    bedCount: count('beds'),
    colonistCount: count('colonists'),
    colonistBaseline,
    stationCount: count('stations'),
    hasShelter: count('shelteredFireplace') > 0,
  });
  const conditionsNow = (): TipConditions => {
    const calendar = simulation.calendar();
    return {
      hungry: count('hungriest') >= 100,
      winterNear: fallSeason.includes(calendar.season),
      storageFull: count('stuckColonists') > 0,
      night: calendar.phase.phase === 'night',
      stationBuilt: count('stations') > 0,
    };
  };

  const triggers = createTipTriggers();
  const tutorial = createTutorial({
    container: options.container,
    context: contextNow,
    storage,
    isGameOver: () => simulation.gameOver,
    onReplay: () => {
      values = frame.values;
      triggers.remember(conditionsNow());
    },
    keyGuard: options.keyGuard,
    warn: options.warn,
  }, options.makeView);
  const armById = (id: string, body?: string): boolean => {
    const tip: TipText | undefined = tipById(id);
    if (!tip) return false;
    return tutorial.armTip(body === undefined ? tip : { ...tip, body });
  };

  const unsubscribe: Array<() => void> = [
    events.subscribe('death', (e) => {
      armById('first-death', deathTipBody(colonistName(e.label, e.colonistId), deathCause(e.cause).verb));
    }),
  ];
  const known = new Set<string>(EVENT_TYPES);
  for (const [type, tip] of RECORD_TIPS) {
    if (known.has(type)) unsubscribe.push(events.subscribe(type as EventType, () => void armById(tip)));
  }

  return {
    update() {
      values = frame.values;
      if (options.isStarted()) {
        for (const id of triggers.evaluate(conditionsNow())) armById(id);
      }
      tutorial.update();
    },
    isHalting: () => tutorial.isHalting(),
    armTipById: armById,
    tutorial,
    dispose() {
      for (const stop of unsubscribe) stop();
      tutorial.dispose();
    },
  };
}

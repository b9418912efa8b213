// The session's outbox as the page hears it: ONE table of the event types the engine emits, each with
// its record's shape, and a small bus that hands every drained record to the handlers of its type, in
// the engine's order. The session drains after every update and every command and dispatches here.
// Later features add their types to EVENT_TYPES and EventRecords together; a test holds the table to
// the types the engine's sources emit.

import type { OutboxEvent } from './types';

/** A change at one tile: the column's height or material, its roof, a structure placed or removed. */
export type TileEvent = {
  type: 'column' | 'roof' | 'structure';
  x: number;
  y: number;
};

/** A colonist reached a new tier of a skill; shown as floating text (`text`, "⬆ Novice") at its tile. */
export type SkillUpEvent = {
  type: 'skillUp';
  x: number;
  y: number;
  colonistId: number;
  skill: string;
  tier: 'novice' | 'skilled' | 'master';
  text: string;
};

/** A tile's ground wear moved into another band; the terrain repaints its column and grass. */
export type WearBandEvent = {
  type: 'wearBand';
  x: number;
  y: number;
  band: 'pristine' | 'trodden' | 'worn' | 'hardpacked';
};

/**
 * One flora pass changed the contents of these tiles in place (grass dried, flowers bloomed, a bush bore
 * again): the terrain redraws their contents. `tiles` is flat, x, y, x, y, …; the record has no tile of
 * its own (x and y are -1).
 */
export type ContentRepaintEvent = {
  type: 'contentRepaint';
  x: number;
  y: number;
  tiles: ArrayLike<number>;
};
/**
 * A gathering completion gave `amount` of `good` (as rolled; the carry takes what fits), or a harvest
 * loaded it into the harvester's carry (as loaded), at the job's tile (a plot's anchor).
 */
export type YieldEvent = { type: 'yield'; x: number; y: number; colonistId: number; good: string; amount: number };

/** A fishing completion caught nothing, at the fished tile. */
export type CatchNoneEvent = { type: 'catchNone'; x: number; y: number; colonistId: number };

/** A farm plot's look changed at this tile (placed, tilled, sown, grown a stage, harvested, withered, removed). */
export type PlotChangedEvent = { type: 'plotChanged'; x: number; y: number };

/** A colonist ate, at its tile. */
export type EatEvent = { type: 'eat'; x: number; y: number; colonistId: number };

/** A colonist's health started to drain; label and tile captured at the event. */
export type HealthDrainEvent = { type: 'healthDrain'; x: number; y: number; colonistId: number; label: string; cause: string };

/** A colonist died; its label is captured before it is removed. */
export type DeathEvent = { type: 'death'; x: number; y: number; colonistId: number; label: string; cause: string };

/** Every colonist has died. */
export type GameOverEvent = { type: 'gameOver'; x: number; y: number; daysSurvived: number; cause: string };

/** A wolf came in from a land edge (none for one the developer placed), at its tile. */
export type WolfArrivedEvent = { type: 'wolfArrived'; x: number; y: number; wolfId: number; edge?: string };

/** Bites took `amount` of a colonist's health this step, at its tile (shown rounded, and the colonist shakes). */
export type ColonistDamagedEvent = { type: 'colonistDamaged'; x: number; y: number; colonistId: number; amount: number };

/**
 * A colonist struck at a wolf, from its tile: the weapon type ("none" bare-handed), whether it hit, the
 * damage, and whether a projectile flies to the wolf's rounded tile.
 */
export type AttackEvent = {
  type: 'attack';
  x: number;
  y: number;
  colonistId: number;
  wolfId: number;
  wolfX: number;
  wolfY: number;
  weapon: string;
  hit: boolean;
  damage: number;
  ranged: boolean;
};

/** A strike took `amount` of a wolf's health, at the wolf's tile. */
export type WolfDamagedEvent = { type: 'wolfDamaged'; x: number; y: number; wolfId: number; amount: number };

/** A colonist's weapon broke on a hit; label and tile captured at the event. */
export type WeaponShatteredEvent = {
  type: 'weaponShattered';
  x: number;
  y: number;
  colonistId: number;
  label: string;
  item: string;
  weaponId: number;
};

/** A wolf's first attack on a colonist (once per pair while wolves are about), at the colonist's tile. */
export type AttackedEvent = { type: 'attacked'; x: number; y: number; colonistId: number; label: string; wolfId: number };

/** A wolf was slain, at its tile; the killer (the colonist who last wounded it) when known. */
export type WolfKilledEvent = { type: 'wolfKilled'; x: number; y: number; wolfId: number; killerId?: number; label?: string };

/** The Crown sent a newcomer, at the entry tile. */
export type ReinforcementsEvent = { type: 'reinforcements'; x: number; y: number; colonistId: number; label: string };

/** The fifth spring: nobody came. No tile. */
export type NoReinforcementsEvent = { type: 'noReinforcements'; x: number; y: number };

/** Something the player would not want to lose happened (the flag moved, a rally, a newcomer): save now. */
export type SaveRequestedEvent = { type: 'saveRequested'; x: number; y: number; reason: string };

/** Each event type's record. */
export interface EventRecords {
  column: TileEvent & { type: 'column' };
  roof: TileEvent & { type: 'roof' };
  structure: TileEvent & { type: 'structure' };
  skillUp: SkillUpEvent;
  wearBand: WearBandEvent;
  contentRepaint: ContentRepaintEvent;
  yield: YieldEvent;
  catchNone: CatchNoneEvent;
  plotChanged: PlotChangedEvent;
  eat: EatEvent;
  healthDrain: HealthDrainEvent;
  death: DeathEvent;
  gameOver: GameOverEvent;
  wolfArrived: WolfArrivedEvent;
  colonistDamaged: ColonistDamagedEvent;
  attack: AttackEvent;
  wolfDamaged: WolfDamagedEvent;
  weaponShattered: WeaponShatteredEvent;
  attacked: AttackedEvent;
  wolfKilled: WolfKilledEvent;
  reinforcements: ReinforcementsEvent;
  noReinforcements: NoReinforcementsEvent;
  saveRequested: SaveRequestedEvent;
}

export type EventType = keyof EventRecords;

/** Every event type, in one list (kept complete against EventRecords by its type). */
export const EVENT_TYPES = Object.keys({
  column: true,
  roof: true,
  structure: true,
  skillUp: true,
  wearBand: true,
  contentRepaint: true,
  yield: true,
  catchNone: true,
  plotChanged: true,
  eat: true,
  healthDrain: true,
  death: true,
  gameOver: true,
  wolfArrived: true,
  colonistDamaged: true,
  attack: true,
  wolfDamaged: true,
  weaponShattered: true,
  attacked: true,
  wolfKilled: true,
  reinforcements: true,
  noReinforcements: true,
  saveRequested: true,
} satisfies Record<EventType, true>) as EventType[];

export type EventHandler<T extends EventType> = (event: EventRecords[T]) => void;

export interface EventSubscriber {
  /** Calls handler for every event of the type until the returned function is called. */
  subscribe<T extends EventType>(type: T, handler: EventHandler<T>): () => void;
}

export interface EventBus extends EventSubscriber {
  /** Hands each event to its type's handlers, in order. */
  dispatch(events: readonly OutboxEvent[]): void;
}

export interface EventBusOptions {
  /** Told about an event whose type is not in the table (a build mismatch); by default warned once per type. */
  onUnknown?(event: OutboxEvent): void;
}

export function isEventType(type: string): type is EventType {
  return (EVENT_TYPES as readonly string[]).includes(type);
}

/** The table's record shape is the contract for a type's events: an event of the type is that record. */
function isEventOf<T extends EventType>(event: OutboxEvent, type: T): event is OutboxEvent & EventRecords[T] {
  return event.type === type;
}

export function createEventBus(options: EventBusOptions = {}): EventBus {
  const handlers = new Map<EventType, Set<(event: OutboxEvent) => void>>();
  const warned = new Set<string>();
  const onUnknown =
    options.onUnknown ??
    ((event: OutboxEvent) => {
      if (warned.has(event.type)) return;
      warned.add(event.type);
      console.warn(`[kelmarn] the engine sent an event of unknown type "${event.type}"`);
    });
  return {
    subscribe(type, handler) {
      let set = handlers.get(type);
      if (!set) {
        set = new Set();
        handlers.set(type, set);
      }
      const wrapped = (event: OutboxEvent): void => {
        if (isEventOf(event, type)) handler(event);
      };
      set.add(wrapped);
      return () => void set.delete(wrapped);
    },
    dispatch(events) {
      for (const event of events) {
        if (!isEventType(event.type)) {
          onUnknown(event);
          continue;
        }
        const set = handlers.get(event.type);
        if (set) for (const handler of [...set]) handler(event);
      }
    },
  };
}

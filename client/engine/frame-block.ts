// The packed per-frame block as the page reads it: one Float64Array view over the engine's block,
// re-taken when WebAssembly memory grows, with slot indexes resolved by name once. Everything the page
// needs every frame (clock, calendar, this frame's figures, step timings, later the components' counts)
// is read from here; no per-figure calls, no per-entity objects.

import type { SimulationHandle } from './types';

/** The block's fixed header, as the engine lays it out (engine/session/frame_block.h). */
export const FRAME_HEADER_SLOTS = [
  'elapsed',
  'tickCount',
  'day',
  'secondsIntoDay',
  'dayFraction',
  'phase',
  'phaseElapsed',
  'phaseRemaining',
  'season',
  'dayInSeason',
  'daysUntilWinter',
  'seasonProgress',
  'ticks',
  'simMs',
  'speed',
] as const;

export type FrameSlotName = (typeof FRAME_HEADER_SLOTS)[number];

/** The prefix of the step timing slots: "step:<name>", milliseconds this frame. */
export const STEP_SLOT_PREFIX = 'step:';

export interface FrameBlock {
  /** The block's numbers; a fresh view whenever engine memory has grown since the last read. */
  readonly values: Float64Array;
  /** The header slots' indexes, resolved once. */
  readonly slots: Readonly<Record<FrameSlotName, number>>;
  /** A header slot's current value. */
  read(name: FrameSlotName): number;
  /** The index of any slot by name (counts later components add), or -1 when the engine has none. */
  slotIndex(name: string): number;
  /** The steps some component registers, in run order, with their timing slots. */
  readonly steps: ReadonlyArray<{ readonly name: string; readonly slot: number }>;
}

/** Throws when the engine's layout lacks a header slot the page reads (a mismatched build). */
export function createFrameBlock(handle: SimulationHandle): FrameBlock {
  const names = handle.frameSlots();
  const index = new Map(names.map((name, i) => [name, i]));
  const slotOf = (name: string): number => {
    const at = index.get(name);
    if (at === undefined) throw new Error(`the engine's frame block has no slot "${name}"`);
    return at;
  };
  const slots = Object.fromEntries(FRAME_HEADER_SLOTS.map((name) => [name, slotOf(name)])) as Record<FrameSlotName, number>;
  const steps = handle.stepNames().map((name) => ({ name, slot: slotOf(STEP_SLOT_PREFIX + name) }));
  let view = handle.frameValues();
  const current = (): Float64Array => {
    // Growing WebAssembly memory detaches every view over the old buffer (its length drops to 0).
    if (view.byteLength === 0) view = handle.frameValues();
    return view;
  };
  return {
    get values() { return current(); },
    slots,
    read: (name) => current()[slots[name]]!,
    slotIndex: (name) => index.get(name) ?? -1,
    steps,
  };
}

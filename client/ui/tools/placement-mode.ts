// The Build tool's placement state, free of the page: which item is being placed, its variant (a door's or
// gate's orientation and swing, a bed's, rack's or station's facing), whether the paving tools are in route
// mode and where the route starts, and the brush and route widths, which last for the whole game session.
// R, F, Escape and the wheel turn one state into the next; the Build tool keeps only the current state.

import { BUILD_ITEMS, type BuildItem } from './tool-catalog';
import { steppedWidth, type Tile } from './tool-geometry';

export type LineOrientation = 'ns' | 'ew';
export type Swing = 'positive' | 'negative';
export type Facing = 'n' | 'e' | 's' | 'w';

/** Doors and gates cycle these four; F jumps two, to the same orientation with the other swing. */
export const DOOR_VARIANTS: ReadonlyArray<{ orientation: LineOrientation; swing: Swing }> = [
  { orientation: 'ew', swing: 'positive' },
  { orientation: 'ns', swing: 'positive' },
  { orientation: 'ew', swing: 'negative' },
  { orientation: 'ns', swing: 'negative' },
];

/** Beds, racks and stations cycle their facing in this order. */
export const FACINGS: readonly Facing[] = ['n', 'e', 's', 'w'];

export interface PlacementState {
  /** The Build item being placed. */
  readonly item: string;
  /** Index into DOOR_VARIANTS or FACINGS; 0 for items without variants. */
  readonly variant: number;
  /** Paving only: the route mode, and its start once the first click set it. */
  readonly route: boolean;
  readonly routeStart: Tile | null;
}

/** What a placement passes to the engine with its kind. */
export interface VariantOptions {
  orientation?: LineOrientation | Facing;
  swing?: Swing;
}

const entryOf = (state: PlacementState): BuildItem | undefined => BUILD_ITEMS[state.item];

const variantCount = (entry: BuildItem | undefined): number => {
  if (!entry || entry.placement !== 'rotatable') return 1;
  return entry.usesF ? DOOR_VARIANTS.length : FACINGS.length;
};

/** Every placement starts at its first variant, outside route mode. */
export function beginPlacement(item: string): PlacementState {
  return { item, variant: 0, route: false, routeStart: null };
}

/**
 * R in a placement: the next variant (doors, gates, beds, racks, stations), or route mode on and off for
 * the paving tools, which ignore R with Shift held or while a drag or freehand stroke is under way.
 * Leaving route mode forgets its start.
 */
export function pressR(state: PlacementState, how: { shift?: boolean; dragging?: boolean } = {}): PlacementState {
  const entry = entryOf(state);
  if (!entry) return state;
  if (entry.placement === 'paving') {
    if (how.shift === true || how.dragging === true) return state;
    return { ...state, route: !state.route, routeStart: null };
  }
  const count = variantCount(entry);
  if (count === 1) return state;
  return { ...state, variant: (state.variant + 1) % count };
}

/** F flips a door or gate: two variants on, the same orientation with the other swing. Others ignore it. */
export function pressF(state: PlacementState): PlacementState {
  const entry = entryOf(state);
  if (!entry || !entry.usesF) return state;
  return { ...state, variant: (state.variant + 2) % DOOR_VARIANTS.length };
}

/** Escape: a route start is cleared first; otherwise the placement ends (null). */
export function pressEscape(state: PlacementState): PlacementState | null {
  if (state.route && state.routeStart !== null) return { ...state, routeStart: null };
  return null;
}

/** The route's first click sets its start; the second places and clears it (see setRouteStart(null)). */
export function setRouteStart(state: PlacementState, start: Tile | null): PlacementState {
  return state.route ? { ...state, routeStart: start } : state;
}

/** The orientation and swing (or facing) the current variant places with. */
export function variantOptions(state: PlacementState): VariantOptions {
  const entry = entryOf(state);
  if (!entry || entry.placement !== 'rotatable') return {};
  if (entry.usesF) {
    const variant = DOOR_VARIANTS[state.variant % DOOR_VARIANTS.length]!;
    return { orientation: variant.orientation, swing: variant.swing };
  }
  return { orientation: FACINGS[state.variant % FACINGS.length]! };
}

/** The paving widths; they last for the game session, across uses of the tools. */
export interface Widths {
  readonly brush: number;
  readonly route: number;
}

export const START_WIDTHS: Widths = { brush: 1, route: 4 };

/**
 * A wheel step over the canvas while paving: the route width in route mode, else the brush width, by one
 * (wheel up widens), kept within 1 … 6. A zero delta changes nothing.
 */
export function wheelWidths(widths: Widths, route: boolean, deltaY: number): Widths {
  if (deltaY === 0 || !Number.isFinite(deltaY)) return widths;
  const step = deltaY < 0 ? 1 : -1;
  return route ? { ...widths, route: steppedWidth(widths.route, step) } : { ...widths, brush: steppedWidth(widths.brush, step) };
}

// The placement tooltip's lines, free of the page: a title, a cost line, a warning (the blocked count,
// shown only above 0) and a hint, for each placement mode and state. The Build tool fills the tooltip from
// these and places it beside the pointer.

export interface TooltipLines {
  title: string;
  cost: string;
  /** "3 blocked", or "" when nothing is blocked. */
  warning: string;
  hint: string;
}

export type PavingMaterial = 'timber' | 'gravel' | 'flagstone';

/** Which Build item paves with which floor material. */
export const PAVING_MATERIALS: Readonly<Record<string, PavingMaterial>> = {
  floor: 'timber',
  gravel: 'gravel',
  flagstone: 'flagstone',
};

const PAVING = {
  timber: { name: 'Floor', short: 'Floor', cost: (n: number) => `🪚 ${n} timber` },
  gravel: { name: 'Gravel path', short: 'Gravel', cost: (n: number) => `🪨 ${n} stone` },
  flagstone: { name: 'Flagstone path', short: 'Flagstone', cost: (n: number) => `🧱 ${n} stone block` },
} as const;

export const TOOLTIP_HINTS = {
  brush: 'scroll: width · ⇧ drag: paint',
  painting: 'scroll: width',
  routeUnset: 'click: set start · scroll: width · R: leave route',
  routeSet: 'click: pave · scroll: width · Esc: cancel',
} as const;

/** The warning colour of the blocked count. */
export const TOOLTIP_WARNING_COLOUR = '#e6a07a';

/** The pointer's distance from the tooltip. */
export const TOOLTIP_OFFSET_PX = 22;

/** What paving a number of tiles costs: "🪚 4 timber", "🪨 4 stone", "🧱 4 stone block". */
export const pavingCost = (material: PavingMaterial, count: number): string => PAVING[material].cost(count);

const blockedText = (blocked: number): string => (blocked > 0 ? `${blocked} blocked` : '');

/** A wall or palisade run: "4 tiles long", "🪚 4 timber" or "🪵 4 wood". */
export function runTooltip(kind: 'wall' | 'palisade', length: number, placeable: number): TooltipLines {
  return {
    title: `${length} tiles long`,
    cost: kind === 'palisade' ? `🪵 ${placeable} wood` : `🪚 ${placeable} timber`,
    warning: blockedText(length - placeable),
    hint: '',
  };
}

/** The paving brush under the pointer, or a freehand stroke being painted with it. */
export function brushTooltip(
  material: PavingMaterial,
  width: number,
  count: number,
  placeable: number,
  painting: boolean,
): TooltipLines {
  const paving = PAVING[material];
  return {
    title: `${paving.name} · ${width} wide · ${count}`,
    cost: paving.cost(placeable),
    warning: blockedText(count - placeable),
    hint: painting ? TOOLTIP_HINTS.painting : TOOLTIP_HINTS.brush,
  };
}

/** A paving rectangle being dragged: floors give its size, paths their tile count. */
export function pavingRectTooltip(
  material: PavingMaterial,
  width: number,
  height: number,
  placeable: number,
): TooltipLines {
  const paving = PAVING[material];
  const count = width * height;
  return {
    title: material === 'timber' ? `${width} × ${height} tiles` : `${paving.short} path · ${count}`,
    cost: paving.cost(placeable),
    warning: blockedText(count - placeable),
    hint: TOOLTIP_HINTS.brush,
  };
}

/** Where the route tool stands: no start yet, or the planner's answer from the start to the pointer. */
export type RouteState =
  | { kind: 'unset' }
  | { kind: 'no-route' }
  | { kind: 'nothing' }
  | { kind: 'ok'; count: number };

export function routeTooltip(material: PavingMaterial, width: number, state: RouteState): TooltipLines {
  const lines = (title: string, cost: string, hint: string): TooltipLines => ({ title, cost, warning: '', hint });
  switch (state.kind) {
    case 'unset':
      return lines(`Road · ${width} wide`, 'click the start point, then the end', TOOLTIP_HINTS.routeUnset);
    case 'no-route':
      return lines('Road · no route', 'no walkable path between these points', TOOLTIP_HINTS.routeSet);
    case 'nothing':
      return lines('Road · nothing to pave', 'no buildable ground along this route', TOOLTIP_HINTS.routeSet);
    case 'ok':
      return lines(
        `Road · ${width} wide · ${state.count} ${state.count === 1 ? 'tile' : 'tiles'}`,
        PAVING[material].cost(state.count),
        TOOLTIP_HINTS.routeSet,
      );
  }
}

/** A roof rectangle: only roofable tiles count. */
export function roofTooltip(count: number, placeable: number): TooltipLines {
  return {
    title: 'Roof',
    cost: `🪵 ${placeable} wood · 🌿 ${placeable} thatch`,
    warning: blockedText(count - placeable),
    hint: '',
  };
}

export const FIREPLACE_TOOLTIP: TooltipLines = {
  title: 'Fireplace',
  cost: '🪨 15 stone · 🪵 8 wood',
  warning: '',
  hint: '',
};

/**
 * A one-piece placement (door, gate, bed, …): its name and cost, and when it does not fit, its footprint's
 * tile count blocked (the piece fits whole or not at all).
 */
export function pieceTooltip(title: string, cost: string, placeable: boolean, tiles = 1): TooltipLines {
  return { title, cost, warning: blockedText(placeable ? 0 : tiles), hint: '' };
}

/**
 * Where the tooltip's corner goes: 22 px from the pointer, on the side away from the hovered tile's
 * projected centre on each axis (right and below when the pointer is right of and below the centre, or
 * exactly on it). `size` is the tooltip's box, so a tooltip placed left or above ends 22 px short of the
 * pointer.
 */
export function tooltipPosition(
  pointer: { x: number; y: number },
  tileCentre: { x: number; y: number } | null,
  size: { width: number; height: number },
): { x: number; y: number } {
  const centre = tileCentre ?? pointer;
  const right = pointer.x >= centre.x;
  const below = pointer.y >= centre.y;
  return {
    x: right ? pointer.x + TOOLTIP_OFFSET_PX : pointer.x - TOOLTIP_OFFSET_PX - size.width,
    y: below ? pointer.y + TOOLTIP_OFFSET_PX : pointer.y - TOOLTIP_OFFSET_PX - size.height,
  };
}

// The Build menu's construction placements: wall and palisade runs, the paving tools (brush, rectangle,
// freehand stroke and route), roofs, and the one-piece placements (door, gate, bed, rack, bench, forge,
// campfire, fireplace, torch). Each pointer move asks the engine once for the whole tile list (a
// placeability mask, never one call per tile) and shows the answer with the placeable and blocked
// highlights and the tooltip; each release or click is one engine command, which checks every tile again.
// Farm, stockpile and Destroy are the zone tools' modes.

import type { Tile, TilePicking } from './tool-geometry';
import {
  brushTiles,
  gridLine,
  rectTiles,
  runTiles,
  tilePairArray,
  tilesOfPairs,
  uniqueTiles,
} from './tool-geometry';
import {
  beginPlacement,
  pressEscape,
  pressF,
  pressR,
  setRouteStart,
  START_WIDTHS,
  variantOptions,
  wheelWidths,
  type PlacementState,
  type VariantOptions,
  type Widths,
} from './placement-mode';
import {
  FIREPLACE_TOOLTIP,
  PAVING_MATERIALS,
  brushTooltip,
  pavingRectTooltip,
  pieceTooltip,
  roofTooltip,
  routeTooltip,
  runTooltip,
  type PavingMaterial,
  type RouteState,
  type TooltipLines,
} from './placement-tooltip';
import { BUILD_ITEMS, costText } from './tool-catalog';
import type { PlacementHighlights } from './zone-tools';

/** The placement options the engine takes with a kind. */
export interface BuildPlacementOptions extends VariantOptions {
  floorMaterial?: PavingMaterial;
}

/** The construction facade's parts the Build tool uses. */
export interface BuildEngine {
  placementCheck(
    kind: BuildKind,
    tiles: Int32Array,
    options?: BuildPlacementOptions,
  ): { mask: Uint8Array; cells: Int32Array };
  planRoad(
    start: Tile,
    end: Tile,
    width: number,
    floorMaterial?: PavingMaterial,
  ): { status: 'ok' | 'no-route' | 'nothing'; tiles: Int32Array; count: number };
  fireplacePreview(x: number, y: number): { ok: boolean; cells: Int32Array };
  resolveTorch(x: number, y: number): { x: number; y: number; ok: boolean } | null;
}

/** The engine's blueprint kinds the Build tool places. */
export type BuildKind =
  | 'wall' | 'palisade' | 'floor' | 'door' | 'gate' | 'roof' | 'campfire' | 'fireplace' | 'bed' | 'rack' | 'torch'
  | 'bench' | 'forge';

export interface BuildCommands {
  place(kind: BuildKind, x: number, y: number, options: BuildPlacementOptions): void;
  placeRun(kind: 'wall' | 'palisade' | 'floor', tiles: Int32Array, floorMaterial?: PavingMaterial): void;
  placeRoofs(tiles: Int32Array): void;
}

export interface BuildToolsOptions {
  engine: BuildEngine;
  commands: BuildCommands;
  picking: TilePicking;
  highlights: PlacementHighlights;
  /** Whether colonists can stand on a tile: a road starts only on such a tile (every tile without it). */
  isWalkable?(x: number, y: number): boolean;
}

export interface BuildPreview {
  tiles: Tile[];
  mask: number[];
}

export interface BuildTools {
  /** The placement under way, or null. */
  readonly state: PlacementState | null;
  readonly widths: Widths;
  /** A drag, freehand stroke or run is under way. */
  readonly dragging: boolean;
  readonly preview: BuildPreview | null;
  readonly tooltip: TooltipLines | null;
  /** Whether the tool places this Build item (the zone tools place the rest). */
  handles(item: string): boolean;
  enter(item: string): void;
  exit(): void;
  /** R in this placement (variants, or route mode for paving). */
  pressR(shift: boolean): void;
  pressF(): void;
  /** Escape: true when the placement stays (a route start was cleared), false when it ended. */
  escape(): boolean;
  /** A left press at a screen point; `shift` paints freehand with the paving tools. */
  down(sx: number, sy: number, shift: boolean): void;
  move(sx: number, sy: number): void;
  /** The pointer is over a tile (move's work once the tile is picked; the benchmark's entry). */
  hoverTile(tile: Tile): void;
  /** The left button came up; `click` when the pointer barely moved since the press. */
  up(sx: number, sy: number, click: boolean): void;
  /** The button came up over a tile (up's work once the tile is picked; the benchmark's entry). */
  releaseTile(tile: Tile | null, click: boolean): void;
  /** A wheel step over the canvas: true when it set a paving width (the camera must not zoom). */
  wheel(deltaY: number): boolean;
  leave(): void;
}

type Gesture =
  | { kind: 'run'; start: Tile; end: Tile }
  | { kind: 'rect'; start: Tile; end: Tile }
  | { kind: 'paint'; last: Tile; stamped: Tile[]; seen: Set<number> };

const PIECES: ReadonlySet<string> = new Set(['door', 'gate', 'bed', 'rack', 'bench', 'forge', 'campfire', 'fireplace', 'torch']);
const handled = (item: string): boolean => {
  const entry = BUILD_ITEMS[item];
  if (!entry) return false;
  return entry.placement === 'run' || entry.placement === 'paving' || entry.placement === 'roof' || PIECES.has(item);
};

/** Roofs are aimed at the top of the walls: this high over the ground (the wall height, world units). */
export const ROOF_PICK_LIFT = 1.25;

const tileKey = (tile: Tile): number => tile.y * 65536 + tile.x;
const sameTile = (a: Tile | null, b: Tile | null): boolean => a !== null && b !== null && a.x === b.x && a.y === b.y;
/** The title a one-piece placement shows: its label without the leading symbol. */
const pieceTitle = (label: string): string => label.replace(/^\S+\s/, '');

export function createBuildTools(options: BuildToolsOptions): BuildTools {
  const { engine, commands, picking, highlights } = options;
  let state: PlacementState | null = null;
  let widths: Widths = START_WIDTHS;
  let gesture: Gesture | null = null;
  let hovered: Tile | null = null;
  let preview: BuildPreview | null = null;
  let tooltip: TooltipLines | null = null;

  const entry = () => (state ? BUILD_ITEMS[state.item] : undefined);
  /** The tile under a screen point: for roofs, at the height of the walls they span. */
  const pickAt = (sx: number, sy: number): Tile | null =>
    state?.item === 'roof' && picking.pickRaised ? picking.pickRaised(sx, sy, ROOF_PICK_LIFT) : picking.pick(sx, sy);
  const material = (): PavingMaterial => PAVING_MATERIALS[state?.item ?? ''] ?? 'timber';
  const runKind = (): 'wall' | 'palisade' | 'floor' =>
    state?.item === 'palisade' ? 'palisade' : state?.item === 'wall' ? 'wall' : 'floor';

  const clear = (): void => {
    preview = null;
    tooltip = null;
    highlights.hide();
  };

  /** The engine's mask for a tile list, shown placeable or blocked. */
  const showChecked = (kind: BuildKind, tiles: Tile[], extra: BuildPlacementOptions = {}): number => {
    const { mask } = engine.placementCheck(kind, tilePairArray(tiles), extra);
    const list = Array.from(mask, (m) => (m === 1 ? 1 : 0));
    preview = { tiles, mask: list };
    const placeable: Tile[] = [];
    const blocked: Tile[] = [];
    tiles.forEach((tile, i) => (list[i] === 1 ? placeable : blocked).push(tile));
    highlights.show(placeable, blocked);
    return placeable.length;
  };

  /** A footprint of one verdict: all its tiles in one colour. */
  const showPiece = (tiles: Tile[], ok: boolean): void => {
    preview = { tiles, mask: tiles.map(() => (ok ? 1 : 0)) };
    if (ok) highlights.show(tiles, []);
    else highlights.show([], tiles);
  };

  const routeState = (end: Tile): RouteState => {
    const start = state!.routeStart!;
    const plan = engine.planRoad(start, end, widths.route, material());
    if (plan.status !== 'ok') {
      preview = { tiles: [], mask: [] };
      highlights.hide();
      return { kind: plan.status };
    }
    // The planner keeps only tiles the floor may go on: they all show placeable.
    const tiles = tilesOfPairs(plan.tiles);
    preview = { tiles, mask: tiles.map(() => 1) };
    highlights.show(tiles, []);
    return { kind: 'ok', count: plan.count };
  };

  /** The preview and tooltip for the pointer on a tile, as the gesture under way has it. */
  const refresh = (tile: Tile | null): void => {
    const item = entry();
    if (!state || !item || !tile) return clear();
    if (item.placement === 'run') {
      const tiles = gesture?.kind === 'run' ? runTiles(gesture.start, gesture.end) : [tile];
      const placeable = showChecked(runKind(), tiles);
      tooltip = runTooltip(runKind() === 'palisade' ? 'palisade' : 'wall', tiles.length, placeable);
      return;
    }
    if (item.placement === 'paving') {
      const floorMaterial = material();
      if (state.route) {
        if (state.routeStart === null) {
          showChecked('floor', [tile], { floorMaterial });
          tooltip = routeTooltip(floorMaterial, widths.route, { kind: 'unset' });
        } else {
          tooltip = routeTooltip(floorMaterial, widths.route, routeState(tile));
        }
        return;
      }
      if (gesture?.kind === 'rect' && !sameTile(gesture.start, gesture.end)) {
        const tiles = rectTiles(gesture.start, gesture.end);
        const placeable = showChecked('floor', tiles, { floorMaterial });
        const w = Math.abs(gesture.end.x - gesture.start.x) + 1;
        const h = Math.abs(gesture.end.y - gesture.start.y) + 1;
        tooltip = pavingRectTooltip(floorMaterial, w, h, placeable);
        return;
      }
      const painting = gesture?.kind === 'paint';
      const tiles = gesture?.kind === 'paint' ? gesture.stamped : brushTiles(tile, widths.brush, picking.world);
      const placeable = showChecked('floor', tiles, { floorMaterial });
      tooltip = brushTooltip(floorMaterial, widths.brush, tiles.length, placeable, painting);
      return;
    }
    if (item.placement === 'roof') {
      const tiles = gesture?.kind === 'rect' ? rectTiles(gesture.start, gesture.end) : [tile];
      const placeable = showChecked('roof', tiles);
      tooltip = roofTooltip(tiles.length, placeable);
      return;
    }
    if (item.placement === 'fireplace') {
      const ghost = engine.fireplacePreview(tile.x, tile.y);
      showPiece(tilesOfPairs(ghost.cells), ghost.ok);
      tooltip = { ...FIREPLACE_TOOLTIP, warning: ghost.ok ? '' : `${ghost.cells.length / 2} blocked` };
      return;
    }
    if (item.placement === 'torch') {
      // The torch goes on a wall face; with none near the pointer nothing is shown.
      const spot = engine.resolveTorch(tile.x, tile.y);
      if (!spot) return clear();
      showPiece([{ x: spot.x, y: spot.y }], spot.ok);
      tooltip = pieceTooltip(pieceTitle(item.label), costText(item), spot.ok);
      return;
    }
    const kind = state.item as BuildKind;
    const check = engine.placementCheck(kind, tilePairArray([tile]), variantOptions(state));
    const ok = check.mask[0] === 1;
    const cells = check.cells.length > 0 ? tilesOfPairs(check.cells) : [tile];
    showPiece(cells, ok);
    tooltip = pieceTooltip(pieceTitle(item.label), costText(item), ok, cells.length);
  };

  const exit = (): void => {
    state = null;
    gesture = null;
    hovered = null;
    clear();
  };

  const stamp = (paint: Extract<Gesture, { kind: 'paint' }>, tile: Tile): void => {
    for (const step of gridLine(paint.last, tile)) {
      for (const t of brushTiles(step, widths.brush, picking.world)) {
        const key = tileKey(t);
        if (paint.seen.has(key)) continue;
        paint.seen.add(key);
        paint.stamped.push(t);
      }
    }
    paint.last = tile;
  };

  const hoverTile = (tile: Tile): void => {
    if (!state || sameTile(tile, hovered)) return;
    hovered = tile;
    if (gesture?.kind === 'run' || gesture?.kind === 'rect') gesture.end = tile;
    else if (gesture?.kind === 'paint') stamp(gesture, tile);
    refresh(tile);
  };

  const releaseTile = (tile: Tile | null, click: boolean): void => {
    const item = entry();
    if (!state || !item) return;
    const done = gesture;
    gesture = null;
    if (done?.kind === 'run') {
      commands.placeRun(runKind(), tilePairArray(runTiles(done.start, done.end)));
    } else if (done?.kind === 'paint') {
      commands.placeRun('floor', tilePairArray(done.stamped), material());
    } else if (done?.kind === 'rect') {
      // A click without movement places the brush square.
      const tiles = item.placement === 'paving' && sameTile(done.start, done.end)
        ? brushTiles(done.start, widths.brush, picking.world)
        : rectTiles(done.start, done.end);
      if (item.placement === 'roof') commands.placeRoofs(tilePairArray(tiles));
      else commands.placeRun('floor', tilePairArray(uniqueTiles(tiles)), material());
    } else if (click && tile) {
      if (item.placement === 'paving' && state.route) {
        if (state.routeStart === null) {
          if (options.isWalkable?.(tile.x, tile.y) !== false) state = setRouteStart(state, tile);
        } else {
          const plan = engine.planRoad(state.routeStart, tile, widths.route, material());
          if (plan.status === 'ok') commands.placeRun('floor', plan.tiles, material());
          state = setRouteStart(state, null);
        }
      } else if (PIECES.has(state.item)) {
        commands.place(state.item as BuildKind, tile.x, tile.y, variantOptions(state));
      }
    }
    // The world changed under the pointer: show the preview afresh.
    if (tile) hovered = tile;
    refresh(hovered);
  };
  return {
    get state() { return state; },
    get widths() { return widths; },
    get dragging() { return gesture !== null; },
    get preview() { return preview; },
    get tooltip() { return tooltip; },
    handles: handled,
    enter(item) {
      state = handled(item) ? beginPlacement(item) : null;
      gesture = null;
      hovered = null;
      clear();
    },
    exit,
    pressR(shift) {
      if (!state) return;
      state = pressR(state, { shift, dragging: gesture !== null });
      refresh(hovered);
    },
    pressF() {
      if (!state) return;
      state = pressF(state);
      refresh(hovered);
    },
    escape() {
      if (!state) return false;
      const next = pressEscape(state);
      if (next === null) {
        exit();
        return false;
      }
      state = next;
      refresh(hovered);
      return true;
    },
    down(sx, sy, shift) {
      const item = entry();
      if (!state || !item) return;
      const tile = pickAt(sx, sy);
      if (!tile) return;
      hovered = tile;
      if (item.placement === 'run') gesture = { kind: 'run', start: tile, end: tile };
      else if (item.placement === 'roof') gesture = { kind: 'rect', start: tile, end: tile };
      else if (item.placement === 'paving' && !state.route) {
        if (shift) {
          const paint: Extract<Gesture, { kind: 'paint' }> = { kind: 'paint', last: tile, stamped: [], seen: new Set() };
          stamp(paint, tile);
          gesture = paint;
        } else {
          gesture = { kind: 'rect', start: tile, end: tile };
        }
      }
      refresh(tile);
    },
    move(sx, sy) {
      if (!state) return;
      const tile = pickAt(sx, sy);
      if (tile) return hoverTile(tile);
      // Off the world mid-gesture the last preview stays; otherwise nothing is shown.
      if (gesture === null) {
        hovered = null;
        clear();
      }
    },
    hoverTile,
    up(sx, sy, click) {
      releaseTile(pickAt(sx, sy) ?? hovered, click);
    },
    releaseTile: (tile, click) => releaseTile(tile, click),
    wheel(deltaY) {
      if (!state || entry()?.placement !== 'paving') return false;
      const next = wheelWidths(widths, state.route, deltaY);
      if (next !== widths) {
        widths = next;
        refresh(hovered);
      }
      return true;
    },
    leave() {
      if (gesture !== null) return;
      hovered = null;
      clear();
    },
  };
}

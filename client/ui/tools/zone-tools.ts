// The zone placements and Destroy: Stockpile (a 2 × 2 crate snapped to a zone it touches), Farm (a 4 × 4
// plot; a pointer inside a plot snaps one plot across its nearest edge, so plots tile edge to edge) and
// Destroy (a click on a crate removes its whole section; anywhere else it marks what stands there for
// demolition, the hovered target highlighted first). The page decides no
// rule: each click is one engine command, and the engine checks the placement again. The preview asks the
// engine once per hovered tile for the whole footprint (the crate's mask, the plot's snapped anchor and
// whether it fits), never once per tile.

import type { CommandResult, EngineSimulation } from '../../engine/engine';
import type { Tile, TilePicking } from './tool-geometry';
import { TRASH_FIRST } from './tool-catalog';

export type ZoneMode = 'stockpile' | 'farm' | 'destroy';

/** Two highlight layers: tiles that can be placed, and tiles that cannot. */
export interface PlacementHighlights {
  show(placeable: readonly Tile[], blocked: readonly Tile[]): void;
  hide(): void;
}

export interface ZoneToolsOptions {
  simulation: EngineSimulation;
  /** Runs a player command (the page's one path for gestures); the simulation's runCommand by default. */
  run?(name: string, args: Record<string, unknown>): CommandResult;
  picking: TilePicking;
  highlights: PlacementHighlights;
  /** A refusal to show above the toolbar. */
  flash(text: string, ms: number): void;
  /** The crate a stockpile click would make, drawn over its tiles; none without it. */
  crateGhost?: { show(tiles: readonly Tile[], valid: boolean): void; hide(): void };
  /** What a Destroy click would mark, and the mark itself; without it Destroy only removes crates. */
  demolition?: {
    /** x, y pairs of the target's tiles, or null for nothing there. */
    target(x: number, y: number): { tiles: ArrayLike<number> } | null;
    demolish(x: number, y: number): void;
  };
}

export interface ZoneTools {
  readonly mode: ZoneMode | null;
  enter(mode: ZoneMode): void;
  exit(): void;
  /** The pointer moved to a screen point (pixels). */
  hover(sx: number, sy: number): void;
  /** A click at a screen point: the mode's command. */
  click(sx: number, sy: number): void;
  /** The pointer left the canvas. */
  leave(): void;
  /** The footprint's tiles and mask of the current preview (crate or plot), for the browser tests. */
  readonly preview: { tiles: Tile[]; mask: number[] } | null;
  /** Destroy: the tile under the pointer while something there would be taken down, else null. */
  readonly destroyHoverTile: Tile | null;
}

const CRATE = 2;

export function createZoneTools(options: ZoneToolsOptions): ZoneTools {
  const { simulation, picking, highlights } = options;
  const run = options.run ?? ((name: string, args: Record<string, unknown>) => simulation.runCommand(name, args));
  let mode: ZoneMode | null = null;
  let hovered: Tile | null = null;
  let preview: { tiles: Tile[]; mask: number[] } | null = null;

  const clear = (): void => {
    hovered = null;
    preview = null;
    highlights.hide();
    options.crateGhost?.hide();
  };

  /** The section of the stockpile crate on a tile, or an empty list. */
  const sectionAt = (tile: Tile): Tile[] => {
    for (const zone of simulation.colony.zones()) {
      const own = zone.tiles.find(([x, y]) => x === tile.x && y === tile.y);
      if (!own) continue;
      return zone.tiles.filter((t) => t[2] === own[2]).map(([x, y]) => ({ x, y }));
    }
    return [];
  };

  const showFor = (tile: Tile): void => {
    if (mode === 'stockpile') {
      const anchor = simulation.colony.snapStockpileAnchor(tile.x, tile.y);
      if (!anchor) return clear();
      const tiles: Tile[] = [];
      for (let dy = 0; dy < CRATE; dy++) for (let dx = 0; dx < CRATE; dx++) tiles.push({ x: anchor.x + dx, y: anchor.y + dy });
      const mask = Array.from(simulation.colony.stockpilePaintMask(tiles));
      preview = { tiles, mask };
      const placeable = tiles.filter((_, i) => mask[i] === 1);
      highlights.show(placeable, tiles.filter((_, i) => mask[i] !== 1));
      // The crate over what a click would paint, or over the whole footprint in the refusal colour.
      if (placeable.length > 0) options.crateGhost?.show(placeable, true);
      else options.crateGhost?.show(tiles, false);
    } else if (mode === 'farm') {
      // A plot fits whole or not at all: its 16 tiles share the one answer.
      const { anchor, ok } = simulation.farming.preview(tile.x, tile.y);
      const span = simulation.farming.tables.span;
      const tiles: Tile[] = [];
      for (let dy = 0; dy < span; dy++) for (let dx = 0; dx < span; dx++) tiles.push({ x: anchor.x + dx, y: anchor.y + dy });
      preview = { tiles, mask: tiles.map(() => (ok ? 1 : 0)) };
      if (ok) highlights.show(tiles, []);
      else highlights.show([], tiles);
    } else if (mode === 'destroy') {
      // A crate's whole section, or the thing a demolition mark would take, in the blocked colour.
      let target = sectionAt(tile);
      if (target.length === 0 && options.demolition) {
        const pairs = options.demolition.target(tile.x, tile.y)?.tiles ?? [];
        target = [];
        for (let i = 0; i + 1 < pairs.length; i += 2) target.push({ x: pairs[i]!, y: pairs[i + 1]! });
      }
      preview = target.length > 0 ? { tiles: target, mask: target.map(() => 0) } : null;
      if (target.length > 0) highlights.show([], target);
      else highlights.hide();
    }
  };

  return {
    get mode() { return mode; },
    get preview() { return preview; },
    get destroyHoverTile() { return mode === 'destroy' && preview !== null ? hovered : null; },
    enter(next) {
      mode = next;
      clear();
    },
    exit() {
      mode = null;
      clear();
    },
    hover(sx, sy) {
      if (mode === null) return;
      const tile = picking.pick(sx, sy);
      if (!tile) return clear();
      if (hovered && hovered.x === tile.x && hovered.y === tile.y) return;
      hovered = tile;
      showFor(tile);
    },
    click(sx, sy) {
      if (mode === null) return;
      const tile = picking.pick(sx, sy);
      if (!tile) return;
      if (mode === 'stockpile') {
        run('paintStockpile', { x: tile.x, y: tile.y });
      } else if (mode === 'farm') {
        // The plot goes where the preview snapped it.
        const { anchor } = simulation.farming.preview(tile.x, tile.y);
        run('placeFarm', { x: anchor.x, y: anchor.y });
      } else if (sectionAt(tile).length > 0) {
        const result = run('removeStockpileSection', { x: tile.x, y: tile.y });
        if (result.ok === false) options.flash(TRASH_FIRST.text, TRASH_FIRST.ms);
      } else {
        options.demolition?.demolish(tile.x, tile.y);
      }
      // The world changed under the pointer: show the preview afresh.
      hovered = tile;
      showFor(tile);
    },
    leave: clear,
  };
}


// The mark toolbar's four tools. Forage and Fishing drag a rectangle: while dragging, the tiles under it
// show valid (the engine's mask, one call per pointer move) or blocked, and the release marks them with
// one `mark` command. Chop and Mine paint strokes: each new tile under the pointer is one `markStroke`;
// the engine's "auto" decides on the first tile whether the stroke adds or removes, and the page repeats
// that mode through the stroke. Jobs added while the tool stays selected go into one task, which the
// engine keeps reusing while it exists. While a tool is selected, the targets of its family's jobs not yet
// done are highlighted (re-read when the queue's version moves), and for Chop and Mine the valid tile
// under the pointer. The page decides no rule: validity, toggling and the mode are the engine's.

import type { CommandRunner, EngineGathering, MarkKind } from '../../engine/gathering';
import { tilePairs } from '../../engine/gathering';
import type { MarkToolKind } from '../key-router';
import { MARK_TOOLS } from './tool-catalog';
import { rectToTiles, type Tile, type TilePicking } from './tool-geometry';

/** The overlays the tools draw with. */
export interface MarkLayers {
  /** Jobs not yet done of the selected tool's family. */
  targets: { show(tiles: readonly Tile[]): void; hide(): void };
  /** The drag's tiles: valid ones and the rest. */
  preview: { show(valid: readonly Tile[], invalid: readonly Tile[]): void; hide(): void };
  /** The chop or mine tile under the pointer; shown every frame while wanted (its glow lasts a frame). */
  hover: { show(tiles: readonly Tile[]): void; hide(): void };
}

export interface MarkPicking extends TilePicking {
  /** The tile of the tree, bush or boulder under a screen point, or null (none, or no scene objects). */
  pickContent?(sx: number, sy: number): Tile | null;
  /** The content type standing on a tile ("tree", "boulder", …), or null. */
  contentTypeAt?(x: number, y: number): string | null;
}

export interface MarkToolsOptions {
  gathering: EngineGathering;
  /** The interface's logged path for player commands. */
  run: CommandRunner;
  picking: MarkPicking;
  layers: MarkLayers;
  /** A tool was selected: the interface leaves any placement mode. */
  onToolSelected?(kind: MarkToolKind): void;
}

export interface MarkTools {
  readonly tool: MarkToolKind | null;
  readonly dragging: boolean;
  /** The valid tile under the pointer for chop and mine. */
  readonly hoverTile: Tile | null;
  /** The valid tiles of the rectangle being dragged. */
  readonly previewTiles: readonly Tile[];
  /** Selects a tool; selecting the active tool again clears it. */
  select(kind: MarkToolKind): void;
  clearTool(): void;
  /** Ends a rectangle drag without marking. */
  cancelDrag(): void;
  /** A left press at a screen point; true when a tool took it. */
  press(sx: number, sy: number): boolean;
  /** The pointer moved; `held` while the left button is down. */
  move(sx: number, sy: number, held: boolean): void;
  /** The left button came up. */
  release(sx: number, sy: number): void;
  leave(): void;
  /** Once per frame: the targets when the queue moved, the hover glow. */
  update(): void;
  dispose(): void;
}

const GESTURES: ReadonlyMap<MarkToolKind, 'rectangle' | 'stroke'> = new Map(MARK_TOOLS.map((t) => [t.kind, t.gesture]));

/** The most tiles one mark command and one validity call take. */
const MAX_TILES_PER_CALL = 65536;

export function createMarkTools(options: MarkToolsOptions): MarkTools {
  const { gathering, run, picking, layers } = options;
  let tool: MarkToolKind | null = null;
  // The stroke tools' task while the tool stays selected (0: none yet).
  let taskId = 0;
  let drag: { sx: number; sy: number; tiles: Tile[]; mask: Uint8Array } | null = null;
  let stroke: { mode: 'add' | 'remove'; seen: Set<number> } | null = null;
  let hoverTile: Tile | null = null;
  let previewTiles: Tile[] = [];
  let shownTargets: Int32Array | null = null;
  let hoverShown = false;

  const validity = (kind: MarkKind, tiles: readonly Tile[]): Uint8Array => {
    const mask = new Uint8Array(tiles.length);
    for (let from = 0; from < tiles.length; from += MAX_TILES_PER_CALL) {
      const part = tiles.slice(from, from + MAX_TILES_PER_CALL);
      mask.set(gathering.markValidity(kind, tilePairs(part)), from);
    }
    return mask;
  };

  /** The tile a stroke tool takes under a screen point: only a tile valid for the kind. */
  const strokeTileAt = (kind: MarkToolKind, sx: number, sy: number): Tile | null => {
    let tile: Tile | null = null;
    const content = picking.pickContent?.(sx, sy) ?? null;
    // Chop looks at trees and bushes first; Mine takes a boulder under the cursor, else the ground.
    if (content && (kind === 'chop' || picking.contentTypeAt?.(content.x, content.y) === 'boulder')) tile = content;
    tile ??= picking.pick(sx, sy);
    if (!tile) return null;
    return validity(kind, [tile])[0] === 1 ? tile : null;
  };

  const clearPreview = (): void => {
    drag = null;
    previewTiles = [];
    layers.preview.hide();
  };
  const clearHover = (): void => {
    hoverTile = null;
    hoverShown = false;
    layers.hover.hide();
  };
  const clearAll = (): void => {
    clearPreview();
    clearHover();
    stroke = null;
    shownTargets = null;
    layers.targets.hide();
  };

  const showDrag = (sx: number, sy: number): void => {
    if (!drag || tool === null) return;
    const tiles = rectToTiles({ x0: drag.sx, y0: drag.sy, x1: sx, y1: sy }, picking);
    const mask = validity(tool, tiles);
    drag.tiles = tiles;
    drag.mask = mask;
    previewTiles = tiles.filter((_, i) => mask[i] === 1);
    layers.preview.show(previewTiles, tiles.filter((_, i) => mask[i] !== 1));
  };

  const strokeAt = (sx: number, sy: number): void => {
    if (!stroke || (tool !== 'chop' && tool !== 'mine')) return;
    const tile = strokeTileAt(tool, sx, sy);
    hoverTile = tile;
    if (!tile) return;
    const key = tile.y * picking.world.width + tile.x;
    if (stroke.seen.has(key)) return;
    stroke.seen.add(key);
    const result = gathering.markStroke(tool, tile.x, tile.y, taskId, stroke.mode, run);
    if (result.taskId > 0) taskId = result.taskId;
  };

  const select = (kind: MarkToolKind): void => {
    clearAll();
    taskId = 0;
    if (tool === kind) {
      tool = null;
      return;
    }
    tool = kind;
    options.onToolSelected?.(kind);
  };

  return {
    get tool() { return tool; },
    get dragging() { return drag !== null; },
    get hoverTile() { return hoverTile; },
    get previewTiles() { return previewTiles; },
    select,
    clearTool() {
      clearAll();
      tool = null;
      taskId = 0;
    },
    cancelDrag: clearPreview,
    press(sx, sy) {
      if (tool === null) return false;
      if (GESTURES.get(tool) === 'rectangle') {
        if (!picking.pick(sx, sy)) return true;
        drag = { sx, sy, tiles: [], mask: new Uint8Array(0) };
        showDrag(sx, sy);
        return true;
      }
      const tile = strokeTileAt(tool, sx, sy);
      if (!tile || (tool !== 'chop' && tool !== 'mine')) return true;
      // The first tile decides: the engine's "auto" removes a marked tile, else adds.
      const first = gathering.markStroke(tool, tile.x, tile.y, taskId, 'auto', run);
      if (first.taskId > 0) taskId = first.taskId;
      stroke = { mode: first.mode, seen: new Set([tile.y * picking.world.width + tile.x]) };
      hoverTile = tile;
      return true;
    },
    move(sx, sy, held) {
      if (tool === null) return;
      if (drag) {
        if (held) showDrag(sx, sy);
        return;
      }
      if (stroke && held) return strokeAt(sx, sy);
      if (GESTURES.get(tool) === 'stroke') hoverTile = strokeTileAt(tool, sx, sy);
    },
    release(sx, sy) {
      if (drag && (tool === 'forage' || tool === 'fishing')) {
        showDrag(sx, sy);
        const { tiles } = drag;
        if (tiles.length > 0) {
          // The engine marks only valid tiles, so sending just those gives the same task and jobs and
          // keeps a take-all box within one command (a rectangle with none still makes its empty task).
          const mask = drag.mask;
          const valid = tiles.filter((_, i) => mask[i] === 1).slice(0, MAX_TILES_PER_CALL);
          gathering.mark(tool, tilePairs(valid), run);
        }
        clearPreview();
      }
      stroke = null;
    },
    leave() {
      if (!drag && !stroke) clearHover();
    },
    update() {
      if (tool === null) return;
      const family: MarkKind = tool;
      const targets = gathering.markTargets(family);
      if (targets !== shownTargets) {
        shownTargets = targets;
        const tiles: Tile[] = [];
        for (let i = 0; i + 1 < targets.length; i += 2) tiles.push({ x: targets[i]!, y: targets[i + 1]! });
        if (tiles.length > 0) layers.targets.show(tiles);
        else layers.targets.hide();
      }
      // The glow is asked for every frame while wanted; hidden once when the tile goes.
      if (hoverTile) {
        layers.hover.show([hoverTile]);
        hoverShown = true;
      } else if (hoverShown) {
        layers.hover.hide();
        hoverShown = false;
      }
    },
    dispose: clearAll,
  };
}

// Moving the home flag (entered from the flag's card): the tile under the pointer shows where the flag would
// go, in the placeable colour on a walkable tile and the blocked colour elsewhere; a click on a walkable
// tile sends the one setHome command and ends the mode. A click elsewhere does nothing (the engine would
// refuse it anyway), and the mode stays until Escape.

import type { Tile } from './tool-geometry';
import type { PlacementHighlights } from './zone-tools';

export interface MoveHomeOptions {
  /** Whether the flag may stand on the tile (walkable). */
  canMoveHome(x: number, y: number): boolean;
  /** The one command: the flag goes to the tile. */
  onMoveHome(x: number, y: number): void;
  highlights: PlacementHighlights;
}

export interface MoveHome {
  readonly active: boolean;
  /** The tile under the pointer with the verdict, or null. */
  readonly ghost: { tile: Tile; ok: boolean } | null;
  begin(): void;
  exit(): void;
  hover(tile: Tile | null): void;
  /** A click on a tile: true when the flag moved (the mode has ended). */
  click(tile: Tile | null): boolean;
}

export function createMoveHome(options: MoveHomeOptions): MoveHome {
  let active = false;
  let ghost: { tile: Tile; ok: boolean } | null = null;
  const clear = (): void => {
    ghost = null;
    options.highlights.hide();
  };
  const hover = (tile: Tile | null): void => {
    if (!active) return;
    if (!tile) return clear();
    const ok = options.canMoveHome(tile.x, tile.y);
    ghost = { tile, ok };
    options.highlights.show(ok ? [tile] : [], ok ? [] : [tile]);
  };
  return {
    get active() { return active; },
    get ghost() { return ghost; },
    begin() {
      active = true;
      clear();
    },
    exit() {
      active = false;
      clear();
    },
    hover,
    click(tile) {
      if (!active || !tile || !options.canMoveHome(tile.x, tile.y)) {
        hover(tile);
        return false;
      }
      options.onMoveHome(tile.x, tile.y);
      active = false;
      clear();
      return true;
    },
  };
}

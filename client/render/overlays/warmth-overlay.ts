// The warmth overlay (key T): every tile a burning fire keeps warm, inside a heated room or in the ring
// around an open fire, each in its colour. The engine's tiles are cached until the fires change, so a read
// each shown frame costs nothing and the quads are laid again only when that list is replaced.

import type { WorldGround } from '../world-ground';
import { createTileOverlay, type OverlayStyle, type TileOverlay } from './tile-overlay';

export const WARMTH_STYLES = {
  room: { colour: 0xff7a32, opacity: 0.26 },
  ring: { colour: 0xf0b35a, opacity: 0.18 },
} as const satisfies Record<string, OverlayStyle>;

/** [x, y, room]: room 1 inside a heated room, 0 in a fire's ring. */
export type WarmthTiles = ReadonlyArray<readonly [number, number, number]>;

export interface WarmthOverlay extends TileOverlay {
  /** Shows or hides it; returns whether it is shown now. */
  toggle(): boolean;
}

export function createWarmthOverlay(ground: WorldGround, read: () => WarmthTiles): WarmthOverlay {
  const overlay = createTileOverlay<WarmthTiles>({
    name: 'warmth-overlay',
    ground,
    read,
    pollFrames: 1,
    visit(tiles, tile) {
      for (const [x, y, room] of tiles) tile(x, y, room === 1 ? WARMTH_STYLES.room : WARMTH_STYLES.ring);
    },
  });
  return Object.assign(overlay, {
    toggle() {
      overlay.setShown(!overlay.shown);
      return overlay.shown;
    },
  });
}

// The light overlay (key L): every tile a burning campfire or wall torch lights at night. The engine works
// the tiles out afresh on each read (a torch's fuel counts too), so while shown they are read twice a
// second and the quads laid again only when the tiles differ.

import type { WorldGround } from '../world-ground';
import { createTileOverlay, type OverlayStyle, type TileOverlay } from './tile-overlay';

export const LIGHT_STYLE: OverlayStyle = { colour: 0xffe27a, opacity: 0.22 };

export type LitTiles = ReadonlyArray<readonly [number, number]>;

/** Frames between reads while shown. */
export const LIGHT_POLL_FRAMES = 30;

export interface LightOverlay extends TileOverlay {
  toggle(): boolean;
}

export function sameLitTiles(a: LitTiles, b: LitTiles): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i]![0] !== b[i]![0] || a[i]![1] !== b[i]![1]) return false;
  return true;
}

export function createLightOverlay(ground: WorldGround, read: () => LitTiles): LightOverlay {
  const overlay = createTileOverlay<LitTiles>({
    name: 'light-overlay',
    ground,
    read,
    pollFrames: LIGHT_POLL_FRAMES,
    same: sameLitTiles,
    visit(tiles, tile) {
      for (const [x, y] of tiles) tile(x, y, LIGHT_STYLE);
    },
  });
  return Object.assign(overlay, {
    toggle() {
      overlay.setShown(!overlay.shown);
      return overlay.shown;
    },
  });
}

// The wear overlay (key G): the trails colonists have worn into the ground, by band. It shows only while
// toggled on (the default) and a paving tool is in hand. The worn tiles are read again only after a band
// changed somewhere (invalidate) or the ground under them did.

import type { WornTile } from '../../engine/world';
import type { WorldGround } from '../world-ground';
import { createTileOverlay, type OverlayStyle, type TileOverlay } from './tile-overlay';

export const WORN_STYLES = {
  trodden: { colour: 0xc9a25e, opacity: 0.24 },
  worn: { colour: 0xc97b3d, opacity: 0.32 },
  hardpacked: { colour: 0xb5522e, opacity: 0.4 },
} as const satisfies Record<WornTile['band'], OverlayStyle>;

export interface WornOverlay extends Omit<TileOverlay, 'shown' | 'setShown'> {
  /** Toggled on (shown whenever a paving tool is active). */
  readonly on: boolean;
  /** Drawn now: on and the paving tool active. */
  readonly shown: boolean;
  toggle(): boolean;
  setToolActive(active: boolean): void;
}

export function createWornOverlay(ground: WorldGround, read: () => readonly WornTile[]): WornOverlay {
  const overlay = createTileOverlay<readonly WornTile[]>({
    name: 'worn-overlay',
    ground,
    read,
    pollFrames: 0,
    visit(tiles, tile) {
      for (const { x, y, band } of tiles) {
        const style = WORN_STYLES[band] as OverlayStyle | undefined;
        if (style) tile(x, y, style);
      }
    },
  });
  let on = true;
  let toolActive = false;
  const apply = (): void => overlay.setShown(on && toolActive);
  return {
    group: overlay.group,
    get on() { return on; },
    get shown() { return overlay.shown; },
    toggle() {
      on = !on;
      apply();
      return on;
    },
    setToolActive(active) {
      toolActive = active;
      apply();
    },
    update: overlay.update,
    invalidate: overlay.invalidate,
    readout: overlay.readout,
    dispose: overlay.dispose,
  };
}

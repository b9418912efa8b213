// "🐾 Pave the worn route": while a paving tool is active, a button above the toolbar offers the trails the
// colonists have worn into the ground (every tile worn past "pristine") that take the current paving.
// Hovering it previews those tiles with the tooltip; a click places them as one building group (one engine
// command, which checks every tile again). The worn tiles and their mask are read again only when the
// paving, the wear bands, the blueprints or the world changed, never per frame.

import type { Tile } from './tool-geometry';
import { tilePairArray } from './tool-geometry';
import { pavingCost, type PavingMaterial, type TooltipLines } from './placement-tooltip';
import type { PlacementHighlights } from './zone-tools';

export const WORN_ROUTE_LABEL = '🐾 Pave the worn route';
export const WORN_ROUTE_HINT = 'click: pave the highlighted trail';
/** The engine checks at most this many tiles in one call; a trail network beyond it is offered in part. */
const MAX_CHECKED_TILES = 65536;

/** The tooltip over the button: the trail's tile count and what paving it costs. */
export function wornRouteTooltip(material: PavingMaterial, count: number): TooltipLines {
  return {
    title: `Worn route · ${count} ${count === 1 ? 'tile' : 'tiles'}`,
    cost: pavingCost(material, count),
    warning: '',
    hint: WORN_ROUTE_HINT,
  };
}

/**
 * The worn tiles that accept the paving (mask 1), or null when the button is hidden: no paving tool, or no
 * worn tile the paving may go on.
 */
export function wornRouteTiles(material: PavingMaterial | null, worn: readonly Tile[], mask: ArrayLike<number>): Tile[] | null {
  if (material === null) return null;
  const tiles = worn.filter((_, i) => mask[i] === 1);
  return tiles.length > 0 ? tiles : null;
}

export interface WornRouteOptions {
  container: HTMLElement;
  /** Every tile worn past "pristine" now. */
  wornTiles(): readonly Tile[];
  /** The engine's floor verdict per tile (x, y pairs), 1 = placeable. */
  check(tiles: Int32Array, material: PavingMaterial): ArrayLike<number>;
  /** Places the tiles as one group. */
  place(tiles: Int32Array, material: PavingMaterial): void;
  highlights: PlacementHighlights;
  /** Shows the tooltip beside the button (null hides it). */
  showTooltip(lines: TooltipLines | null, anchor: { x: number; y: number }): void;
}

export interface WornRoute {
  /** Once per frame: the active paving (null for none) and a key that changes when wear, blueprints or the world did. */
  update(material: PavingMaterial | null, changeKey: string): void;
  /** The trail the button would pave, or null while it is hidden. */
  readonly tiles: readonly Tile[] | null;
  readonly hovered: boolean;
  /** The button's click (the browser check's entry too). */
  pave(): void;
  dispose(): void;
}

export function createWornRoute(options: WornRouteOptions): WornRoute {
  const doc = options.container.ownerDocument;
  const button = doc.createElement('button');
  button.type = 'button';
  button.className = 'tool-button worn-route-button';
  button.textContent = WORN_ROUTE_LABEL;
  button.hidden = true;
  options.container.append(button);

  let material: PavingMaterial | null = null;
  let seenKey: string | null = null;
  let tiles: Tile[] | null = null;
  let hovered = false;

  const anchor = (): { x: number; y: number } => {
    const box = button.getBoundingClientRect();
    return { x: box.left, y: box.top };
  };
  const showPreview = (): void => {
    if (!hovered || !tiles || material === null) return;
    options.highlights.show(tiles, []);
    options.showTooltip(wornRouteTooltip(material, tiles.length), anchor());
  };
  const endHover = (): void => {
    if (!hovered) return;
    hovered = false;
    options.highlights.hide();
    options.showTooltip(null, anchor());
  };
  const pave = (): void => {
    if (!tiles || material === null) return;
    options.place(tilePairArray(tiles), material);
    // The blueprints moved: the next frame reads the trail again.
    seenKey = null;
  };
  button.addEventListener('pointerenter', () => {
    hovered = true;
    showPreview();
  });
  button.addEventListener('pointerleave', endHover);
  button.addEventListener('focus', () => {
    hovered = true;
    showPreview();
  });
  button.addEventListener('blur', endHover);
  button.addEventListener('click', pave);

  return {
    update(next, changeKey) {
      const key = `${next ?? ''}|${changeKey}`;
      if (key === seenKey) return;
      seenKey = key;
      material = next;
      if (next === null) {
        tiles = null;
      } else {
        const worn = options.wornTiles().slice(0, MAX_CHECKED_TILES);
        tiles = worn.length > 0 ? wornRouteTiles(next, worn, options.check(tilePairArray(worn), next)) : null;
      }
      const hidden = tiles === null;
      if (button.hidden !== hidden) button.hidden = hidden;
      if (hidden) endHover();
      else showPreview();
    },
    get tiles() { return tiles; },
    get hovered() { return hovered; },
    pave,
    dispose() {
      endHover();
      button.remove();
    },
  };
}

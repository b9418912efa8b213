// The floating markers of demolition: "🚫" over each tile marked for demolition, and "⛏️" over the thing
// the Destroy tool points at, unless it is already marked. The markers are keyed by tile, so the badge layer
// swaps an emoji in place when the hovered target gets its mark.

import type { Tile } from './tool-geometry';

export const DEMOLITION_MARKER = '🚫';
export const DESTROY_HOVER_MARKER = '⛏️';

/** One marker over a tile (the effects' tile badge). */
export interface TileMarker {
  key: string;
  emoji: string;
  x: number;
  y: number;
}

/**
 * The markers for the marked tiles (x, y pairs) and the Destroy tool's hovered tile, if any, whose target
 * covers `target` (a plot's sixteen tiles, a door's frame; the hovered tile alone by default). A target
 * with any marked tile is marked already: its mark may sit on another of its tiles (a plot's anchor).
 */
export function demolitionMarkers(marks: ArrayLike<number>, hover: Tile | null, target: readonly Tile[] = hover ? [hover] : []): TileMarker[] {
  const markers: TileMarker[] = [];
  const seen = new Set<string>();
  for (let i = 0; i + 1 < marks.length; i += 2) {
    const x = marks[i]!;
    const y = marks[i + 1]!;
    const key = `${x},${y}`;
    if (seen.has(key)) continue;
    seen.add(key);
    markers.push({ key, emoji: DEMOLITION_MARKER, x, y });
  }
  if (hover && !seen.has(`${hover.x},${hover.y}`) && !target.some((t) => seen.has(`${t.x},${t.y}`))) {
    markers.push({ key: `${hover.x},${hover.y}`, emoji: DESTROY_HOVER_MARKER, x: hover.x, y: hover.y });
  }
  return markers;
}

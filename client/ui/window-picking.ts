// What a double-click opens: a colonist under the pointer first (its card), then a rack standing on the
// column, then a station on it, then a stockpile crate there (its zone's storage window), else the storage
// zone nearest the column within 2 tiles (Chebyshev; the first listed on ties).

export type WindowTarget = { kind: 'rack' | 'station' | 'storage'; id: number };

export interface PickableThings {
  /** Each rack with its cells' x, y pairs. */
  racks: ReadonlyArray<{ id: number; cells: ArrayLike<number> }>;
  stations: ReadonlyArray<{ id: number; x: number; y: number }>;
  zones: ReadonlyArray<{ id: number; tiles: ReadonlyArray<readonly [number, number, ...number[]]> }>;
}

export const ZONE_REACH = 2;

/** The window for the columns under the pointer (the ground pick, then the raised one): racks first. */
export function windowTargetAt(tiles: ReadonlyArray<{ x: number; y: number } | null>, things: PickableThings): WindowTarget | null {
  const picked = tiles.filter((t): t is { x: number; y: number } => t !== null);
  for (const tile of picked) {
    for (const rack of things.racks) {
      for (let i = 0; i + 1 < rack.cells.length; i += 2) {
        if (rack.cells[i] === tile.x && rack.cells[i + 1] === tile.y) return { kind: 'rack', id: rack.id };
      }
    }
  }
  for (const tile of picked) {
    const station = things.stations.find((s) => s.x === tile.x && s.y === tile.y);
    if (station) return { kind: 'station', id: station.id };
  }
  for (const tile of picked) {
    const zone = things.zones.find((z) => z.tiles.some(([x, y]) => x === tile.x && y === tile.y));
    if (zone) return { kind: 'storage', id: zone.id };
  }
  const ground = picked[0];
  if (!ground) return null;
  let best: { id: number; distance: number } | null = null;
  for (const zone of things.zones) {
    for (const [x, y] of zone.tiles) {
      const distance = Math.max(Math.abs(x - ground.x), Math.abs(y - ground.y));
      if (distance <= ZONE_REACH && (best === null || distance < best.distance)) best = { id: zone.id, distance };
    }
  }
  return best ? { kind: 'storage', id: best.id } : null;
}

/** A colonist drawn within this many pixels of the pointer counts as under it. */
export const COLONIST_PICK_PX = 18;

/**
 * The colonist under the pointer: one standing on a picked column, else the one whose projected tile lies
 * nearest the pointer within COLONIST_PICK_PX; null when none.
 */
export function colonistAt(
  pointer: { x: number; y: number },
  tiles: ReadonlyArray<{ x: number; y: number } | null>,
  colonists: ReadonlyArray<{ id: number; x: number; y: number }>,
  project: (x: number, y: number) => { x: number; y: number } | null,
): number | null {
  for (const tile of tiles) {
    if (!tile) continue;
    const on = colonists.find((c) => Math.round(c.x) === tile.x && Math.round(c.y) === tile.y);
    if (on) return on.id;
  }
  let best: { id: number; d: number } | null = null;
  for (const c of colonists) {
    const at = project(Math.round(c.x), Math.round(c.y));
    if (!at) continue;
    const d = Math.hypot(at.x - pointer.x, at.y - pointer.y);
    if (d <= COLONIST_PICK_PX && (best === null || d < best.d)) best = { id: c.id, d };
  }
  return best?.id ?? null;
}

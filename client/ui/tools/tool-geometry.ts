// The tools' geometry, free of the page: a screen rectangle to the tiles under it, the brush square, and
// the paint stroke's mode. The tools call these with the camera's pick and projection.

export interface Tile {
  x: number;
  y: number;
}

export interface ScreenRect {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

export interface TilePicking {
  world: { width: number; height: number };
  /** The column under a screen point (pixels), or null. */
  pick(sx: number, sy: number): Tile | null;
  /** Where a tile's top centre appears on screen, or null when it is behind the camera. */
  project(x: number, y: number): { x: number; y: number } | null;
  /**
   * The column whose top raised by `lift` (world units) lies under a screen point: what a pointer aims at
   * over walls, where roofs go. Without it the ground column is taken.
   */
  pickRaised?(sx: number, sy: number, lift: number): Tile | null;
}

/** A rectangle smaller than this many pixels either way is one click. */
export const CLICK_RECT_PX = 4;
/** Points per side of the grid picked over a rectangle, corners included. */
export const RECT_PICK_GRID = 7;
/** The picked box is widened by this many tiles on every side before projecting. */
export const RECT_WIDEN = 3;
/** Above this many tiles the widened box is taken whole instead of projecting each tile. */
export const RECT_TAKE_ALL = 60000;

/**
 * The tiles under a screen rectangle. Under 4 × 4 px it is the column under its centre. Otherwise a 7 × 7
 * grid of points finds the tile bounding box, widened by 3 tiles and clamped to the world; a box of more
 * than 60000 tiles is taken whole, else the tiles whose top centre projects inside the rectangle.
 */
export function rectToTiles(rect: ScreenRect, picking: TilePicking): Tile[] {
  const left = Math.min(rect.x0, rect.x1);
  const right = Math.max(rect.x0, rect.x1);
  const top = Math.min(rect.y0, rect.y1);
  const bottom = Math.max(rect.y0, rect.y1);
  if (right - left < CLICK_RECT_PX && bottom - top < CLICK_RECT_PX) {
    const tile = picking.pick((left + right) / 2, (top + bottom) / 2);
    return tile ? [tile] : [];
  }
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (let i = 0; i < RECT_PICK_GRID; i++) {
    for (let j = 0; j < RECT_PICK_GRID; j++) {
      const sx = left + ((right - left) * i) / (RECT_PICK_GRID - 1);
      const sy = top + ((bottom - top) * j) / (RECT_PICK_GRID - 1);
      const tile = picking.pick(sx, sy);
      if (!tile) continue;
      minX = Math.min(minX, tile.x);
      minY = Math.min(minY, tile.y);
      maxX = Math.max(maxX, tile.x);
      maxY = Math.max(maxY, tile.y);
    }
  }
  if (minX > maxX) return [];
  const { width, height } = picking.world;
  const x0 = Math.max(0, minX - RECT_WIDEN);
  const y0 = Math.max(0, minY - RECT_WIDEN);
  const x1 = Math.min(width - 1, maxX + RECT_WIDEN);
  const y1 = Math.min(height - 1, maxY + RECT_WIDEN);
  const all = (x1 - x0 + 1) * (y1 - y0 + 1) > RECT_TAKE_ALL;
  const tiles: Tile[] = [];
  for (let y = y0; y <= y1; y++) {
    for (let x = x0; x <= x1; x++) {
      if (all) {
        tiles.push({ x, y });
        continue;
      }
      const at = picking.project(x, y);
      if (at && at.x >= left && at.x <= right && at.y >= top && at.y <= bottom) tiles.push({ x, y });
    }
  }
  return tiles;
}

export const MIN_WIDTH = 1;
export const MAX_WIDTH = 6;

/** The offsets a brush of width w spans on each axis: −floor((w−1)/2) … ceil((w−1)/2). */
export function brushSpan(width: number): { from: number; to: number } {
  return { from: 0 - Math.floor((width - 1) / 2), to: Math.ceil((width - 1) / 2) };
}

/** The square a brush of width w stamps around a tile, cut to the world. */
export function brushTiles(centre: Tile, width: number, world: { width: number; height: number }): Tile[] {
  const { from, to } = brushSpan(width);
  const tiles: Tile[] = [];
  for (let dy = from; dy <= to; dy++) {
    for (let dx = from; dx <= to; dx++) {
      const x = centre.x + dx;
      const y = centre.y + dy;
      if (x >= 0 && y >= 0 && x < world.width && y < world.height) tiles.push({ x, y });
    }
  }
  return tiles;
}

/** A width stepped by the wheel, kept within 1 … 6. */
export function steppedWidth(width: number, step: number): number {
  return Math.min(MAX_WIDTH, Math.max(MIN_WIDTH, width + step));
}

export type StrokeMode = 'add' | 'remove';

export interface Stroke {
  readonly mode: StrokeMode;
  /**
   * A tile the stroke passes: true when it should change now (each tile once per stroke, and only in
   * the stroke's direction: a removing stroke leaves unmarked tiles alone, an adding one marked tiles).
   */
  visit(tile: Tile, marked: boolean): boolean;
}

/**
 * A stroke begun on a tile: its first tile decides whether it adds or removes. The caller visits the
 * first tile like every later one.
 */
export function beginStroke(firstMarked: boolean): Stroke {
  const mode: StrokeMode = firstMarked ? 'remove' : 'add';
  const seen = new Set<string>();
  return {
    mode,
    visit(tile, marked) {
      const key = `${tile.x},${tile.y}`;
      if (seen.has(key)) return false;
      seen.add(key);
      return mode === 'remove' ? marked : !marked;
    },
  };
}

/**
 * A wall or palisade run from the press to the pointer: a straight line along the drag's dominant axis
 * (horizontal when the horizontal distance is at least the vertical), from the press tile outwards.
 */
export function runTiles(start: Tile, end: Tile): Tile[] {
  const dx = end.x - start.x;
  const dy = end.y - start.y;
  const tiles: Tile[] = [];
  if (Math.abs(dx) >= Math.abs(dy)) {
    const step = dx < 0 ? -1 : 1;
    for (let i = 0; i <= Math.abs(dx); i++) tiles.push({ x: start.x + i * step, y: start.y });
  } else {
    const step = dy < 0 ? -1 : 1;
    for (let i = 0; i <= Math.abs(dy); i++) tiles.push({ x: start.x, y: start.y + i * step });
  }
  return tiles;
}

/** The tiles of a grid line from a to b, both ends included, each step to a neighbour (diagonals allowed). */
export function gridLine(a: Tile, b: Tile): Tile[] {
  const dx = Math.abs(b.x - a.x);
  const dy = Math.abs(b.y - a.y);
  const sx = b.x < a.x ? -1 : 1;
  const sy = b.y < a.y ? -1 : 1;
  let x = a.x;
  let y = a.y;
  let error = dx - dy;
  const tiles: Tile[] = [{ x, y }];
  while (x !== b.x || y !== b.y) {
    const twice = 2 * error;
    if (twice > -dy) {
      error -= dy;
      x += sx;
    }
    if (twice < dx) {
      error += dx;
      y += sy;
    }
    tiles.push({ x, y });
  }
  return tiles;
}

/** The tiles of the rectangle spanned by two corner tiles, row by row. */
export function rectTiles(a: Tile, b: Tile): Tile[] {
  const tiles: Tile[] = [];
  for (let y = Math.min(a.y, b.y); y <= Math.max(a.y, b.y); y++) {
    for (let x = Math.min(a.x, b.x); x <= Math.max(a.x, b.x); x++) tiles.push({ x, y });
  }
  return tiles;
}

/** Distinct tiles in first-seen order. */
export function uniqueTiles(tiles: Iterable<Tile>): Tile[] {
  const seen = new Set<number>();
  const out: Tile[] = [];
  for (const tile of tiles) {
    const key = tile.y * 65536 + tile.x;
    if (seen.has(key)) continue;
    seen.add(key);
    out.push(tile);
  }
  return out;
}

/** Tiles as the engine's x, y pairs. */
export function tilePairArray(tiles: readonly Tile[]): Int32Array {
  const pairs = new Int32Array(tiles.length * 2);
  tiles.forEach((tile, i) => {
    pairs[2 * i] = tile.x;
    pairs[2 * i + 1] = tile.y;
  });
  return pairs;
}

/** The engine's x, y pairs as tiles. */
export function tilesOfPairs(pairs: ArrayLike<number>): Tile[] {
  const tiles: Tile[] = [];
  for (let i = 0; i + 1 < pairs.length; i += 2) tiles.push({ x: pairs[i]!, y: pairs[i + 1]! });
  return tiles;
}

// The height field of a roof group, a pure function of its tiles and the columns under them: the group
// is decomposed into maximal rectangles, each a gable roof along its longer side; a corner point's
// distance is its distance (in tiles) to the nearer long edge of a rectangle holding it, the largest
// over those rectangles, so an L-shaped room gets a valley where its wings meet. Groups that fill their
// box, or are very large, use a breadth-first distance from the eaves instead.

export const roofTune = {
  pitch: 0.2,
  minEave: 0.1,
  maxRidge: 1.5,
  jitterAmp: 0.12,
  eaveOverhang: 0.13,
  vergeOverhang: 0.1,
  eaveDrop: 0.09,
  eaveWobble: 0.26,
  eaveFringe: 0.55,
  eaveUndercut: 0.055,
  courses: 1,
  courseFlat: 0.4,
  courseJitter: 0.16,
  tuftChance: 0.7,
  tuftLen: 0.085,
  tuftWidth: 0.34,
  tuftDroop: 0.055,
  tuftShade: 1.12,
  courseShades: [1.05, 0.97, 1.02, 0.94, 1.06, 0.99],
  riserShade: 0.8,
  ridgeHalf: 0.085,
  ridgeRise: 0.1,
  ridgeSink: 0.045,
  ridgeTaper: 0.5,
  ridgeShade: 1.07,
  gableShades: [1, 0.92, 1.05, 0.95],
  bargeProud: 0.06,
  bargeH: 0.15,
  kingW: 0.09,
  kingFrac: 0.5,
  kingProud: 0.04,
};
export type RoofTune = typeof roofTune;

/** Groups over this many tiles skip the rectangle decomposition. */
export const BREADTH_FIRST_TILES = 4000;
const WALL_HEIGHT = 1.25;
const TILE = 0.25;

export interface RoofRect {
  x0: number;
  y0: number;
  /** Inclusive last tile. */
  x1: number;
  y1: number;
  /** The ridge runs along x when the rectangle is at least as wide as deep. */
  alongX: boolean;
}

export interface RoofRidge {
  rect: RoofRect;
  /** Distance of the ridge from the near long edge, in tiles (⌊depth ÷ 2⌋). */
  distance: number;
  lift: number;
  /** Odd depth: the ridge covers a whole tile row; even: a line of corner points. */
  wide: boolean;
}

export interface RoofField {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
  /** Highest column top under the group + the wall height. */
  base: number;
  rects: RoofRect[];
  breadthFirst: boolean;
  /** Distance of corner point (i, j), i in minX..maxX + 1, j in minY..maxY + 1; −1 off the group. */
  cornerDistance(i: number, j: number): number;
  /** Lift of a corner point above the base. */
  cornerLift(i: number, j: number): number;
  /** Distance at a tile's centre (to choose quad diagonals). */
  centreDistance(x: number, y: number): number;
  ridges: RoofRidge[];
}

export function liftFor(distance: number, tune: RoofTune = roofTune): number {
  return Math.min(tune.maxRidge, tune.minEave + distance * tune.pitch);
}

/** Every maximal rectangle of the tiles (one that cannot grow by a row or column on any side). */
export function maximalRectangles(has: (x: number, y: number) => boolean, minX: number, minY: number, maxX: number, maxY: number): RoofRect[] {
  const out: RoofRect[] = [];
  for (let y0 = minY; y0 <= maxY; y0++) {
    for (let y1 = y0; y1 <= maxY; y1++) {
      let runStart = -1;
      for (let x = minX; x <= maxX + 1; x++) {
        let full = x <= maxX;
        for (let y = y0; full && y <= y1; y++) full = has(x, y);
        if (full && runStart < 0) runStart = x;
        if (!full && runStart >= 0) {
          const x0 = runStart, x1 = x - 1;
          runStart = -1;
          const rowFull = (y: number): boolean => {
            for (let xx = x0; xx <= x1; xx++) if (!has(xx, y)) return false;
            return true;
          };
          if (rowFull(y0 - 1) || rowFull(y1 + 1)) continue;
          out.push({ x0, y0, x1, y1, alongX: x1 - x0 >= y1 - y0 });
        }
      }
    }
  }
  return out;
}

/**
 * The height field of a group. `heightAt` gives column heights in layers; lifts follow `tune`.
 */
export function roofField(tiles: ReadonlyArray<readonly [number, number]>, heightAt: (x: number, y: number) => number, tune: RoofTune = roofTune): RoofField {
  let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity, top = -Infinity;
  const set = new Set<string>();
  for (const [x, y] of tiles) {
    minX = Math.min(minX, x); maxX = Math.max(maxX, x);
    minY = Math.min(minY, y); maxY = Math.max(maxY, y);
    top = Math.max(top, (heightAt(x, y) + 1) * TILE);
    set.add(`${x},${y}`);
  }
  const has = (x: number, y: number): boolean => set.has(`${x},${y}`);
  const w = maxX - minX + 1, d = maxY - minY + 1;
  const cw = w + 1;
  const corners = new Float64Array(cw * (d + 1)).fill(-1);
  const centres = new Float64Array(w * d).fill(-1);
  const ci = (i: number, j: number): number => (j - minY) * cw + (i - minX);
  const fills = tiles.length === w * d;
  const breadthFirst = fills || tiles.length > BREADTH_FIRST_TILES;
  let rects: RoofRect[] = [];
  if (!breadthFirst) {
    rects = maximalRectangles(has, minX, minY, maxX, maxY);
    for (const r of rects) {
      for (let j = r.y0; j <= r.y1 + 1; j++) {
        for (let i = r.x0; i <= r.x1 + 1; i++) {
          const dist = r.alongX ? Math.min(j - r.y0, r.y1 + 1 - j) : Math.min(i - r.x0, r.x1 + 1 - i);
          corners[ci(i, j)] = Math.max(corners[ci(i, j)]!, dist);
        }
      }
      for (let y = r.y0; y <= r.y1; y++) {
        for (let x = r.x0; x <= r.x1; x++) {
          const dist = r.alongX ? Math.min(y + 0.5 - r.y0, r.y1 + 0.5 - y) : Math.min(x + 0.5 - r.x0, r.x1 + 0.5 - x);
          const k = (y - minY) * w + (x - minX);
          centres[k] = Math.max(centres[k]!, dist);
        }
      }
    }
  } else {
    // Breadth-first from the eaves: the corner points on the long sides of the group's outline.
    const alongX = w >= d;
    rects = fills ? [{ x0: minX, y0: minY, x1: maxX, y1: maxY, alongX }] : [];
    const isCorner = (i: number, j: number): boolean => has(i - 1, j - 1) || has(i, j - 1) || has(i - 1, j) || has(i, j);
    const queue: Array<[number, number]> = [];
    for (let j = minY; j <= maxY + 1; j++) {
      for (let i = minX; i <= maxX + 1; i++) {
        if (!isCorner(i, j)) continue;
        // On an outer edge running along the long axis: the tiles on one side of it are out of the group.
        const eave = alongX
          ? has(i - 1, j - 1) !== has(i - 1, j) || has(i, j - 1) !== has(i, j)
          : has(i - 1, j - 1) !== has(i, j - 1) || has(i - 1, j) !== has(i, j);
        if (eave) {
          corners[ci(i, j)] = 0;
          queue.push([i, j]);
        }
      }
    }
    for (let q = 0; q < queue.length; q++) {
      const [i, j] = queue[q]!;
      const next = corners[ci(i, j)]! + 1;
      for (const [di, dj] of [[1, 0], [-1, 0], [0, 1], [0, -1]] as const) {
        const ni = i + di, nj = j + dj;
        if (ni < minX || nj < minY || ni > maxX + 1 || nj > maxY + 1 || !isCorner(ni, nj) || corners[ci(ni, nj)]! >= 0) continue;
        corners[ci(ni, nj)] = next;
        queue.push([ni, nj]);
      }
    }
    for (const [x, y] of tiles) {
      const k = (y - minY) * w + (x - minX);
      centres[k] = (corners[ci(x, y)]! + corners[ci(x + 1, y)]! + corners[ci(x, y + 1)]! + corners[ci(x + 1, y + 1)]!) / 4;
    }
  }
  const ridges: RoofRidge[] = rects.map((rect) => {
    const depth = rect.alongX ? rect.y1 - rect.y0 + 1 : rect.x1 - rect.x0 + 1;
    const distance = Math.floor(depth / 2);
    return { rect, distance, lift: liftFor(distance, tune), wide: depth % 2 === 1 };
  });
  return {
    minX,
    minY,
    maxX,
    maxY,
    base: top + WALL_HEIGHT,
    rects,
    breadthFirst,
    cornerDistance: (i, j) => (i < minX || j < minY || i > maxX + 1 || j > maxY + 1 ? -1 : corners[ci(i, j)]!),
    cornerLift: (i, j) => liftFor(Math.max(0, i < minX || j < minY || i > maxX + 1 || j > maxY + 1 ? 0 : corners[ci(i, j)]!), tune),
    centreDistance: (x, y) => (x < minX || y < minY || x > maxX || y > maxY ? -1 : centres[(y - minY) * w + (x - minX)]!),
    ridges,
  };
}

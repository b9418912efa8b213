// Walls and floors split into the groups that become one mesh each: walls by 4-connected component;
// floors by component, then per material into components with one plank direction, then cut by 16 × 16
// chunk. Each group's key holds its tiles' signatures and those of the floor tiles around it, so a group
// is rebuilt exactly when its shape or its neighbourhood changes.

import { plankDirection, type PlankDirection } from './floor-geometry';
import type { FloorName, StructureSource } from './structure-source';
import { TILE } from './structure-tone';

export const GROUP_CHUNK = 16;

export interface StructureGroup {
  key: string;
  kind: 'wall' | 'floor';
  material: FloorName | null;
  dir: PlankDirection;
  tiles: Array<[number, number]>;
  /** Scene centre and radius (half the bounds' diagonal plus a tile). */
  cx: number;
  cz: number;
  radius: number;
}

const LETTER: Record<FloorName, string> = { timber: 't', gravel: 'g', flagstone: 's' };

function components(tiles: ReadonlyArray<readonly [number, number]>, width: number, joins: (a: number, b: number) => boolean): Array<Array<[number, number]>> {
  const index = new Map<number, number>();
  tiles.forEach(([x, y], i) => index.set(y * width + x, i));
  const seen = new Uint8Array(tiles.length);
  const out: Array<Array<[number, number]>> = [];
  for (let i = 0; i < tiles.length; i++) {
    if (seen[i]) continue;
    seen[i] = 1;
    const comp: Array<[number, number]> = [];
    const stack = [i];
    while (stack.length > 0) {
      const at = stack.pop()!;
      const [x, y] = tiles[at]!;
      comp.push([x, y]);
      for (const [dx, dy] of [[1, 0], [-1, 0], [0, 1], [0, -1]] as const) {
        if (x + dx < 0 || x + dx >= width) continue;
        const j = index.get((y + dy) * width + x + dx);
        if (j === undefined || seen[j] || !joins(at, j)) continue;
        seen[j] = 1;
        stack.push(j);
      }
    }
    comp.sort((a, b) => a[1] - b[1] || a[0] - b[0]);
    out.push(comp);
  }
  return out;
}

function placeGroup(g: Omit<StructureGroup, 'cx' | 'cz' | 'radius'>, source: StructureSource): StructureGroup {
  let minX = Infinity, maxX = -Infinity, minY = Infinity, maxY = -Infinity;
  for (const [x, y] of g.tiles) {
    minX = Math.min(minX, x); maxX = Math.max(maxX, x);
    minY = Math.min(minY, y); maxY = Math.max(maxY, y);
  }
  const originX = -(source.width * TILE) / 2, originZ = -(source.height * TILE) / 2;
  const w = (maxX - minX + 1) * TILE, d = (maxY - minY + 1) * TILE;
  return {
    ...g,
    cx: originX + ((minX + maxX + 1) / 2) * TILE,
    cz: originZ + ((minY + maxY + 1) / 2) * TILE,
    radius: Math.hypot(w, d) / 2 + TILE,
  };
}

/** Every wall and floor group of the world, from one scan of its tiles. */
export function structureGroups(source: StructureSource): StructureGroup[] {
  const walls: Array<[number, number]> = [];
  const floors: Array<[number, number]> = [];
  for (let y = 0; y < source.height; y++) {
    for (let x = 0; x < source.width; x++) {
      const s = source.structureAt(x, y);
      if (s === 'wall') walls.push([x, y]);
      else if (s === 'floor' && source.floorAt(x, y) !== null) floors.push([x, y]);
    }
  }
  return groupTiles(source, walls, floors);
}

export function groupTiles(source: StructureSource, walls: Array<[number, number]>, floors: Array<[number, number]>): StructureGroup[] {
  const out: StructureGroup[] = [];
  for (const comp of components(walls, source.width, () => true)) {
    const key = 'w:' + comp.map(([x, y]) => `${x},${y},${source.heightAt(x, y)}`).join(';');
    out.push(placeGroup({ key, kind: 'wall', material: null, dir: 'x', tiles: comp }, source));
  }
  const tileSig = (x: number, y: number, dir: PlankDirection | ''): string => {
    const m = source.floorAt(x, y)!;
    let sig = `${x},${y},${source.heightAt(x, y)}${LETTER[m]}${dir}`;
    if (m === 'gravel') {
      for (const [dx, dy] of [[-1, -1], [1, -1], [1, 1], [-1, 1]] as const) sig += source.floorAt(x + dx, y + dy) === 'gravel' ? '1' : '0';
    }
    return sig;
  };
  for (const region of components(floors, source.width, () => true)) {
    const byMaterial = components(region, source.width, (a, b) => source.floorAt(...region[a]!) === source.floorAt(...region[b]!));
    for (const comp of byMaterial) {
      const material = source.floorAt(...comp[0]!)!;
      const dir = plankDirection(source.seed, comp);
      const chunks = new Map<string, Array<[number, number]>>();
      for (const t of comp) {
        const k = `${Math.floor(t[0] / GROUP_CHUNK)},${Math.floor(t[1] / GROUP_CHUNK)}`;
        let list = chunks.get(k);
        if (!list) chunks.set(k, (list = []));
        list.push(t);
      }
      for (const tiles of chunks.values()) {
        const inside = new Set(tiles.map(([x, y]) => y * source.width + x));
        const around = new Set<string>();
        for (const [x, y] of tiles) {
          for (let dy = -1; dy <= 1; dy++) {
            for (let dx = -1; dx <= 1; dx++) {
              const nx = x + dx, ny = y + dy;
              if (!source.inBounds(nx, ny) || inside.has(ny * source.width + nx) || source.floorAt(nx, ny) === null) continue;
              if (source.structureAt(nx, ny) !== 'floor') continue;
              around.add(tileSig(nx, ny, ''));
            }
          }
        }
        const key = 'f:' + tiles.map(([x, y]) => tileSig(x, y, dir)).join(';') + '#' + [...around].sort().join(';');
        out.push(placeGroup({ key, kind: 'floor', material, dir, tiles }, source));
      }
    }
  }
  return out;
}

/** Whether a group is in reach: within radius + its radius, + 1.0 when it is already built. */
export function groupInReach(group: Pick<StructureGroup, 'cx' | 'cz' | 'radius'>, x: number, z: number, radius: number, built: boolean): boolean {
  if (!Number.isFinite(radius)) return true;
  return Math.hypot(group.cx - x, group.cz - z) <= radius + group.radius + (built ? 1.0 : 0);
}

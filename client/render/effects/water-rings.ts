// Rings on the water where colonists fish: now and then a ripple spreads on the water beside each fishing
// tile, and a catch throws a larger white splash. All rings are instances of one flat square carrying a
// drawn ring texture, each with its own colour and opacity: one draw for every ring on screen.

import {
  CanvasTexture,
  Color,
  DoubleSide,
  Group,
  Matrix4,
  MeshBasicMaterial,
  PlaneGeometry,
  Quaternion,
  Vector3,
} from 'three';
import { WATER_SURFACE_Y, type WorldGround } from '../world-ground';
import { createInstanceBatch } from './instance-batch';
import { withInstanceOpacity } from './instanced-opacity';

export interface WaterRings {
  readonly group: Group;
  /** The tiles fished this frame; dt game seconds. */
  update(tiles: ReadonlyArray<{ x: number; y: number }>, dt: number): void;
  /** A catch at a fishing tile: a splash on the water beside it. */
  splash(tile: { x: number; y: number }): void;
  /** Rings spreading now. */
  count(): number;
  reset(): void;
  dispose(): void;
}

interface Ring {
  x: number;
  y: number;
  z: number;
  age: number;
  life: number;
  from: number;
  to: number;
  opacity: number;
  colour: Color;
}

const RIPPLE = { life: 0.9, from: 0.4, to: 1.6, opacity: 0.85, colour: 0xdbeef3 } as const;
const SPLASH = { life: 1.6, from: 0.7, to: 2.6, opacity: 1, colour: 0xffffff } as const;
const LIFT = 0.04;

/** The first water tile beside a tile, east, west, south, north; null when none. */
export function waterBeside(ground: Pick<WorldGround, 'isWater'>, x: number, y: number): [number, number] | null {
  for (const [dx, dy] of [[1, 0], [-1, 0], [0, 1], [0, -1]] as const) {
    if (ground.isWater(x + dx, y + dy)) return [x + dx, y + dy];
  }
  return null;
}

function ringTexture(makeCanvas: () => HTMLCanvasElement): CanvasTexture | null {
  const canvas = makeCanvas();
  canvas.width = 128;
  canvas.height = 128;
  const context = canvas.getContext('2d');
  if (!context) return null;
  context.strokeStyle = '#ffffff';
  for (const [radius, width, alpha] of [[54, 8, 0.95], [40, 4, 0.55]] as const) {
    context.globalAlpha = alpha;
    context.lineWidth = width;
    context.beginPath();
    context.arc(64, 64, radius, 0, Math.PI * 2);
    context.stroke();
  }
  return new CanvasTexture(canvas);
}

export function createWaterRings(
  ground: WorldGround,
  options: { random?: () => number; makeCanvas?: () => HTMLCanvasElement } = {},
): WaterRings {
  const random = options.random ?? Math.random;
  const group = new Group();
  group.name = 'water-rings';
  const texture = options.makeCanvas !== undefined || typeof document !== 'undefined'
    ? ringTexture(options.makeCanvas ?? (() => document.createElement('canvas')))
    : null;
  const material = withInstanceOpacity(new MeshBasicMaterial({ map: texture, depthWrite: false, side: DoubleSide }));
  const geometry = new PlaneGeometry(1, 1).rotateX(-Math.PI / 2);
  const batch = createInstanceBatch(group, geometry, material, { colours: true, opacity: true, capacity: 16, renderOrder: 1, name: 'water-rings' });
  const rings: Ring[] = [];
  const countdowns = new Map<string, number>();
  const matrix = new Matrix4();
  const at = new Vector3();
  const flat = new Quaternion();
  const size = new Vector3();

  const start = (x: number, y: number, kind: typeof RIPPLE | typeof SPLASH): void => {
    rings.push({
      x: ground.sceneX(x),
      // On the water's surface: a water tile's column top lies below it, and a ring there would not show.
      y: Math.max(ground.columnTopY(x, y), WATER_SURFACE_Y) + LIFT,
      z: ground.sceneZ(y),
      age: 0,
      life: kind.life,
      from: kind.from,
      to: kind.to,
      opacity: kind.opacity,
      colour: new Color().setHex(kind.colour),
    });
  };

  return {
    group,
    update(tiles, dt) {
      const step = dt > 0 && Number.isFinite(dt) ? dt : 0;
      const fished = new Set<string>();
      for (const tile of tiles) {
        const key = `${tile.x},${tile.y}`;
        fished.add(key);
        const left = (countdowns.get(key) ?? 0) - step;
        if (left <= 0) {
          const water = waterBeside(ground, tile.x, tile.y);
          if (water) start(water[0], water[1], RIPPLE);
          countdowns.set(key, 3.125 + random() * 3.125);
        } else {
          countdowns.set(key, left);
        }
      }
      for (const key of countdowns.keys()) if (!fished.has(key)) countdowns.delete(key);
      batch.begin();
      for (let i = rings.length - 1; i >= 0; i--) {
        const ring = rings[i]!;
        ring.age += step;
        if (ring.age >= ring.life) {
          rings.splice(i, 1);
          continue;
        }
        const a = ring.age / ring.life;
        const s = ring.from + (ring.to - ring.from) * a;
        matrix.compose(at.set(ring.x, ring.y, ring.z), flat, size.set(s, 1, s));
        batch.add(matrix, ring.colour, ring.opacity * (1 - a));
      }
      batch.finish();
    },
    splash(tile) {
      const water = waterBeside(ground, tile.x, tile.y);
      if (water) start(water[0], water[1], SPLASH);
    },
    count: () => rings.length,
    reset() {
      rings.length = 0;
      countdowns.clear();
      batch.begin();
      batch.finish();
    },
    dispose() {
      batch.dispose();
      geometry.dispose();
      material.dispose();
      texture?.dispose();
      group.removeFromParent();
    },
  };
}

// Every flora shape with its colour, built once per program run and shared by all sessions, plus the
// per-tile list of instances (pool key and matrix) that draws a tile's content. Pools are named
// "<group>:<shape>…" so their statistics group is the part before the first colon.

import { BufferGeometry, Color, Euler, Matrix4, Quaternion, Vector3 } from 'three';
import type { TileContent } from './content-code';
import {
  boulderPlacement,
  bushBerries,
  bushPlacement,
  flowerBloomFactor,
  flowerPlacement,
  foliageStage,
  grassPlacement,
  logShape,
  mushroomPlacement,
  mushroomStageFactor,
  SIZES,
  SPECIES,
  treePlacement,
  type LogGround,
  type LogRecord,
} from './flora-rules';
import {
  buildBerryShape,
  buildBoulderShapes,
  buildBushShape,
  buildFlowerShapes,
  buildGrassTuft,
  buildLogShape,
  buildMushroomShapes,
  buildTreeShape,
  type TreeShape,
} from './flora-shapes';

export const TRUNK_HEX = 0x6b4a2f;
const BUSH_HEX = 0x5d7836;
const BERRY_HEX = 0xa83b48;
const GRASS_GREEN_HEX = 0x93aa4c;
const GRASS_DRY_HEX = 0xc7a548;
const MUSHROOM_STEM_HEX = 0xe9ddc2;
const CAP_HEX: Readonly<Record<string, number>> = {
  red_cap: 0xb23a34, brown_button: 0x8a5a3b, chanterelle: 0xd98c3a, speckled: 0xcdb28b,
};
const FLOWER_STEM_HEX = 0x5f8038;
const BLOOM_HEX: Readonly<Record<string, number>> = {
  poppy: 0xd6453f, cornflower: 0x5e6cc4, daisy: 0xf4eedd, buttercup: 0xf2c63d, lupine: 0xa361b8,
};
const ROCK_HEX = 0x848681;
const DARK_ROCK_HEX = 0x70736d;

export interface PoolShape {
  geometry: BufferGeometry;
  colour: Color;
  /** Grass: vertex colours and both sides. */
  grass: boolean;
}

export interface FloraLibrary {
  readonly shapes: ReadonlyMap<string, PoolShape>;
  tree(species: string, size: string): TreeShape;
}

let library: FloraLibrary | null = null;

/** The shared shapes; built on first use and kept for the program's life. */
export function floraLibrary(): FloraLibrary {
  if (library) return library;
  const shapes = new Map<string, PoolShape>();
  const trees = new Map<string, TreeShape>();
  const add = (key: string, geometry: BufferGeometry, hex: number | Color, grass = false): void => {
    shapes.set(key, { geometry, colour: hex instanceof Color ? hex : new Color(hex), grass });
  };
  for (const species of SPECIES) {
    for (const size of SIZES) {
      const tree = buildTreeShape(species, size, 0);
      trees.set(`${species}:${size}`, tree);
      add(`tree:trunk:${species}:${size}:0`, tree.trunk, TRUNK_HEX);
      add(`tree:leaves:${species}:${size}:0`, tree.foliage, tree.foliageColour);
      if (tree.autumnColour) add(`tree:autumn:${species}:${size}:0`, tree.foliage, tree.autumnColour);
    }
  }
  for (let v = 0; v < 4; v++) add(`bush:body:${v}`, buildBushShape(v), BUSH_HEX);
  const berry = buildBerryShape();
  for (let i = 0; i < 9; i++) add(`bush:berry:${i}`, berry, BERRY_HEX);
  add('log:log', buildLogShape(), TRUNK_HEX);
  const tall = buildGrassTuft();
  const short = buildGrassTuft({ blades: 14, spread: 0.3, heightScale: 0.55 });
  add('grass:tall:green', tall, GRASS_GREEN_HEX, true);
  add('grass:tall:dry', tall, GRASS_DRY_HEX, true);
  add('grass:short:green', short, GRASS_GREEN_HEX, true);
  add('grass:short:dry', short, GRASS_DRY_HEX, true);
  const mushroom = buildMushroomShapes();
  add('mushroom:stem', mushroom.stem, MUSHROOM_STEM_HEX);
  for (const [variety, hex] of Object.entries(CAP_HEX)) add(`mushroom:cap:${variety}`, mushroom.cap, hex);
  const flower = buildFlowerShapes();
  add('flower:stem', flower.stem, FLOWER_STEM_HEX);
  for (const [variety, hex] of Object.entries(BLOOM_HEX)) add(`flower:bloom:${variety}`, flower.bloom, hex);
  for (let v = 0; v < 3; v++) {
    const boulder = buildBoulderShapes(v);
    add(`boulder:rock:${v}`, boulder.rock, ROCK_HEX);
    add(`boulder:dark:${v}`, boulder.dark, DARK_ROCK_HEX);
  }
  library = {
    shapes,
    tree(species, size) {
      return trees.get(`${species}:${size}`) ?? (trees.get('maple:medium') as TreeShape);
    },
  };
  return library;
}

/** The group name a pool's triangles are counted under. */
export function poolGroup(poolKey: string): string {
  return poolKey.slice(0, poolKey.indexOf(':'));
}

export interface FloraInstance {
  pool: string;
  matrix: Matrix4;
}

export interface FloraContext {
  seed: number;
  /** The day for the foliage stage; null keeps every tree green. */
  day: number | null;
  ground: LogGround;
  /** The grass scale of a tile from its wear (1 pristine, 0 hidden). */
  grassScale(x: number, z: number): number;
  /** The saved record of a log (wood left and length), asked only for logs. */
  logRecord(x: number, z: number): LogRecord | null;
}

const scratchQuat = new Quaternion();
const scratchEuler = new Euler();

function placedMatrix(base: Vector3, yaw: number, sx: number, sy: number, sz: number): Matrix4 {
  return new Matrix4().compose(base, scratchQuat.setFromEuler(scratchEuler.set(0, yaw, 0)), new Vector3(sx, sy, sz));
}

/**
 * The instances that draw one tile's content, standing at `base` (the tile centre on its top). An empty
 * list means nothing is drawn (dormant grass, a spent mushroom, a flower out of bloom).
 */
export function tileInstances(content: TileContent, x: number, z: number, base: Vector3, ctx: FloraContext): FloraInstance[] {
  const out: FloraInstance[] = [];
  switch (content.type) {
    case 'tree': {
      const p = treePlacement(ctx.seed, x, z);
      const matrix = placedMatrix(base, p.yaw, p.scaleX, p.scaleY, p.scaleZ);
      const shape = `${content.species}:${content.size}:${p.variant}`;
      out.push({ pool: `tree:trunk:${shape}`, matrix });
      const stage = foliageStage(ctx.seed, x, z, ctx.day, content.species).stage;
      if (stage === 'amber' && content.species !== 'pine') out.push({ pool: `tree:autumn:${shape}`, matrix });
      else if (stage !== 'bare') out.push({ pool: `tree:leaves:${shape}`, matrix });
      break;
    }
    case 'berry_bush': {
      const p = bushPlacement(ctx.seed, x, z);
      out.push({ pool: `bush:body:${p.variant}`, matrix: placedMatrix(base, p.yaw, p.scaleX, p.scaleY, p.scaleZ) });
      if (!content.barren && !content.depleted) {
        bushBerries(ctx.seed, x, z).forEach((berry, i) => {
          const at = new Vector3(base.x + berry.x, base.y + berry.y, base.z + berry.z);
          out.push({ pool: `bush:berry:${i}`, matrix: placedMatrix(at, 0, berry.radius, berry.radius, berry.radius) });
        });
      }
      break;
    }
    case 'log': {
      const record = ctx.logRecord(x, z) ?? {};
      const shape = logShape(ctx.seed, x, z, { species: content.species, size: content.size, fallDir: content.fallDir, ...record }, ctx.ground);
      const matrix = new Matrix4().compose(
        new Vector3(base.x + shape.offset.x, base.y + shape.offset.y, base.z + shape.offset.z),
        new Quaternion().setFromEuler(new Euler(0, shape.yaw, shape.tilt)),
        new Vector3(shape.length, shape.thickness, shape.thickness),
      );
      out.push({ pool: 'log:log', matrix });
      break;
    }
    case 'grass': {
      if (content.dormant) break;
      const wear = ctx.grassScale(x, z);
      if (wear <= 0) break;
      const p = grassPlacement(ctx.seed, x, z, content.short, wear);
      const pool = `grass:${content.short ? 'short' : 'tall'}:${content.dry ? 'dry' : 'green'}`;
      out.push({ pool, matrix: placedMatrix(base, p.yaw, p.scaleX, p.scaleY, p.scaleZ) });
      break;
    }
    case 'mushroom': {
      // Only emerging, mature and decaying mushrooms show; a spent or dormant one (or one whose cycle has
      // not run yet) draws nothing.
      const factor = content.spent ? 0 : mushroomStageFactor(content.stage);
      if (factor <= 0) break;
      const p = mushroomPlacement(ctx.seed, x, z, factor);
      const matrix = placedMatrix(base, p.yaw, p.scaleX, p.scaleY, p.scaleZ);
      out.push({ pool: 'mushroom:stem', matrix });
      out.push({ pool: `mushroom:cap:${content.variety && CAP_HEX[content.variety] ? content.variety : 'red_cap'}`, matrix });
      break;
    }
    case 'flower': {
      // Buds, blooms and wilting flowers show, each at its stage's size; dormant ones draw nothing.
      const factor = flowerBloomFactor(content.stage);
      if (factor <= 0) break;
      const p = flowerPlacement(ctx.seed, x, z, factor);
      const matrix = placedMatrix(base, p.yaw, p.scaleX, p.scaleY, p.scaleZ);
      out.push({ pool: 'flower:stem', matrix });
      out.push({ pool: `flower:bloom:${content.variety && BLOOM_HEX[content.variety] ? content.variety : 'daisy'}`, matrix });
      break;
    }
    case 'boulder': {
      const p = boulderPlacement(ctx.seed, x, z);
      const matrix = placedMatrix(base, p.yaw, p.scaleX, p.scaleY, p.scaleZ);
      out.push({ pool: `boulder:rock:${p.variant}`, matrix });
      out.push({ pool: `boulder:dark:${p.variant}`, matrix });
      break;
    }
  }
  return out;
}

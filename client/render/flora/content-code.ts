// The engine's compact per-tile content code, read back into the few fields the flora models need.
// Bits 0–3 hold the kind; the bits above depend on it (trees and logs: species, size, fall direction;
// grass: short, dry, dormant; bushes: barren, depleted; flowers and mushrooms: stage + 1 and variety).

// The names come from the engine's world tables (client/engine/world-tables.ts, held equal to the
// engine's own by a test); "" at index 0 means none.

import { WORLD_TABLES } from '../../engine/world-tables';
import type { Direction, TreeSize, TreeSpecies } from './flora-rules';

export type ContentKind = Exclude<(typeof WORLD_TABLES.contentKinds)[number], ''>;

const noneAsNull = <T extends string>(names: readonly T[]): readonly (Exclude<T, ''> | null)[] =>
  names.map((name) => (name === '' ? null : (name as Exclude<T, ''>)));

const KINDS = noneAsNull(WORLD_TABLES.contentKinds);
const SPECIES: readonly TreeSpecies[] = WORLD_TABLES.treeSpecies;
const SIZES: readonly TreeSize[] = WORLD_TABLES.treeSizes;
const DIRECTIONS: readonly Direction[] = WORLD_TABLES.directions;
const FLOWER_STAGES = WORLD_TABLES.flowerStages;
const FLOWER_VARIETIES = noneAsNull(WORLD_TABLES.flowerVarieties);
const MUSHROOM_STAGES = WORLD_TABLES.mushroomStages;
const MUSHROOM_VARIETIES = noneAsNull(WORLD_TABLES.mushroomVarieties);

export interface TileContent {
  type: ContentKind;
  species: TreeSpecies;
  size: TreeSize;
  fallDir: Direction;
  short: boolean;
  dry: boolean;
  dormant: boolean;
  barren: boolean;
  depleted: boolean;
  /** Flower or mushroom stage; null until the plant's life cycle has set one. */
  stage: string | null;
  variety: string | null;
  spent: boolean;
}

/** Whether a tile's code holds a tree, without decoding the rest (for per-frame sweeps over tiles). */
export function isTreeCode(code: number): boolean {
  return KINDS[code & 15] === 'tree';
}

export function decodeContent(code: number): TileContent | null {
  const type = KINDS[code & 15] ?? null;
  if (type === null) return null;
  const bits = (from: number, count: number): number => (code >> from) & ((1 << count) - 1);
  const flag = (bit: number): boolean => ((code >> bit) & 1) === 1;
  const content: TileContent = {
    type,
    species: 'maple',
    size: 'medium',
    fallDir: 'east',
    short: false,
    dry: false,
    dormant: false,
    barren: false,
    depleted: false,
    stage: null,
    variety: null,
    spent: false,
  };
  switch (type) {
    case 'tree':
    case 'log':
      content.species = SPECIES[bits(4, 2)] ?? 'maple';
      content.size = SIZES[bits(6, 2)] ?? 'medium';
      if (type === 'log') content.fallDir = DIRECTIONS[bits(8, 2)] ?? 'east';
      break;
    case 'grass':
      content.short = flag(4);
      content.dry = flag(5);
      content.dormant = flag(6);
      break;
    case 'berry_bush':
      content.barren = flag(4);
      content.depleted = flag(5);
      break;
    case 'flower': {
      const stage = bits(4, 3);
      content.stage = stage > 0 ? (FLOWER_STAGES[stage - 1] ?? null) : null;
      content.variety = FLOWER_VARIETIES[bits(7, 3)] ?? null;
      break;
    }
    case 'mushroom': {
      const stage = bits(4, 3);
      content.stage = stage > 0 ? (MUSHROOM_STAGES[stage - 1] ?? null) : null;
      content.variety = MUSHROOM_VARIETIES[bits(7, 3)] ?? null;
      content.spent = flag(10);
      break;
    }
    default:
      break;
  }
  return content;
}

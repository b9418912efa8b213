// The engine's compact per-tile content code, read back into the few fields the flora models need.
// Bits 0–3 hold the kind; the bits above depend on it (trees and logs: species, size, fall direction;
// grass: short, dry, dormant; bushes: barren, depleted; flowers and mushrooms: stage + 1 and variety).

import type { Direction, TreeSize, TreeSpecies } from './flora-rules';

export type ContentKind = 'tree' | 'berry_bush' | 'log' | 'grass' | 'mushroom' | 'flower' | 'boulder';

const KINDS: readonly (ContentKind | null)[] = [null, 'tree', 'berry_bush', 'log', 'grass', 'mushroom', 'flower', 'boulder'];
const SPECIES: readonly TreeSpecies[] = ['maple', 'pine', 'poplar'];
const SIZES: readonly TreeSize[] = ['sapling', 'medium', 'large'];
const DIRECTIONS: readonly Direction[] = ['north', 'east', 'south', 'west'];
const FLOWER_STAGES = ['dormant', 'bud', 'bloom', 'wilt'] as const;
const FLOWER_VARIETIES = [null, 'poppy', 'cornflower', 'daisy', 'buttercup', 'lupine'] as const;
const MUSHROOM_STAGES = ['dormant', 'emerging', 'mature', 'decay', 'spent'] as const;
const MUSHROOM_VARIETIES = [null, 'red_cap', 'brown_button', 'chanterelle', 'speckled'] as const;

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

import { describe, expect, it } from 'vitest';
import type { Tile } from './tool-geometry';
import { createMoveHome } from './move-home';

/** A 10 × 10 field whose column x = 5 is water (not walkable). */
function setUp() {
  const moves: Tile[] = [];
  const shown: Array<{ placeable: Tile[]; blocked: Tile[] } | 'hidden'> = [];
  const mode = createMoveHome({
    canMoveHome: (x, y) => x >= 0 && y >= 0 && x < 10 && y < 10 && x !== 5,
    onMoveHome: (x, y) => void moves.push({ x, y }),
    highlights: {
      show: (placeable, blocked) => void shown.push({ placeable: [...placeable], blocked: [...blocked] }),
      hide: () => void shown.push('hidden'),
    },
  });
  return { mode, moves, shown };
}

describe('moving the home flag', () => {
  it.each<[string, Array<['hover' | 'click', Tile | null]>, { moves: Tile[]; active: boolean; ghost: { tile: Tile; ok: boolean } | null }]>([
    ['a click on a walkable tile moves the flag once and ends the mode', [['hover', { x: 2, y: 3 }], ['click', { x: 2, y: 3 }], ['click', { x: 4, y: 4 }]],
      { moves: [{ x: 2, y: 3 }], active: false, ghost: null }],
    ['a click on water sends nothing and the mode stays, the ghost blocked', [['click', { x: 5, y: 1 }]],
      { moves: [], active: true, ghost: { tile: { x: 5, y: 1 }, ok: false } }],
    ['a click off the world sends nothing', [['click', null]], { moves: [], active: true, ghost: null }],
    ['the ghost follows the pointer with the verdict', [['hover', { x: 5, y: 2 }], ['hover', { x: 6, y: 2 }]],
      { moves: [], active: true, ghost: { tile: { x: 6, y: 2 }, ok: true } }],
  ])('%s', (_, gestures, expected) => {
    const { mode, moves } = setUp();
    mode.begin();
    for (const [kind, tile] of gestures) {
      if (kind === 'hover') mode.hover(tile);
      else mode.click(tile);
    }
    expect({ moves, active: mode.active, ghost: mode.ghost }).toEqual(expected);
  });

  it('shows the ghost placeable or blocked, and nothing once left or before it begins', () => {
    const { mode, moves, shown } = setUp();
    mode.hover({ x: 1, y: 1 });
    expect(mode.click({ x: 1, y: 1 })).toBe(false);
    expect({ moves, shown }).toEqual({ moves: [], shown: [] });
    mode.begin();
    mode.hover({ x: 1, y: 1 });
    mode.hover({ x: 5, y: 1 });
    mode.exit();
    expect(shown).toEqual([
      'hidden',
      { placeable: [{ x: 1, y: 1 }], blocked: [] },
      { placeable: [], blocked: [{ x: 5, y: 1 }] },
      'hidden',
    ]);
    expect(mode.active).toBe(false);
  });
});

import { describe, expect, it } from 'vitest';
import { demolitionMarkers } from './demolition-markers';

describe('the demolition markers', () => {
  it.each<[string, number[], { x: number; y: number } | null, Array<[string, number, number]>]>([
    ['nothing marked, nothing pointed at', [], null, []],
    ['a marked tile', [4, 7], null, [['🚫', 4, 7]]],
    ['the Destroy target alone', [], { x: 2, y: 3 }, [['⛏️', 2, 3]]],
    ['the Destroy target beside a mark', [4, 7], { x: 2, y: 3 }, [['🚫', 4, 7], ['⛏️', 2, 3]]],
    ['an already marked target keeps its 🚫 only', [4, 7, 2, 3], { x: 2, y: 3 }, [['🚫', 4, 7], ['🚫', 2, 3]]],
    ['a tile listed twice shows one marker', [4, 7, 4, 7], null, [['🚫', 4, 7]]],
    ['a target marked on another of its tiles (a plot by its anchor)', [2, 2], { x: 3, y: 3 }, [['🚫', 2, 2]]],
  ])('%s', (_, marks, hover, expected) => {
    // The hovered tile's target: the 2 × 2 block from its top-left neighbour.
    const target = hover ? [0, 1].flatMap((dy) => [-1, 0].map((dx) => ({ x: hover.x + dx, y: hover.y - 1 + dy }))) : [];
    const markers = demolitionMarkers(Int32Array.from(marks), hover, target);
    expect(markers.map((m) => [m.emoji, m.x, m.y])).toEqual(expected);
    // Keyed by tile: the hovered target's marker becomes its 🚫 in place once marked.
    expect(markers.map((m) => m.key)).toEqual(expected.map(([, x, y]) => `${x},${y}`));
  });
});

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { createSimulation, type EngineSimulation } from './engine';
import { loadEngineForNode } from './node-loader';

let game: EngineSimulation;
beforeAll(async () => {
  game = createSimulation(await loadEngineForNode(), { seed: 12345 });
});
afterAll(() => game.dispose());

/** The first walkable tile scanning outward from the map centre along a row. */
function walkableNear(x: number, y: number): { x: number; y: number } {
  for (let d = 0; d < 200; d++) if (game.navigation.isWalkable(x + d, y)) return { x: x + d, y };
  throw new Error('no walkable tile near the centre');
}

describe('paths from the page', () => {
  it('plans a legal path between two walkable tiles near the centre, and none into the sea', () => {
    const nav = game.navigation;
    const from = walkableNear(544, 544);
    const to = walkableNear(570, 560);
    expect(nav.componentOf(from.x, from.y)).not.toBeNull();
    const result = nav.planPath(from, to);
    expect(result.found).toBe(true);
    expect(result.path.at(-1)).toEqual(to);
    // The path may or may not name the start tile; every move after it is one step to a neighbour.
    const first = result.path[0];
    const walk = first && first.x === from.x && first.y === from.y ? result.path.slice(1) : result.path;
    let previous = from;
    for (const step of walk) {
      expect(Math.max(Math.abs(step.x - previous.x), Math.abs(step.y - previous.y))).toBe(1);
      expect(nav.isWalkable(step.x, step.y)).toBe(true);
      previous = step;
    }
    const sea = { x: 1087, y: 544 }; // the generated ocean edge of seed 12345 is east
    expect(nav.isWalkable(sea.x, sea.y)).toBe(false);
    const none = nav.planPath(from, sea);
    expect(none.found).toBe(false);
    expect(none.cost).toBe(Infinity);
    expect(nav.findTilePath(from, from).found).toBe(true);
    expect(nav.findTilePath(from, to, { maxExpansions: 1 }).found).toBe(from.x === to.x && from.y === to.y);
  });
});

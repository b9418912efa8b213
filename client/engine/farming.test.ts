// Farming through the facade on a small world: a plot found with the preview, placed, read back from the
// plot rows by field name, and its look changes reaching the page as plotChanged records; the plot
// commands answer refusals as false.

import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { createSimulation, type EngineModule, type EngineSimulation } from './engine';
import { loadEngineForNode } from './node-loader';

let engine: EngineModule;
const open: EngineSimulation[] = [];
beforeAll(async () => {
  engine = await loadEngineForNode();
});
afterEach(() => {
  for (const game of open.splice(0)) game.dispose();
});

function smallGame(): EngineSimulation {
  const game = createSimulation(engine, { seed: 12345, width: 96, height: 96 });
  open.push(game);
  return game;
}

/** The first anchor, ring by ring out from the stockpile, where the preview says a plot fits. */
function plotSpot(game: EngineSimulation): { x: number; y: number } {
  const [hx, hy] = game.colony.zones()[0]!.tiles[0]!;
  for (let r = 3; r < 48; r += 1) {
    for (let y = hy - r; y <= hy + r; y += 1) {
      for (let x = hx - r; x <= hx + r; x += 1) {
        if (Math.max(Math.abs(x - hx), Math.abs(y - hy)) !== r || x < 0 || y < 0) continue;
        const preview = game.farming.preview(x, y);
        if (preview.ok && preview.anchor.x === x && preview.anchor.y === y) return { x, y };
      }
    }
  }
  throw new Error('no plot site');
}

describe('farming through the facade', () => {
  it('places a plot, reads its row and hears its tiles change', () => {
    const game = smallGame();
    const farming = game.farming;
    expect(farming.tables.plotStates).toEqual(['planned', 'tilled', 'growing', 'mature', 'withered']);
    const spot = plotSpot(game);
    game.drainEvents();
    expect(farming.placeFarm(spot.x, spot.y)).toBe(true);
    const changed = game.drainEvents().filter((e) => e.type === 'plotChanged');
    expect(changed).toHaveLength(16);
    expect(changed[0]).toMatchObject({ x: spot.x, y: spot.y });

    const rows = farming.plots();
    expect(rows.count).toBe(1);
    const at = (field: keyof typeof rows.fields): number => rows.values[rows.fields[field]]!;
    expect([at('x'), at('y'), at('state'), at('growth'), at('pendingHarvest')]).toEqual([spot.x, spot.y, 0, 0, -1]);

    // The plot read on demand, from any of its tiles; none off the plot or off the world.
    expect(farming.plotAt(spot.x + 3, spot.y + 3)).toEqual({ x: spot.x, y: spot.y, state: 'planned', stage: 0, growth: 0, order: null });
    expect([farming.plotAt(spot.x + 4, spot.y), farming.plotAt(-1, 0), farming.plotAt(1.5, 2)]).toEqual([null, null, null]);

    // Inside the plot the preview moves one plot across the nearest edge.
    expect(farming.preview(spot.x + 3, spot.y + 1).anchor).toEqual({ x: spot.x + 4, y: spot.y });
    expect(farming.placeFarm(spot.x + 1, spot.y + 1)).toBe(false);
    expect(farming.setPlotOrder(0, 0, 'sow')).toBe(false);
    expect(() => game.runCommand('setPlotOrder', { x: spot.x, y: spot.y, order: 'plough' })).toThrow(/order/);
    expect(farming.cancelGroup(`farm:${spot.x},${spot.y}`)).toBe(true);
    expect(farming.plots().count).toBe(0);
  });
});

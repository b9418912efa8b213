// Staying alive through the facade on a small world: fires, torches and beds read by field name after the
// developer commands place them, the beds and warmth caches following their versions, and the deaths of
// the whole colony reaching the page as death and gameOver records with the colonist's label and cause.

import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { createSimulation, type EngineModule, type EngineSimulation } from './engine';
import type { DeathEvent, GameOverEvent } from './events';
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
  const game = createSimulation(engine, { seed: 12345, width: 64, height: 64 });
  open.push(game);
  return game;
}

function advance(game: EngineSimulation, seconds: number): void {
  for (let i = 0; i < seconds * 30; i += 1) game.update(1 / 30);
}

/** The first tile r away from the stockpile where a campfire goes. */
function placeCampfireNear(game: EngineSimulation, r: number, fuel: number): { x: number; y: number } {
  const [hx, hy] = game.colony.zones()[0]!.tiles[0]!;
  for (let y = hy - r; y <= hy + r; y += 1) {
    for (let x = hx - r; x <= hx + r; x += 1) {
      if (Math.max(Math.abs(x - hx), Math.abs(y - hy)) !== r) continue;
      if (game.runCommand('placeCampfire', { x, y, fuel }).ok === true) return { x, y };
    }
  }
  throw new Error('no campfire site');
}

describe('fires, torches and beds through the facade', () => {
  it('reads fire and torch rows by field name and caches beds and warmth on their versions', () => {
    const game = smallGame();
    const { hearth } = game;
    expect(hearth.fires().count).toBe(0);
    const site = placeCampfireNear(game, 5, 20);
    const fires = hearth.fires();
    expect(fires.count).toBe(1);
    const at = (field: keyof typeof fires.fields): number => fires.values[fires.fields[field]]!;
    expect([at('id'), at('x'), at('y'), at('fuel'), at('keepStocked'), at('burning')]).toEqual([1, site.x, site.y, 20, 1, 1]);
    expect(hearth.tables.fireKinds[at('kind')]).toBe('campfire');
    expect(at('orientation')).toBe(-1);
    // A ring of 4 around the fire, its own tile left out.
    expect(hearth.warmthOverlay()).toHaveLength(80);
    expect(hearth.warmthOverlay()).toBe(hearth.warmthOverlay());

    expect(game.runCommand('grantMaterial', { material: 'wood', amount: 1 }).ok).toBe(true);
    expect(game.runCommand('grantMaterial', { material: 'timber', amount: 1 }).ok).toBe(true);
    expect(game.runCommand('equipTorch', { colonistId: 2 }).ok).toBe(true);
    const torches = hearth.torches();
    expect(torches.count).toBe(1);
    expect(hearth.tables.torchMounts[torches.values[torches.fields.mount]!]).toBe('carried');
    expect(torches.values[torches.fields.owner]).toBe(2);
    expect(torches.values[torches.fields.fuel]).toBe(12);

    const beds = hearth.beds();
    expect(beds).toEqual([]);
    expect(hearth.beds()).toBe(beds);
    expect(game.runCommand('placeBed', { x: 2, y: 2, facing: 'e' })).toEqual({ message: 'bed placed', bedId: 1, ok: true });
    game.update(0);
    expect(hearth.beds()).toEqual([
      { id: 1, x: 2, y: 2, orientation: 'e', owner: null, claimedBy: null, centerX: 4, centerY: 3 },
    ]);
    expect(game.colony.rowValue(0, 'bed')).toBe(-1);
  });

  it('hands the page a death for every colonist and one gameOver', () => {
    const game = smallGame();
    const labels = game.colony.labels();
    for (const id of [1, 2, 3, 4]) {
      game.runCommand('setStat', { id, stat: 'hunger', n: 300 });
      game.runCommand('setStat', { id, stat: 'health', n: 1 });
    }
    game.drainEvents();
    advance(game, 12);
    const events = game.drainEvents();
    const deaths = events.filter((e): e is typeof e & DeathEvent => e.type === 'death');
    const ends = events.filter((e): e is typeof e & GameOverEvent => e.type === 'gameOver');
    expect(deaths.map((d) => d.colonistId).sort()).toEqual([1, 2, 3, 4]);
    for (const death of deaths) {
      expect(death.cause).toBe('starvation');
      expect(death.label).toBe(labels.get(death.colonistId));
    }
    expect(ends).toHaveLength(1);
    expect(ends[0]).toMatchObject({ daysSurvived: 1, cause: 'starvation' });
    expect(events.filter((e) => e.type === 'healthDrain')).toHaveLength(4);
    expect(game.gameOver).toBe(true);
    expect(game.colony.rows().count).toBe(0);
  });
});

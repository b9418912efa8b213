// The wolves and the home flag through the facade on a small world: a developer wolf read by field name
// with its banner and arrival record, the flag refusing water and moving on land, and a rally's seconds.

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
  const game = createSimulation(engine, { seed: 12345, width: 64, height: 64 });
  open.push(game);
  return game;
}

describe('threats facade', () => {
  it('reads a developer wolf by field name, its banner and its arrival', () => {
    const game = smallGame();
    game.drainEvents();
    expect(game.threats.threat()).toBeNull();
    const spawned = game.threats.spawnWolf();
    expect(spawned.ok).toBe(true);
    const rows = game.threats.wolves();
    expect(rows.count).toBe(1);
    expect(rows.values[rows.fields.id]).toBe(spawned.wolfId);
    expect(game.threats.stateName(rows.values[rows.fields.state]!)).toBe('hunting');
    expect(rows.values[rows.fields.hp]).toBe(40);
    expect(game.threats.threat()?.message).toMatch(/^A wolf is prowling from the (north|east|south|west)!$/);
    const arrivals = game.drainEvents().filter((e) => e.type === 'wolfArrived');
    expect(arrivals).toHaveLength(1);
    expect(arrivals[0]!.edge).toBeUndefined();
    expect(() => game.threats.spawnWolf({ x: 9999, y: 3 })).toThrow(/x must be from 0 to 4095/);
    expect(game.threats.spawnWolf({ x: 100, y: 3 }).ok).toBe(false);  // inside the bounds, outside this world
    expect(game.threats.wolves().count).toBe(1);
  });

  it('moves the flag only onto walkable land and counts a rally down', () => {
    const game = smallGame();
    const before = game.threats.homeFlag();
    const refused = game.runCommand('setHome', { x: 0, y: 0 });
    if (refused.ok === false) expect(game.threats.homeFlag()).toEqual(before);
    const tile = { x: before.x + 1, y: before.y };
    expect(game.threats.setHome(tile.x, tile.y).ok).toBe(true);
    expect(game.threats.homeFlag()).toMatchObject(tile);
    // The per-frame read: the frame block's copy, after the next frame, in one reused record.
    game.update(1 / 30);
    const point = game.threats.homePoint();
    expect(point).toMatchObject({ ...tile, rallyRemaining: 0 });
    expect(game.threats.homePoint()).toBe(point);
    game.drainEvents();
    expect(game.threats.startRally().ok).toBe(true);
    expect(game.drainEvents().map((e) => e.type)).toContain('saveRequested');
    for (let i = 0; i < 30; i += 1) game.update(1 / 30);
    expect(game.threats.rallyRemaining()).toBeCloseTo(44, 5);
    expect(game.threats.homePoint().rallyRemaining).toBeCloseTo(44, 5);
    game.threats.standDown();
    expect(game.threats.rallyRemaining()).toBe(0);
  });
});

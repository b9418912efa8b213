import { describe, expect, it } from 'vitest';
import type { WorldGround } from '../world-ground';
import { createFireGlow } from './fire-glow';
import { createFireRenderer, fireplaceCells, type FireView } from './fire-renderer';
import { glowStrength } from './fire-rules';

function meadow(): WorldGround {
  const inBounds = (x: number, y: number) => x >= 0 && y >= 0 && x < 100 && y < 100;
  return {
    width: 100,
    height: 100,
    originX: -12.5,
    originZ: -12.5,
    inBounds,
    columnTopY: () => 2,
    hasFloor: () => false,
    isWater: () => false,
    sceneX: (x: number) => -12.5 + (x + 0.5) * 0.25,
    sceneZ: (y: number) => -12.5 + (y + 0.5) * 0.25,
  };
}

const campfire = (id: number, fuel: number, x = 50, y = 50): FireView => ({ id, kind: 'campfire', x, y, orientation: null, fuel });
const here = { x: 0, z: 0 };

describe('the fire renderer', () => {
  it('draws flames over a fed fire, only embers at half a unit of fuel, and lights only burning fires', () => {
    let fires: FireView[] = [campfire(1, 20), campfire(2, 0.5, 52, 50), campfire(3, 0, 54, 50)];
    const renderer = createFireRenderer({ ground: meadow(), fires: () => fires, random: () => 0.5 });
    for (let i = 0; i < 30; i++) renderer.update(1 / 30, here, 10);
    const r = renderer.readout();
    expect(r).toMatchObject({ fires: 3, flames: 1 });
    expect(r.sparks).toBeGreaterThan(0);
    const lights = renderer.lightSources().map((l) => l.intensity);
    expect(lights[0]).toBeGreaterThan(2);
    expect(lights[1]).toBeGreaterThan(0.3);
    expect(lights[1]).toBeLessThan(0.5);
    expect(lights[2]).toBe(0);
    // Fires out of reach are not drawn and offer no light.
    fires = [campfire(4, 20, 5, 5)];
    renderer.update(1 / 30, here, 2);
    expect(renderer.readout()).toMatchObject({ fires: 0, flames: 0, draws: 0 });
    expect(renderer.lightSources()).toHaveLength(0);
    renderer.dispose();
  });

  it('puts a fireplace over its six cells, smoking from the chimney, in a handful of draws', () => {
    const fires: FireView[] = [{ id: 7, kind: 'fireplace', x: 50, y: 51, orientation: 'n', fuel: 20 }, campfire(8, 20, 45, 50)];
    const renderer = createFireRenderer({ ground: meadow(), fires: () => fires, random: () => 0.3 });
    for (let i = 0; i < 90; i++) renderer.update(1 / 30, here, 10);
    const r = renderer.readout();
    expect(r.smoke).toBeGreaterThan(0);
    // Blocks, embers, flames, smoke and the two spark sizes: never one draw per fire or per part.
    expect(r.draws).toBeLessThanOrEqual(6);
    expect(fireplaceCells(50, 51, 'n')).toEqual([[49, 50], [50, 50], [51, 50], [49, 51], [50, 51], [51, 51]]);
    expect(fireplaceCells(50, 50, 'e')).toEqual([[51, 49], [51, 50], [51, 51], [50, 49], [50, 50], [50, 51]]);
    renderer.dispose();
  });
});

describe('the fire glow', () => {
  it('is drawn only after dark, at 45 % for embers, and worked out again only when its square changes', () => {
    const fires = [campfire(1, 20), campfire(2, 0.5, 60, 50)];
    let wall = -1;
    const glow = createFireGlow({ ground: meadow(), fires: () => fires, blocksLight: (x) => x === wall });
    glow.update(here, 10, 0, 1 / 30);
    expect(glow.readout()).toMatchObject({ drawn: 0, recomputed: 0 });
    glow.update(here, 10, 1, 1 / 30);
    const night = glow.readout();
    expect(night).toMatchObject({ drawn: 2, recomputed: 2 });
    // The two fires flicker apart; at the same moment the embers' glow is 45 % of the flames'.
    expect(night.strengths[2]! / glowStrength(20, 2 / 30, 2, 1)).toBeCloseTo(0.45);
    expect(night.strengths[1]).toBeCloseTo(glowStrength(20, 2 / 30, 1, 1));
    for (let i = 0; i < 10; i++) glow.update(here, 10, 1, 1 / 30);
    expect(glow.readout().recomputed).toBe(2);
    // A wall goes up near the first fire only: only its glow is redone.
    wall = 45;
    glow.invalidate(45, 50);
    glow.update(here, 10, 1, 1 / 30);
    expect(glow.readout().recomputed).toBe(3);
    glow.dispose();
  });
});

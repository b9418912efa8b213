import { describe, expect, it } from 'vitest';
import {
  barColour,
  barFraction,
  legSwing,
  newWolfMotion,
  seenByColonists,
  stepWolfMotion,
  turnTowardYaw,
  wolfFade,
  wolfPose,
  type LineOfSight,
} from './wolf-motion';
import { barInstance, BAR_ROWS } from './health-bars';

describe('wolf facing and turning', () => {
  it.each([
    { name: 'small turn arrives', from: 0, to: 0.1, step: 0.2, want: 0.1 },
    { name: 'limited by the rate', from: 0, to: 1, step: 0.2, want: 0.2 },
    { name: 'the shorter way across ±π', from: 3, to: -3, step: 0.1, want: 3.1 },
    { name: 'backwards', from: 0, to: -1, step: 0.5, want: -0.5 },
  ])('$name', ({ from, to, step, want }) => {
    expect(turnTowardYaw(from, to, step)).toBeCloseTo(want, 9);
  });

  it('faces where it goes, and the bitten colonist while attacking', () => {
    const m = newWolfMotion(5, 5);
    for (let i = 0; i < 30; i++) stepWolfMotion(m, { id: 1, x: 5 + (i + 1) * 0.05, y: 5, attacking: false, target: null }, 1 / 30);
    expect(m.yaw).toBeCloseTo(Math.PI / 2, 6);
    for (let i = 0; i < 30; i++) stepWolfMotion(m, { id: 1, x: m.x, y: m.y, attacking: true, target: { x: m.x, y: m.y + 2 } }, 1 / 30);
    expect(m.yaw).toBeCloseTo(0, 6);
  });

  it('a movement below the threshold keeps the heading', () => {
    const m = newWolfMotion(5, 5);
    m.yaw = m.targetYaw = 1;
    stepWolfMotion(m, { id: 1, x: 5 + 1e-5, y: 5, attacking: false, target: null }, 0.1);
    expect(m.yaw).toBe(1);
  });
});

describe('wolf stance and gait', () => {
  it('eases into the standoff while attacking and lunges from it', () => {
    const m = newWolfMotion(0, 0);
    for (let i = 0; i < 120; i++) stepWolfMotion(m, { id: 0, x: 0, y: 0, attacking: true, target: { x: 1, y: 0 } }, 1 / 60);
    expect(m.standoff).toBeCloseTo(-0.39, 3);
    // The lunge: b = max(0, sin(9·clock + id)); clock 2 s → sin(18) < 0, so no lunge at this moment.
    const pose = wolfPose(m, 0, true);
    const b = Math.max(0, Math.sin(9 * m.lungeClock));
    expect(pose.forward).toBeCloseTo(m.standoff + 0.2 * b, 9);
    expect(pose.pitch).toBeCloseTo(0.3 * b, 9);
    expect(wolfPose(m, 0, false).pitch).toBe(0);
  });

  it('legs swing in diagonal pairs while moving and rest when still', () => {
    const m = newWolfMotion(0, 0);
    for (let i = 0; i < 40; i++) stepWolfMotion(m, { id: 0, x: (i + 1) * 0.1, y: 0, attacking: false, target: null }, 1 / 30);
    expect(m.gaitAmplitude).toBeGreaterThan(0.95);
    expect(m.gaitPhase).toBeCloseTo(4.5 * 4, 6);
    expect(legSwing(m, 0)).toBeCloseTo(legSwing(m, 3), 9);
    expect(legSwing(m, 1)).toBeCloseTo(-legSwing(m, 0), 9);
    for (let i = 0; i < 60; i++) stepWolfMotion(m, { id: 0, x: m.x, y: 0, attacking: false, target: null }, 1 / 30);
    expect(Math.abs(legSwing(m, 0))).toBeLessThan(0.001);
  });
});

describe('a wolf leaving the pack', () => {
  it.each([
    { age: 0, leaving: false, roll: 0, squash: 1, opacity: 1 },
    { age: 0.495, leaving: false, roll: Math.PI / 2, squash: 0.5, opacity: 1 },
    { age: 0.8, leaving: false, roll: Math.PI / 2, squash: 0.5, opacity: 1 - (0.8 / 1.1 - 0.45) / 0.55 },
    { age: 1.1, leaving: false, roll: Math.PI / 2, squash: 0.5, opacity: 0 },
    { age: 0.495, leaving: true, roll: 0, squash: 1, opacity: 1 },
    { age: 1.1, leaving: true, roll: 0, squash: 1, opacity: 0 },
  ])('at $age s (leaving $leaving)', ({ age, leaving, roll, squash, opacity }) => {
    const f = wolfFade(age, leaving);
    expect(f.roll).toBeCloseTo(roll, 6);
    expect(f.squash).toBeCloseTo(squash, 6);
    expect(f.opacity).toBeCloseTo(opacity, 6);
  });
});

describe('health bars', () => {
  it.each([
    { hp: 40, maxHp: 40, colour: 'high' },
    { hp: 21, maxHp: 40, colour: 'high' },
    { hp: 20, maxHp: 40, colour: 'mid' },
    { hp: 11, maxHp: 40, colour: 'mid' },
    { hp: 10, maxHp: 40, colour: 'low' },
    { hp: 0, maxHp: 40, colour: 'low' },
  ])('$hp of $maxHp is $colour', ({ hp, maxHp, colour }) => {
    expect(barColour(barFraction(hp, maxHp))).toBe(colour);
    expect(barInstance(hp, maxHp)).toEqual({ fill: hp / maxHp, row: BAR_ROWS[colour as 'low' | 'mid' | 'high'] });
  });

  it.each([
    { hp: 50, maxHp: 40, want: 1 },
    { hp: -3, maxHp: 40, want: 0 },
    { hp: 10, maxHp: 0, want: 0 },
    { hp: Number.NaN, maxHp: 40, want: 0 },
  ])('keeps a nonsense fill in range ($hp of $maxHp)', ({ hp, maxHp, want }) => {
    expect(barFraction(hp, maxHp)).toBe(want);
  });
});

describe('fog of war', () => {
  // A wall along x = 10 from y = 0 to 20, as the engine's line of sight would see it.
  const wallAt10: LineOfSight = (ax, _ay, bx) => !((ax < 10 && bx > 10) || (ax > 10 && bx < 10));

  it.each([
    { name: 'in the open, near', wolf: [6, 5], colonists: [4, 5], seen: true },
    { name: 'behind a wall from every colonist', wolf: [12, 5], colonists: [4, 5, 8, 9], seen: false },
    { name: 'one colonist past the wall sees it', wolf: [12, 5], colonists: [4, 5, 14, 6], seen: true },
    { name: 'too far (23 tiles, Chebyshev)', wolf: [35, 9], colonists: [12.4, 5], seen: false },
    { name: 'at 22 tiles on rounded positions', wolf: [34.4, 9], colonists: [12.4, 5], seen: true },
    { name: 'no colonists', wolf: [6, 5], colonists: [], seen: false },
  ])('$name', ({ wolf, colonists, seen }) => {
    expect(seenByColonists(wolf[0]!, wolf[1]!, colonists, wallAt10)).toBe(seen);
  });

  it('asks the line between rounded tiles, colonist first', () => {
    const asked: number[][] = [];
    seenByColonists(6.6, 5.2, [4.4, 5.6], (...tiles) => {
      asked.push(tiles);
      return true;
    });
    expect(asked).toEqual([[4, 6, 7, 5]]);
  });
});

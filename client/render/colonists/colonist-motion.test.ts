import { describe, expect, it } from 'vitest';
import { blinkScale, colonistRole, crossedPhase, sleeperPose, swayRoll, turnToward, type Activity } from './colonist-motion';

describe('the clip an activity plays', () => {
  const cases: Array<[string, Activity, string]> = [
    ['asleep', { state: 'sleeping', jobType: 'chop', working: true }, 'sleep'],
    ['chopping a tree', { state: 'idle', jobType: 'chop', working: true }, 'chop'],
    ['cutting a fallen log', { state: 'idle', jobType: 'chop-log', working: true }, 'chop'],
    ['mining', { state: 'idle', jobType: 'mine', working: true }, 'dig'],
    ['fishing', { state: 'idle', jobType: 'fishing', working: true }, 'idle'],
    ['foraging', { state: 'idle', jobType: 'forage', working: true }, 'dig'],
    ['harvesting a farm', { state: 'idle', jobType: 'farm-harvest', working: true }, 'dig'],
    ['cutting grass', { state: 'idle', jobType: 'harvest-grass', working: true }, 'dig'],
    ['picking mushrooms', { state: 'idle', jobType: 'forage-mushroom', working: true }, 'dig'],
    ['any other work', { state: 'idle', jobType: 'build', working: true }, 'chop'],
    ['walking to a job', { state: 'moving', jobType: 'chop', working: false }, 'walk'],
    ['walking', { state: 'walking', jobType: null, working: false }, 'walk'],
    ['wandering', { state: 'wandering', jobType: null, working: false }, 'walk'],
    ['arriving', { state: 'arriving', jobType: null, working: false }, 'walk'],
    ['eating', { state: 'eating', jobType: null, working: false }, 'idle'],
    ['standing', { state: 'idle', jobType: null, working: false }, 'idle'],
    ['fighting on the move', { state: 'moving', jobType: null, working: false, combat: { mode: 'fight', moving: true } }, 'run'],
    ['fighting in place', { state: 'idle', jobType: null, working: false, combat: { mode: 'fight', moving: false } }, 'chop'],
    ['fleeing', { state: 'moving', jobType: null, working: false, combat: { mode: 'flee', moving: true } }, 'run'],
    ['cornered', { state: 'idle', jobType: null, working: false, combat: { mode: 'flee', moving: false } }, 'afraid'],
    ['rallying', { state: 'moving', jobType: null, working: false, rallying: true }, 'run'],
  ];
  it.each(cases)('%s', (_name, activity, role) => {
    expect(colonistRole(activity)).toBe(role);
  });
});

describe('the figure\'s small motions', () => {
  it('blinks briefly once a period that differs per colonist, and keeps the eyes shut asleep', () => {
    const closedShare = (id: number): number => {
      let closed = 0;
      for (let i = 0; i < 10000; i++) if (blinkScale(id, i * 0.01, false) < 1) closed++;
      return closed / 10000;
    };
    // 0.13 s shut in a 3.1 to 4.8 s period.
    for (const id of [0, 1, 7, 30]) {
      expect(closedShare(id)).toBeGreaterThan(0.02);
      expect(closedShare(id)).toBeLessThan(0.045);
    }
    expect(blinkScale(3, 12.34, true)).toBe(0.12);
    // Two colonists do not blink in step.
    const together = Array.from({ length: 2000 }, (_, i) => i * 0.01).filter((t) => blinkScale(1, t, false) < 1 && blinkScale(2, t, false) < 1);
    expect(together.length).toBeLessThan(5);
  });

  it('turns at most the step the shorter way round', () => {
    expect(turnToward(0, 1, 0.2)).toBeCloseTo(0.2);
    expect(turnToward(0, 0.1, 0.2)).toBe(0.1);
    // From just below π to just above −π is a short step across the back, not a long way round.
    expect(turnToward(3, -3, 0.2)).toBeCloseTo(3.2);
    expect(turnToward(-3, 3, 0.2)).toBeCloseTo(-3.2);
    expect(turnToward(1, 2, 0)).toBe(1);
  });

  it('sways for the first status that applies, and a shake dies out in 0.45 s', () => {
    const calm = { shakenAge: null, shivering: false, trembling: false, wandering: false };
    expect(swayRoll(1, 5, calm)).toBe(0);
    expect(Math.abs(swayRoll(1, 0.3, { ...calm, wandering: true }))).toBeLessThanOrEqual(0.11);
    const shaking = { ...calm, shakenAge: 0.05, shivering: true };
    expect(swayRoll(1, 0.3, shaking)).toBeCloseTo(Math.sin(28 * 0.05) * 0.32 * (1 - 0.05 / 0.45));
    expect(swayRoll(1, 0.3, { ...shaking, shakenAge: 0.5 })).toBeCloseTo(Math.sin(34 * 0.3 + 2.1) * 0.06);
  });

  it('counts the chop blow once when the phase crosses it, also across the clip\'s wrap', () => {
    const cases: Array<[number, number, boolean]> = [
      [0.3, 0.35, true],
      [0.328, 0.4, false],
      [0.2, 0.328, true],
      [0.35, 0.9, false],
      [0.9, 0.1, false],
      [0.9, 0.33, true],
      [0.3, 0.05, true],
      [0.4, 0.4, false],
    ];
    for (const [previous, current, crossed] of cases) expect([previous, current, crossedPhase(previous, current, 0.328)]).toEqual([previous, current, crossed]);
  });
});

describe('the sleeping pose', () => {
  const tune = { drop: 0.171, bedHeadOffset: 1.8, groundDrop: 0.234 };
  it.each([
    // A bed facing north: its head 2.5 tiles north of its centre, the sleeper 1.8 tiles from the head.
    { name: 'in a bed facing n', bed: { orientation: 'n', centerX: 11, centerY: 12 }, fires: [], want: { x: 11, y: 11.3, yaw: Math.atan2(0, -1) - Math.PI / 2, drop: 0.171 } },
    { name: 'in a bed facing e', bed: { orientation: 'e', centerX: 12, centerY: 11 }, fires: [], want: { x: 12.7, y: 11, yaw: 0, drop: 0.171 } },
    { name: 'in a bed, fires ignored', bed: { orientation: 's', centerX: 5, centerY: 5 }, fires: [{ x: 5, y: 7 }], want: { x: 5, y: 5.7, yaw: -Math.PI / 2, drop: 0.171 } },
    // On the ground, turned away from the nearest fire within 5 tiles.
    { name: 'by a fire to the west', bed: null, fires: [{ x: 17, y: 20 }], want: { x: 20, y: 20, yaw: Math.PI / 2 - Math.PI / 2, drop: 0.234 } },
    { name: 'the nearer of two fires', bed: null, fires: [{ x: 20, y: 25 }, { x: 20, y: 17 }], want: { x: 20, y: 20, yaw: 0 - Math.PI / 2, drop: 0.234 } },
    { name: 'a fire beyond 5 tiles', bed: null, fires: [{ x: 26, y: 20 }], want: { x: 20, y: 20, yaw: null, drop: 0.234 } },
    { name: 'no fire', bed: null, fires: [], want: { x: 20, y: 20, yaw: null, drop: 0.234 } },
    { name: 'on the fire itself', bed: null, fires: [{ x: 20, y: 20 }], want: { x: 20, y: 20, yaw: null, drop: 0.234 } },
  ] as const)('$name', ({ bed, fires, want }) => {
    const x = bed ? 0 : 20;
    const pose = sleeperPose(x, x, { bed, fires }, tune);
    expect(pose.x).toBeCloseTo(want.x);
    expect(pose.y).toBeCloseTo(want.y);
    expect(pose.drop).toBe(want.drop);
    if (want.yaw === null) expect(pose.yaw).toBeNull();
    else expect(pose.yaw).toBeCloseTo(want.yaw);
  });
});

import { describe, expect, it } from 'vitest';
import { attackMoment, blendGesture, chooseGesture, forceGesture, gestureOverride, gestureTurns, type GestureName } from './colonist-gestures';

const angle = (name: GestureName, time: number, bone: string, axis: readonly number[]) =>
  gestureTurns(name, time, 1)
    .filter((t) => t.bone === bone && t.axis.every((v, i) => v === axis[i]))
    .reduce((sum, t) => sum + t.angle, 0);

describe('which gesture an activity asks for', () => {
  it.each([
    [{ state: 'eating' }, 'eat'],
    [{ state: 'idle', fightingInPlace: true }, 'melee'],
    [{ state: 'idle', fightingInPlace: true, bow: true }, 'bow'],
    [{ state: 'idle', rallying: true }, 'rally'],
    [{ state: 'moving', rallying: true }, null],
    [{ state: 'idle' }, null],
    [{ state: 'walking' }, null],
  ] as const)('%o → %s', (activity, want) => {
    expect(chooseGesture(activity)).toBe(want);
  });
});

describe('gesture blending', () => {
  it('grows the current gesture, and hands over to a new one only once the old has faded below 0.02', () => {
    let state = blendGesture({ name: null, weight: 0, time: 0 }, 'eat', 1 / 30);
    // Nothing was playing: eat takes over at once, from weight 0.
    expect(state).toMatchObject({ name: 'eat', weight: 0 });
    for (let i = 0; i < 30; i++) state = blendGesture(state, 'eat', 1 / 30);
    expect(state.weight).toBeGreaterThan(0.99);
    expect(state.time).toBeCloseTo(31 / 30);
    state = blendGesture(state, 'melee', 1 / 30);
    expect(state.name).toBe('eat');
    expect(state.weight).toBeCloseTo(0.6, 1);
    let frames = 1;
    while (state.name === 'eat') {
      state = blendGesture(state, 'melee', 1 / 30);
      frames++;
    }
    expect(frames).toBeGreaterThan(3);
    expect(state).toMatchObject({ name: 'melee', weight: 0 });
    expect(state.time).toBeCloseTo(1 / 30);
  });

  it('never overshoots on a long frame', () => {
    expect(blendGesture({ name: 'eat', weight: 0.5, time: 0 }, 'eat', 2).weight).toBe(1);
    expect(blendGesture({ name: 'eat', weight: 0.5, time: 0 }, null, 2)).toMatchObject({ name: null, weight: 0 });
  });
});

describe('gesture turns', () => {
  it('strikes the melee blow at 35 % of its 0.9 s and releases the bow at 72 % of its 1.7 s', () => {
    expect(attackMoment('melee')).toBeCloseTo(0.315);
    expect(attackMoment('bow')).toBeCloseTo(1.224);
    // At the blow the arm is fully raised and cocked; it then swings through.
    expect(angle('melee', 0.315, 'R_Upperarm', [1, 0, 0])).toBeCloseTo(2.3);
    expect(angle('melee', 0.315, 'R_Forearm', [0, 0, -1])).toBeCloseTo(1.1);
    expect(angle('melee', 0.45, 'R_Upperarm', [1, 0, 0])).toBeCloseTo(0.35);
    // Drawn until the release, slack soon after.
    expect(angle('bow', 1.22, 'R_Forearm', [0, 0, -1])).toBeCloseTo(2);
    expect(angle('bow', 0.8 * 1.7 + 0.01, 'R_Forearm', [0, 0, -1])).toBe(0);
    expect(angle('bow', 1.5, 'L_Upperarm', [1, 0, 0])).toBeCloseTo(1.2);
  });

  it('raises the hand to the mouth half way through each bite, and scales every turn by the weight', () => {
    expect(angle('eat', 0.6, 'R_Upperarm', [1, 0, 0])).toBeCloseTo(0.9);
    expect(angle('eat', 0, 'R_Upperarm', [1, 0, 0])).toBe(0);
    const half = gestureTurns('rally', 0.4, 0.5);
    const full = gestureTurns('rally', 0.4, 1);
    half.forEach((t, i) => expect(t.angle).toBeCloseTo(full[i]!.angle / 2));
    // Turns too small to see are left out.
    expect(gestureTurns('eat', 0, 1)).toEqual([]);
  });
});

describe('forcing a gesture from the page', () => {
  it.each([
    ['melee', 'melee'], ['bow', 'bow'], ['eat', 'eat'], ['rally', 'rally'],
    ['dance', null], ['', null], [null, null], [undefined, null], [3, null], [{ toString: () => 'bow' }, null], ['__proto__', null],
  ] as const)('%s → %s', (value, want) => {
    forceGesture('melee');
    expect(forceGesture(value)).toBe(want);
    expect(gestureOverride.gesture).toBe(want);
    forceGesture(null);
  });
});

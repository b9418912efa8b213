import { describe, expect, it } from 'vitest';
import { burstRoll, createWorkWiggle, knockRoll, tilePhase } from './work-wiggle';

describe('the work wiggle', () => {
  it.each([
    // t, phase, shaking
    { t: 0.2, h: 0, shaking: true },
    { t: 0.6, h: 0, shaking: false }, // past the 0.55 s burst
    { t: 1.69, h: 0, shaking: false },
    { t: 1.75, h: 0, shaking: true }, // the next cycle
    { t: 0.6, h: 0.9, shaking: true }, // another tile's cycle began later
  ])('bursts at t = $t for phase $h: $shaking', ({ t, h, shaking }) => {
    expect(burstRoll(t, h) !== 0).toBe(shaking);
    expect(Math.abs(burstRoll(t, h))).toBeLessThanOrEqual(0.13);
  });

  it('knocks hard at the blow, dies away and stops after 0.32 s', () => {
    expect(knockRoll(0)).toBeCloseTo(0.16);
    expect(Math.abs(knockRoll(0.2))).toBeLessThan(0.01);
    expect(knockRoll(0.32)).toBe(0);
    expect(knockRoll(-1)).toBe(0);
  });

  it('spreads neighbouring tiles over the cycle', () => {
    const phases = [tilePhase(10, 10), tilePhase(11, 10), tilePhase(10, 11)];
    for (const p of phases) expect(p >= 0 && p < 1).toBe(true);
    expect(new Set(phases).size).toBe(3);
  });

  it('sets a tile straight when its work stops, and a struck tree once its knock has run out', () => {
    let ms = 0;
    const objects = new Map([['1,1', { rotation: { z: 0 } }], ['2,2', { rotation: { z: 0 } }]]);
    const at = (x: number, y: number) => objects.get(`${x},${y}`) ?? null;
    const burst = createWorkWiggle(at, 'burst', () => ms);
    let wobbled = false;
    for (; ms < 500; ms += 20) {
      burst.update([{ x: 1, y: 1 }]);
      wobbled ||= at(1, 1)!.rotation.z !== 0;
    }
    expect(wobbled).toBe(true);
    burst.update([]);
    expect(at(1, 1)!.rotation.z).toBe(0);
    expect(burst.count()).toBe(0);

    const impulse = createWorkWiggle(at, 'impulse', () => ms);
    impulse.update([]);
    impulse.strike(2, 2);
    impulse.strike(7, 7); // nothing stands there
    ms += 20;
    impulse.update([]);
    expect(at(2, 2)!.rotation.z).not.toBe(0);
    // A long stall counts as 0.1 s at most.
    ms += 5000;
    impulse.update([]);
    expect(impulse.count()).toBe(1);
    for (let i = 0; i < 5; i++) {
      ms += 100;
      impulse.update([]);
    }
    expect(impulse.count()).toBe(0);
    expect(at(2, 2)!.rotation.z).toBe(0);
  });
});

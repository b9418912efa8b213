import { describe, expect, it } from 'vitest';
import { arcAngle, arcStep, compassMarks, compassStep, dayArcMarks, headingFromYaw, sunAndMoon } from './day-arc';

describe('the day arc', () => {
  it.each([
    // [mark f, now, angle or null]
    [0.5, 0.5, 0],
    [0.8, 0.7, 10],
    [0.1, 0.9, 20], // ahead, across midnight
    [0.9, 0.1, -20], // behind, across midnight
    [0, 0.95, 5],
    [0.6, 0.2, 40], // exactly 0.4 of a day ahead still shows
    [0.61, 0.2, null],
    [0.75, 0.2, null], // more than half a day ahead wraps to behind, still too far
    [0.2, 0.7, null],
  ])('a mark at %s seen at %s sits at %s°', (f, now, angle) => {
    const got = arcAngle(f, now);
    if (angle === null) expect(got).toBeNull();
    else expect(got).toBeCloseTo(angle, 9);
  });

  it('starts the night at 0.8, in winter at 0.6, and leaves no tick within 0.06 of a mark', () => {
    expect([sunAndMoon('summer'), sunAndMoon('winter')]).toEqual([{ sun: 0, moon: 0.8 }, { sun: 0, moon: 0.6 }]);
    // At noon the eighths 1/8 … 7/8 are within reach; 6/8 is 0.05 from the moon and dropped, 7/8 (0.075) stays.
    const summer = dayArcMarks(0.5, 'summer');
    expect(summer.ticks).toEqual([-37.5, -25, -12.5, 0, 12.5, 37.5]);
    expect(summer.moon).toBeCloseTo(30, 9);
    expect(summer.sun).toBeNull();
    // In winter the moon at 0.6 clears the tick at 5/8 (0.025 away).
    const winter = dayArcMarks(0.5, 'winter');
    expect(winter.ticks.some((a) => Math.abs(a - 12.5) < 1e-9)).toBe(false);
    expect(winter.moon).toBeCloseTo(10, 9);
    // The tick at 0 is the sun's place: always dropped.
    expect(dayArcMarks(0.95, 'spring').ticks.some((a) => Math.abs(a - 5) < 1e-9)).toBe(false);
  });

  it('redraws per 1/2048 of a day and per half degree of heading', () => {
    expect([arcStep(0), arcStep(1 / 2048 - 1e-12), arcStep(1 / 2048), arcStep(0.5)]).toEqual([0, 0, 1, 1024]);
    expect([compassStep(10), compassStep(10.2), compassStep(10.3)]).toEqual([20, 20, 21]);
  });
});

describe('the compass', () => {
  it('reads the heading from the camera yaw: the default view looks north-west', () => {
    expect(headingFromYaw(0)).toBe(0);
    expect(headingFromYaw(Math.PI / 4)).toBeCloseTo(315, 9);
    expect(headingFromYaw(-Math.PI / 2)).toBeCloseTo(90, 9);
  });

  it('draws marks relative to the heading, compressed by 0.62, only within 30° of the top', () => {
    const north = compassMarks(0);
    expect(north.letters).toEqual([{ letter: 'N', angle: 0 }]);
    expect(north.ticks.map((a) => Math.round(a * 100) / 100)).toEqual([9.3, 18.6, 27.9, -27.9, -18.6, -9.3]);
    // Looking north-west: N is 45° to the right (27.9°), W 45° to the left; E and S are out of view.
    const northWest = compassMarks(315);
    expect(northWest.letters.map((l) => [l.letter, Math.round(l.angle * 10) / 10])).toEqual([['N', 27.9], ['W', -27.9]]);
    // Across the wrap at north: heading 350 puts N at +10° × 0.62.
    expect(compassMarks(350).letters[0]!.angle).toBeCloseTo(6.2, 9);
  });
});

import { describe, expect, it } from 'vitest';
import { findEyes, partOf, regionOfBone, type EyePoint, type Point } from './colonist-look';

/** n points in a little square patch around a centre on a face looking along +x. */
function blob(centre: Point, n: number, size = 0.01): EyePoint[] {
  const side = Math.ceil(Math.sqrt(n));
  return Array.from({ length: n }, (_, i) => ({
    p: [centre[0], centre[1] + ((Math.floor(i / side) / side) - 0.5) * size, centre[2] + (((i % side) / side) - 0.5) * size] as Point,
    n: [1, 0, 0] as Point,
  }));
}

describe('finding the painted eyes', () => {
  it('finds two level eyes of like size, with their radius and the face normal', () => {
    const eyes = findEyes([...blob([0.09, 0.9, 0.04], 30), ...blob([0.09, 0.9, -0.04], 30)]);
    expect(eyes).not.toBeNull();
    expect(eyes!.centres[0][2]).toBeCloseTo(0.04, 2);
    expect(eyes!.centres[1][2]).toBeCloseTo(-0.04, 2);
    expect(eyes!.radius).toBeGreaterThanOrEqual(0.008);
    expect(eyes!.normal).toEqual([1, 0, 0]);
  });

  const cases: Array<[string, EyePoint[], boolean]> = [
    ['a third, smaller dark blob is left out', [...blob([0.09, 0.9, 0.04], 30), ...blob([0.09, 0.9, -0.04], 28), ...blob([0.09, 0.8, 0], 10)], true],
    ['a mouth bigger than an eye takes its place and the pair fails the level test', [...blob([0.09, 0.9, 0.04], 20), ...blob([0.09, 0.9, -0.04], 20), ...blob([0.09, 0.82, 0], 40, 0.02)], false],
    ['too far apart', [...blob([0.09, 0.9, 0.14], 30), ...blob([0.09, 0.9, -0.14], 30)], false],
    ['not level', [...blob([0.09, 0.96, 0.04], 30), ...blob([0.09, 0.9, -0.04], 30)], false],
    ['sizes 4 : 1', [...blob([0.09, 0.9, 0.04], 40), ...blob([0.09, 0.9, -0.04], 10)], false],
    ['one eye only', blob([0.09, 0.9, 0.04], 30), false],
    ['specks under 8 points', [...blob([0.09, 0.9, 0.04], 7), ...blob([0.09, 0.9, -0.04], 7)], false],
  ];
  it.each(cases)('%s', (_name, points, found) => {
    expect(findEyes(points) !== null).toBe(found);
  });
});

describe('parts from paint and region', () => {
  it('reads bone names into regions and regions with paint into parts', () => {
    const regions: Array<[string, string]> = [
      ['Head', 'HEAD'], ['Neck', 'HEAD'], ['Neck01', 'HEAD'], ['L_Foot', 'FOOT'], ['R_ToeBase', 'FOOT'], ['L_Thigh', 'THIGH'],
      ['R_Calf', 'CALF'], ['L_Hand', 'ARM'], ['R_Clavicle', 'ARM'], ['Spine02', 'TORSO'], ['Hips', 'TORSO'], ['HeadTop_End', 'TORSO'],
    ];
    for (const [bone, region] of regions) expect([bone, regionOfBone(bone)]).toEqual([bone, region]);
    const parts: Array<[Parameters<typeof partOf>[0], Parameters<typeof partOf>[1], string]> = [
      ['PEACH', 'ARM', 'skin'], ['CREAM', 'HEAD', 'tunic'], ['BROWN', 'HEAD', 'hair'], ['CREAM', 'FOOT', 'shoes'],
      ['CREAM', 'CALF', 'wraps'], ['DARKBROWN', 'CALF', 'shoes'], ['CREAM', 'THIGH', 'tunic'], ['BROWN', 'THIGH', 'pants'],
      ['DARKBROWN', 'TORSO', 'belt'], ['CREAM', 'TORSO', 'tunic'], ['BROWN', 'ARM', 'tunic'],
    ];
    for (const [paint, region, part] of parts) expect([paint, region, partOf(paint, region)]).toEqual([paint, region, part]);
  });
});

import { describe, expect, it } from 'vitest';
import { marchElevatedPick, type ColumnAt } from './picking';

// A strip of 20 tiles along +x, 0.25 wide from scene x 0; tile 4 is a tall column (top 3), the rest top 1.
const strip: ColumnAt = (x, z) => {
  if (x < 0 || x >= 20 * 0.25 || Math.abs(z) > 0.125) return null;
  const tx = Math.floor(x / 0.25);
  return { tile: { x: tx, y: 0 }, top: tx === 4 ? 3 : 1 };
};

describe('elevated picking', () => {
  const down = (dx: number, dy: number) => {
    const l = Math.hypot(dx, dy);
    return { x: dx / l, y: dy / l, z: 0 };
  };

  it.each([
    // from, direction, lift → tile
    ['a steep ray meets the tall column', { x: 0, y: 4, z: 0 }, down(1, -2), 0, { x: 4, y: 0 }],
    ['a ray passing just over the column lands on the ground beyond', { x: 0, y: 4.2, z: 0 }, down(1, -1), 0, { x: 13, y: 0 }],
    ['the same ray with a lift catches the column', { x: 0, y: 4.2, z: 0 }, down(1, -1), 0.3, { x: 4, y: 0 }],
  ])('%s', (_name, origin, direction, lift, expected) => {
    expect(marchElevatedPick(origin, direction, 100, lift, strip)).toEqual(expected);
  });

  it('needs a sample above first, resets outside the world and ignores upward rays', () => {
    // Starting inside the tall column: the first sample is not above it, so the march goes on to the ground.
    expect(marchElevatedPick({ x: 1.1, y: 2.9, z: 0 }, down(1, -1.2), 100, 0, strip)).toEqual({ x: 10, y: 0 });
    // Starting outside the world below the top: after re-entering, only a sample above counts.
    expect(marchElevatedPick({ x: -1, y: 0.5, z: 0 }, down(1, -0.01), 100, 0, strip)).toBeNull();
    expect(marchElevatedPick({ x: 0, y: 4, z: 0 }, { x: 1, y: 0, z: 0 }, 100, 0, strip)).toBeNull();
  });
});

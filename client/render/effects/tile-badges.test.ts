import { describe, expect, it } from 'vitest';
import type { WorldGround } from '../world-ground';
import { createTileBadges } from './tile-badges';

const ground = {
  columnTopY: () => 2,
  hasFloor: (x: number) => x === 1,
  sceneX: (x: number) => x * 0.25,
  sceneZ: (y: number) => y * 0.25,
} as unknown as WorldGround;

// No 2D canvas under node: an empty one stands in (the texture then holds a blank picture).
const blankCanvas = (): HTMLCanvasElement => ({ width: 0, height: 0, getContext: () => null }) as unknown as HTMLCanvasElement;

describe('tile badges', () => {
  it('share one texture per emoji, swap an entry\'s emoji in place and drop entries no longer listed', () => {
    const badges = createTileBadges(ground, blankCanvas);
    const marks = Array.from({ length: 100 }, (_, i) => ({ key: `demo-${i},3`, emoji: '🚫', x: i, y: 3 }));
    badges.update(marks);
    expect(badges.counts()).toEqual({ badges: 100, textures: 1 });
    const first = badges.group.children[0]!;
    expect(first.position.y).toBeCloseTo(2.8);
    expect(badges.group.children[1]!.position.y).toBeCloseTo(2 + 0.055 + 0.8);

    badges.update([{ key: 'demo-0,3', emoji: '⛏️', x: 0, y: 3 }, { key: 'destroy-hover', emoji: '⛏️', x: 5, y: 5 }]);
    expect(badges.counts()).toEqual({ badges: 2, textures: 2 });
    expect(badges.group.children[0]).toBe(first);
    badges.update([]);
    expect(badges.group.children).toHaveLength(0);
    badges.dispose();
  });
});

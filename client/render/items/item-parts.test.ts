// Weapon and tool models as part tables (no WebGL).

import { describe, expect, it } from 'vitest';
import { itemParts, partsGeometry, toolParts, visibleParts, wearTint, weaponParts } from './item-parts';

const span = (parts: ReturnType<typeof weaponParts>): [number, number] => {
  let lo = Infinity, hi = -Infinity;
  for (const p of parts) {
    const reach = p.shape === 'box' ? p.size[0] : 0;
    lo = Math.min(lo, p.at[0] - reach);
    hi = Math.max(hi, p.at[0] + (p.shape === 'box' ? p.size[0] : p.size[0] * Math.cos(p.yaw)));
  }
  return [lo, hi];
};

describe('item models', () => {
  it('a broken spear carried shows only its shaft piece; on the ground both pieces', () => {
    const parts = weaponParts('spear', true);
    const carried = visibleParts(parts, true);
    const ground = visibleParts(parts, false);
    expect(ground).toHaveLength(parts.length);
    expect(carried.length).toBeLessThan(parts.length);
    // The head piece (steel collar and point) stays behind; what is carried is wood only and ends short.
    expect(carried.every((p) => !p.metal)).toBe(true);
    expect(span(carried)[1]).toBeLessThan(0.1);
    expect(ground.filter((p) => p.metal)).toHaveLength(2);
    // Carried, the model has no steel geometry at all; on the ground it does.
    expect(partsGeometry(carried, true)).toBeNull();
    expect(partsGeometry(ground, true)).not.toBeNull();
  });

  it.each(['quarterstaff', 'spear', 'bow', 'shortsword'])('%s: intact in one piece along +x, broken in two', (type) => {
    const intact = weaponParts(type, false);
    expect(intact.some((p) => p.detached)).toBe(false);
    const [lo, hi] = span(intact);
    expect(hi).toBeGreaterThan(0.15);
    expect(lo).toBeLessThan(-0.15);
    const broken = weaponParts(type, true);
    expect(broken.some((p) => p.detached)).toBe(true);
    expect(broken.some((p) => !p.detached)).toBe(true);
  });

  it('steel tools have metal heads, stone ones stone heads and a lashing; a broken tool drops its head end', () => {
    expect(toolParts('steel-pickaxe', false).filter((p) => p.metal)).toHaveLength(3);
    const stone = toolParts('stone-axe', false);
    expect(stone.some((p) => p.metal)).toBe(false);
    expect(stone.some((p) => p.colour === 0x6b4f2c)).toBe(true);
    const broken = itemParts('tool', 'stone-axe', true);
    expect(visibleParts(broken, true).every((p) => p.at[0] < 0.05)).toBe(true);
  });

  it('tints broken × 0.42, worn (below a quarter) × 0.62, else × 1', () => {
    expect([wearTint(0, 50), wearTint(-2, 50), wearTint(12, 50), wearTint(12.5, 50), wearTint(50, 50)]).toEqual([0.42, 0.42, 0.62, 1, 1]);
  });
});

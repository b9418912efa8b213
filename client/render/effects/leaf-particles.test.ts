import { Color } from 'three';
import { describe, expect, it } from 'vitest';
import { createLeafParticles, LEAF_POOL_SIZE } from './leaf-particles';

/** A repeatable stand-in for the platform's random source. */
function sequence(seed = 7): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 4294967296;
  };
}

const GREEN = new Color(0.2, 0.5, 0.1);
const visible = (leaves: ReturnType<typeof createLeafParticles>) => leaves.slots.filter((s) => s.alive);

describe('falling leaves', () => {
  it.each([
    // amount, random draws, leaves launched
    { amount: 1, draw: 0.6, launched: 6 }, // 6.5: six, and the half chance missed
    { amount: 1, draw: 0.4, launched: 7 }, // ... and taken
    { amount: 0, draw: 0, launched: 0 },
    { amount: -3, draw: 0, launched: 0 },
    { amount: Number.NaN, draw: 0, launched: 0 },
    { amount: 100, draw: 0.5, launched: LEAF_POOL_SIZE }, // never more than the pool
  ])('turns an amount of $amount into $launched leaves', ({ amount, draw, launched }) => {
    const leaves = createLeafParticles(() => draw);
    leaves.emit(0, 1, 0, 0.3, 0.4, GREEN, amount);
    expect(leaves.alive()).toBe(launched);
    expect(visible(leaves)).toHaveLength(launched);
  });

  it('fills only free slots: twenty asked for with thirty alive gives two', () => {
    const leaves = createLeafParticles(sequence());
    leaves.emit(0, 1, 0, 0.3, 0.4, GREEN, 30 / 6.5 + 1e-9);
    expect(leaves.alive()).toBe(30);
    const before = leaves.slots.map((s) => s.position.clone());
    leaves.emit(5, 1, 5, 0.3, 0.4, GREEN, 20 / 6.5 + 1e-9);
    expect(leaves.alive()).toBe(LEAF_POOL_SIZE);
    // The thirty in the air were not moved to the new burst.
    expect(leaves.slots.slice(0, 30).every((s, i) => s.position.equals(before[i]!))).toBe(true);
  });

  it('places leaves around the crown, falls, sways, fades over the last 40 % of life and then hides', () => {
    const leaves = createLeafParticles(sequence(11));
    leaves.emit(2, 3, -1, 0.5, 0.4, GREEN, 4);
    const meshes = visible(leaves);
    for (const m of meshes) {
      expect(Math.hypot(m.position.x - 2, m.position.z + 1)).toBeLessThanOrEqual(0.5 + 1e-12);
      expect(Math.abs(m.position.y - 3)).toBeLessThanOrEqual(0.2 + 1e-12);
      expect(m.colour.g / GREEN.g).toBeGreaterThanOrEqual(0.85 - 1e-9);
      expect(m.colour.g / GREEN.g).toBeLessThanOrEqual(1.15 + 1e-9);
    }
    const startY = meshes.map((m) => m.position.y);
    // Paused game time moves nothing.
    leaves.update(0);
    expect(meshes.map((m) => m.position.y)).toEqual(startY);
    // Half a second in, even the shortest life (1.4 s) is above its last 40 %: fully opaque.
    for (let i = 0; i < 5; i++) leaves.update(0.1);
    expect(meshes.every((m) => m.opacity === 1)).toBe(true);
    // A second of falling: at least the slowest start speed, at most the cap.
    for (let i = 0; i < 5; i++) leaves.update(0.1);
    meshes.forEach((m, i) => {
      const drop = startY[i]! - m.position.y;
      expect(drop).toBeGreaterThan(0.12);
      expect(drop).toBeLessThanOrEqual(0.55);
    });
    // Lives are 1.4 to 2.4 s: by 2.3 s every leaf is fading or gone, by 2.5 s all are gone.
    for (let i = 0; i < 13; i++) leaves.update(0.1);
    expect(meshes.every((m, i) => !leaves.slots[i]!.alive || m.opacity < 1)).toBe(true);
    leaves.update(0.2);
    expect(leaves.alive()).toBe(0);
    expect(visible(leaves)).toHaveLength(0);
  });

  it('reset hides every leaf and frees the pool', () => {
    const leaves = createLeafParticles(sequence(3));
    leaves.emit(0, 0, 0, 0.2, 0.2, GREEN, 10);
    leaves.reset();
    expect(leaves.alive()).toBe(0);
    leaves.emit(0, 0, 0, 0.2, 0.2, GREEN, 10);
    expect(leaves.alive()).toBe(LEAF_POOL_SIZE);
    leaves.dispose();
  });

  it('draws the whole pool as one instanced mesh, each leaf fading on its own', () => {
    const leaves = createLeafParticles(sequence(5));
    expect(leaves.group.children).toHaveLength(1);
    const mesh = leaves.group.children[0] as unknown as { visible: boolean; isInstancedMesh: boolean; geometry: { getAttribute(n: string): { getX(i: number): number } } };
    expect(mesh.isInstancedMesh).toBe(true);
    expect(mesh.visible).toBe(false);
    leaves.emit(0, 1, 0, 0.3, 0.4, GREEN, 1);
    for (let i = 0; i < 19; i++) leaves.update(0.1);
    const opacity = mesh.geometry.getAttribute('instanceOpacity');
    leaves.slots.forEach((slot, i) => expect(opacity.getX(i)).toBeCloseTo(slot.alive ? slot.opacity : 0));
    expect(leaves.slots.some((s) => s.alive && s.opacity < 1)).toBe(true);
    expect(mesh.visible).toBe(true);
    leaves.dispose();
  });
});

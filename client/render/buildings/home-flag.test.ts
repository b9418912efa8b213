// The home flag as numbers (no WebGL): the banner's ripple, the sway and when the flag shows.

import { describe, expect, it } from 'vitest';
import { BANNER_WIDTH, bannerGeometry, bannerRipple, createHomeFlagRenderer, flagSway, homeFlagModel } from './home-flag';

describe('home flag', () => {
  it('ripples only the free end of the banner, its left edge on the pole', () => {
    const geometry = bannerGeometry();
    const position = geometry.getAttribute('position');
    let minX = Infinity, maxX = -Infinity, maxDepth = 0;
    for (let i = 0; i < position.count; i++) {
      const x = position.getX(i), z = position.getZ(i);
      minX = Math.min(minX, x);
      maxX = Math.max(maxX, x);
      if (x / BANNER_WIDTH <= 0.62 + 1e-9) expect(Math.abs(z)).toBe(0);
      maxDepth = Math.max(maxDepth, Math.abs(z));
    }
    expect(minX).toBeCloseTo(0, 9);
    expect(maxX).toBeCloseTo(BANNER_WIDTH, 9);
    expect(maxDepth).toBeGreaterThan(0.02);
    expect(maxDepth).toBeLessThanOrEqual(0.03575);
    // At the free end: 0.03575 × sin(3.2π + 2.2 y).
    expect(bannerRipple(1, 0.1)).toBeCloseTo(0.03575 * Math.sin(3.2 * Math.PI + 0.22), 12);
    expect(Math.abs(bannerRipple(0.5, 0.1))).toBe(0);
  });

  it('sways the banner 0.32 while rallying, 0.14 otherwise, a third as much about z', () => {
    const t = Math.PI / 3.2; // sin(1.6 t) = 1
    expect(flagSway(t, true).y).toBeCloseTo(0.32, 12);
    expect(flagSway(t, false).y).toBeCloseTo(0.14, 12);
    expect(flagSway(0, true).z).toBeCloseTo(Math.sin(0.7) * 0.32 * 0.35, 12);
    const model = homeFlagModel(null);
    expect(model.group.scale.x).toBe(1.2);
    expect(model.group.userData['homeFlag']).toBe(true);
    model.dispose();
  });

  it('stands on the home tile (on a floor lifted 0.01), hidden beyond the radius + 0.4375, swaying only the banner', () => {
    let floor = false;
    let rally = 0;
    const renderer = createHomeFlagRenderer(
      () => ({ x: 32, y: 32, rallyRemaining: rally }),
      { width: 64, height: 64, heightAt: () => 3, hasFloor: () => floor },
      null,
    );
    // Tile (32, 32): scene (0.125, 0.125), top 1.
    renderer.update(0.125, 0.125, 2, 0.5);
    expect(renderer.readout()).toMatchObject({ visible: true, x: 0.125, y: 1, z: 0.125, rallying: false });
    expect(Math.abs(renderer.readout().swayY)).toBeLessThanOrEqual(0.14);
    floor = true;
    rally = 5;
    renderer.update(0.125 + 2.4375, 0.125, 2, 0.5);
    expect(renderer.readout()).toMatchObject({ visible: true, y: 1.01, rallying: true });
    expect(renderer.group.rotation.y).toBe(0);
    renderer.update(0.125 + 2.44, 0.125, 2, 0.5);
    expect(renderer.readout().visible).toBe(false);
    renderer.dispose();
  });
});

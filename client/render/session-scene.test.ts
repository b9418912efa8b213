import { PerspectiveCamera, Scene } from 'three';
import { describe, expect, it } from 'vitest';
import type { SceneRenderer } from './scene-renderer';
import { groundHeightAt } from './camera-math';
import { createSessionScene, flatCameraWorld, heightViewCameraWorld, phaseProgress } from './session-scene';

function fakeRenderer() {
  const canvas = Object.assign(new EventTarget(), {
    clientHeight: 600,
    style: { cursor: '' },
    getBoundingClientRect: () => ({ left: 0, top: 0, width: 800, height: 600 }),
  });
  const camera = new PerspectiveCamera(50, 800 / 600, 0.1, 2000);
  camera.updateProjectionMatrix();
  const calls = { shadow: [] as number[][], daylight: [] as [number, string | null | undefined][] };
  const scene = new Scene();
  const renderer = {
    camera,
    scene,
    renderer: { domElement: canvas },
    updateSunShadow: (x: number, y: number, z: number, r: number) => void calls.shadow.push([x, y, z, r]),
    applyDaylight: (f: number, season?: string | null) => void calls.daylight.push([f, season]),
  } as unknown as SceneRenderer;
  return { renderer, scene, canvas, calls };
}

describe('a session\'s camera and light', () => {
  it('opens over the map centre, then each frame aims the sun at the target and lights the time of day', () => {
    const { renderer, calls } = fakeRenderer();
    let clock = 0;
    const keys = new EventTarget();
    const view = createSessionScene({
      scene: renderer,
      world: flatCameraWorld(1088, 1088, 8),
      keyTarget: keys,
      now: () => clock,
    });
    const opening = view.readout();
    expect(opening.target).toEqual({ x: 0, y: 2.25, z: 0 });
    // Zoom 0.8 under the player cap is the cap itself.
    expect(opening.distance).toBeCloseTo(18.144, 9);

    // Halfway through a winter evening (30 s long) shows the standard evening's middle.
    const frame = view.update({ index: 2, elapsedInPhase: 15, remainingInPhase: 15 }, 'winter');
    expect(calls.daylight).toEqual([[0.75, 'winter']]);
    expect(calls.shadow).toEqual([[0, 2.25, 0, frame.radius]]);
    expect(frame.radius).toBeGreaterThan(18);

    keys.dispatchEvent(Object.assign(new Event('keydown'), { key: 'd' }));
    clock += 100;
    view.update({ index: 1, elapsedInPhase: 90, remainingInPhase: 90 }, 'summer');
    const [x, , z] = calls.shadow[1]!;
    expect(Math.hypot(x!, z!)).toBeCloseTo(18.144 * 1.6 * 0.1, 9);
    expect(calls.daylight[1]).toEqual([0.4, 'summer']);
    view.dispose();
  });

  it('adds the stand-in meadow to the scene and takes it away on dispose', () => {
    const { renderer, scene, canvas } = fakeRenderer();
    const view = createSessionScene({ scene: renderer, world: flatCameraWorld(64, 64), keyTarget: new EventTarget() });
    expect(scene.getObjectByName('stand-in-ground')).toBeDefined();
    canvas.style.cursor = 'grabbing';
    view.dispose();
    expect(scene.getObjectByName('stand-in-ground')).toBeUndefined();
    expect(canvas.style.cursor).toBe('');
  });

  it.each([
    [{ index: 0, elapsedInPhase: 0, remainingInPhase: 30 }, 0],
    [{ index: 3, elapsedInPhase: 90, remainingInPhase: 30 }, 0.75],
    [{ index: 1, elapsedInPhase: 0, remainingInPhase: 0 }, 0],
  ])('phase %j is %s of the way through', (phase, progress) => {
    expect(phaseProgress(phase)).toBe(progress);
  });
});

describe('the camera over the engine\'s column heights', () => {
  it('reads row-major heights through the latest view', () => {
    let view = Uint8Array.from([1, 2, 3, 4, 5, 6]);
    const world = heightViewCameraWorld(3, 2, () => view);
    expect([world.getHeight(0, 0), world.getHeight(2, 0), world.getHeight(0, 1), world.getHeight(2, 1)]).toEqual([1, 3, 4, 6]);
    // Scene point (0, 0) is over column (1, 1) of a 3 × 2 world.
    expect(groundHeightAt(world, 0, 0)).toBe((5 + 1) * 0.25);
    view = Uint8Array.from([9, 9, 9, 9, 20, 9]);
    expect(groundHeightAt(world, 0, 0)).toBe((20 + 1) * 0.25);
  });

  it.each([
    [-1, 0],
    [3, 0],
    [0, 2],
    [0.5, 0],
  ])('column (%s, %s) lies outside', (x, y) => {
    const world = heightViewCameraWorld(3, 2, () => Uint8Array.from([1, 2, 3, 4, 5, 6]));
    expect(world.inBounds(x, y)).toBe(false);
    expect(world.getHeight(x, y)).toBe(0);
  });
});

import { PerspectiveCamera, Vector3, type Raycaster } from 'three';
import { describe, expect, it } from 'vitest';
import { createTilePicker, type PickTerrain } from './tile-picker';

/** Flat ground at height 0, tiles of 0.25 from the origin; the camera looks down at 45° from the south. */
function setUp() {
  const camera = new PerspectiveCamera(50, 1, 0.1, 100);
  camera.position.set(4, 6, 10);
  camera.lookAt(new Vector3(4, 0, 4));
  const ground = (ray: Raycaster, at: number) => {
    const { origin, direction } = ray.ray;
    const d = (at - origin.y) / direction.y;
    return { x: Math.floor((origin.x + direction.x * d) / 0.25), y: Math.floor((origin.z + direction.z * d) / 0.25) };
  };
  const terrain: PickTerrain = {
    pickColumn: (ray) => ground(ray, 0),
    columnTopY: () => 0,
    originX: 0,
    originZ: 0,
  };
  const canvas = { getBoundingClientRect: () => ({ left: 0, top: 0, width: 400, height: 400 }) };
  const picker = createTilePicker(camera, canvas, terrain, { width: 64, height: 64 });
  return { picker, camera };
}

describe('the tile picker', () => {
  it('aims raised picks at the top of the walls, nearer the camera than the ground behind them', () => {
    const { picker } = setUp();
    const ground = picker.pick(200, 200)!;
    const raised = picker.pickRaised!(200, 200, 1.25)!;
    expect(picker.pickRaised!(200, 200, 0)).toEqual(ground);
    // The camera is south (larger y) and above: the raised hit lies between the camera and the ground hit.
    expect(raised.x).toBe(ground.x);
    expect(raised.y).toBeGreaterThan(ground.y);
    // 1.25 up at 45° or so is about five tiles nearer.
    expect(raised.y - ground.y).toBeGreaterThanOrEqual(3);
    expect(raised.y - ground.y).toBeLessThanOrEqual(8);
  });
});

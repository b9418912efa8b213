// Fish shoals swimming near the camera: 8 shoals of 7 small dark fish in one instanced box mesh. An idle
// shoal looks for water around the camera target every half second; an active one wanders, turns off the
// shore, and gives up when it strays too far, leaves the water or keeps running aground. Cosmetic: the
// platform's random source. Positions are kept in tiles and drawn at the water's surface.

import { BoxGeometry, Color, InstancedMesh, Matrix4, Quaternion, Vector3 } from 'three';
import { makeLitMaterial } from '../lit-material';
import { TILE, WATER_SURFACE_Y, type WorldGround } from '../world-ground';

export const SHOALS = 8;
export const FISH_PER_SHOAL = 7;
const FISH_COLOUR = 0x2f4a52;
const SEARCH_INTERVAL = 0.5;
const SEARCH_TRIES = 48;
const SWIM_SPEED = 1.2;
const MAX_STUCK = 5;

interface Fish {
  along: number;
  across: number;
  phase: number;
  length: number;
}

interface Shoal {
  active: boolean;
  x: number;
  y: number;
  heading: number;
  turnIn: number;
  stuck: number;
  fish: Fish[];
}

export interface FishShoals {
  readonly mesh: InstancedMesh;
  /** x and z: the camera target in the scene; radius: the stream radius in scene units. */
  update(dt: number, x: number, z: number, radius: number): void;
  activeShoals(): number;
  dispose(): void;
}

export function createFishShoals(ground: WorldGround, random: () => number = Math.random): FishShoals {
  const geometry = new BoxGeometry(1, 1, 1);
  const material = makeLitMaterial({ color: new Color(FISH_COLOUR), flatShading: true, roughness: 0.8, metalness: 0 });
  const mesh = new InstancedMesh(geometry, material, SHOALS * FISH_PER_SHOAL);
  mesh.name = 'fish';
  mesh.frustumCulled = false;
  mesh.castShadow = false;
  mesh.receiveShadow = false;
  const shoals: Shoal[] = Array.from({ length: SHOALS }, () => ({
    active: false,
    x: 0,
    y: 0,
    heading: 0,
    turnIn: 0,
    stuck: 0,
    fish: Array.from({ length: FISH_PER_SHOAL }, () => ({
      along: (random() * 2 - 1) * 1.3,
      across: (random() * 2 - 1) * 0.65,
      phase: random() * Math.PI * 2,
      length: 0.12 * (0.8 + random() * 0.4),
    })),
  }));
  let searchIn = 0;
  let t = 0;
  const matrix = new Matrix4();
  const position = new Vector3();
  const turn = new Quaternion();
  const size = new Vector3();
  const up = new Vector3(0, 1, 0);
  const zero = new Matrix4().makeScale(0, 0, 0);
  const water = (x: number, y: number): boolean => ground.isWater(Math.round(x), Math.round(y));

  function draw(): void {
    shoals.forEach((shoal, s) => {
      shoal.fish.forEach((fish, k) => {
        const index = s * FISH_PER_SHOAL + k;
        if (!shoal.active) {
          mesh.setMatrixAt(index, zero);
          return;
        }
        const wiggle = 0.14 * Math.sin(6 * t + fish.phase);
        const ch = Math.cos(shoal.heading);
        const sh = Math.sin(shoal.heading);
        // Along the heading (tile x = sin, tile y = cos, as the figures' yaw) and across it.
        const fx = shoal.x + sh * fish.along + ch * (fish.across + wiggle);
        const fy = shoal.y + ch * fish.along - sh * (fish.across + wiggle);
        position.set(ground.sceneX(fx), WATER_SURFACE_Y - 0.03 + 0.008 * Math.sin(6 * t + fish.phase), ground.sceneZ(fy));
        turn.setFromAxisAngle(up, shoal.heading + wiggle / 2 - Math.PI / 2);
        size.set(fish.length, 0.02, 0.035);
        matrix.compose(position, turn, size);
        mesh.setMatrixAt(index, matrix);
      });
    });
    mesh.instanceMatrix.needsUpdate = true;
  }

  draw();
  return {
    mesh,
    update(dt, x, z, radius) {
      t += dt;
      const range = Math.min(180, radius / TILE);
      const cx = (x - ground.originX) / TILE - 0.5;
      const cy = (z - ground.originZ) / TILE - 0.5;
      searchIn -= dt;
      const search = searchIn <= 0;
      if (search) searchIn = SEARCH_INTERVAL;
      for (const shoal of shoals) {
        if (!shoal.active) {
          if (!search || range <= 3) continue;
          for (let i = 0; i < SEARCH_TRIES; i++) {
            const angle = random() * Math.PI * 2;
            const d = 3 + random() * random() * (range - 3);
            const px = cx + Math.cos(angle) * d;
            const py = cy + Math.sin(angle) * d;
            if (!water(px, py)) continue;
            Object.assign(shoal, { active: true, x: px, y: py, heading: random() * Math.PI * 2, turnIn: 1.5 + random() * 2.5, stuck: 0 });
            break;
          }
          // One shoal starts per search, so they spread out over time.
          if (shoal.active) break;
          continue;
        }
        shoal.turnIn -= dt;
        if (shoal.turnIn <= 0) {
          shoal.heading += (random() * 2 - 1) * 0.45;
          shoal.turnIn = 1.5 + random() * 2.5;
        }
        const nx = shoal.x + Math.sin(shoal.heading) * SWIM_SPEED * dt;
        const ny = shoal.y + Math.cos(shoal.heading) * SWIM_SPEED * dt;
        if (water(nx, ny)) {
          shoal.x = nx;
          shoal.y = ny;
        } else if (dt > 0) {
          shoal.heading += (random() < 0.5 ? -1 : 1) * (Math.PI / 2) + (random() * 2 - 1) * 0.5;
          shoal.stuck++;
        }
        if (Math.hypot(shoal.x - cx, shoal.y - cy) > 1.15 * range || !water(shoal.x, shoal.y) || shoal.stuck > MAX_STUCK) {
          shoal.active = false;
        }
      }
      draw();
    },
    activeShoals: () => shoals.filter((s) => s.active).length,
    dispose() {
      mesh.removeFromParent();
      mesh.dispose();
      geometry.dispose();
      material.dispose();
    },
  };
}

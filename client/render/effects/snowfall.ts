// Winter snowfall: 220 flakes following the camera target. While it snows the share of falling flakes
// eases toward all of them (over about 15 s), and back to none after; flakes join or retire to match, so
// snow starts and stops gradually. Cosmetic: the platform's random source.
//
// The flakes fill a column 55 wide around the target and start 24 to 40 above it when the view is wide;
// a closer view (a smaller stream radius) shrinks the column in proportion, down to 12 wide, so the same
// 220 flakes still fill the air in front of a close camera instead of falling almost all out of sight.

import { BufferAttribute, BufferGeometry, Color, Group, Points, PointsMaterial } from 'three';

export const FLAKES = 220;
const FLAKE_COLOUR = 0xf4f8ff;
const REACH = 55;
const MIN_REACH = 12;
const SPAWN_LOW = 24;
const SPAWN_HIGH = 40;
const EASE_SECONDS = 15;

interface Flake {
  vy: number;
  phase: number;
  phaseSpeed: number;
}

export interface Snowfall {
  readonly group: Group;
  /** reach: the view's stream radius (scene units); the widest column when not given. */
  update(dt: number, target: { x: number; y: number; z: number }, snowing: boolean, reach?: number): void;
  /** Flakes falling now, and the share the fall is easing toward. */
  readout(): { active: number; share: number };
  dispose(): void;
}

export function createSnowfall(random: () => number = Math.random): Snowfall {
  const group = new Group();
  group.name = 'snowfall';
  const positions = new Float32Array(FLAKES * 3);
  const colours = new Float32Array(FLAKES * 3);
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new BufferAttribute(positions, 3));
  geometry.setAttribute('color', new BufferAttribute(colours, 3));
  geometry.setDrawRange(0, 0);
  const material = new PointsMaterial({
    size: 0.1,
    vertexColors: true,
    transparent: true,
    opacity: 0.85,
    depthWrite: false,
    sizeAttenuation: true,
  });
  const points = new Points(geometry, material);
  points.frustumCulled = false;
  group.add(points);
  const flakes: Flake[] = Array.from({ length: FLAKES }, () => ({ vy: 0, phase: 0, phaseSpeed: 0 }));
  const base = new Color(FLAKE_COLOUR);
  let share = 0;
  let active = 0;
  let reach = REACH;

  function spawn(i: number): void {
    const angle = random() * Math.PI * 2;
    const r = Math.sqrt(random()) * reach;
    const scale = reach / REACH;
    positions[i * 3] = Math.cos(angle) * r;
    positions[i * 3 + 1] = (SPAWN_LOW + random() * (SPAWN_HIGH - SPAWN_LOW)) * scale;
    positions[i * 3 + 2] = Math.sin(angle) * r;
    const flake = flakes[i]!;
    flake.vy = 1.4 + random() * 1.2;
    flake.phase = random() * Math.PI * 2;
    flake.phaseSpeed = 0.5 + random() * 0.7;
    const tone = 0.85 + random() * 0.15;
    colours[i * 3] = base.r * tone;
    colours[i * 3 + 1] = base.g * tone;
    colours[i * 3 + 2] = base.b * tone;
  }

  return {
    group,
    update(dt, target, snowing, viewReach = REACH) {
      group.position.set(target.x, target.y, target.z);
      reach = Number.isFinite(viewReach) ? Math.min(REACH, Math.max(MIN_REACH, viewReach)) : REACH;
      share += ((snowing ? 1 : 0) - share) * Math.min(1, dt / EASE_SECONDS);
      const wanted = Math.round(share * FLAKES);
      while (active < wanted) spawn(active++);
      if (active > wanted) active = wanted;
      for (let i = 0; i < active; i++) {
        const flake = flakes[i]!;
        flake.phase += flake.phaseSpeed * dt;
        const x = positions[i * 3]! + 0.35 * Math.sin(flake.phase) * dt;
        const y = positions[i * 3 + 1]! - flake.vy * dt;
        const z = positions[i * 3 + 2]! + 0.35 * Math.cos(0.7 * flake.phase) * dt;
        if (y < -2 || x * x + z * z > reach * reach) spawn(i);
        else positions.set([x, y, z], i * 3);
      }
      geometry.setDrawRange(0, active);
      (geometry.getAttribute('position') as BufferAttribute).needsUpdate = true;
      (geometry.getAttribute('color') as BufferAttribute).needsUpdate = true;
    },
    readout: () => ({ active, share }),
    dispose() {
      group.removeFromParent();
      geometry.dispose();
      material.dispose();
    },
  };
}

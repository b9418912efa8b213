// Winter snowfall: 220 flakes following the camera target. While it snows the share of falling flakes
// eases toward all of them (over about 15 s), and back to none after; flakes join or retire to match, so
// snow starts and stops gradually. Cosmetic: the platform's random source.

import { BufferAttribute, BufferGeometry, Color, Group, Points, PointsMaterial } from 'three';

export const FLAKES = 220;
const FLAKE_COLOUR = 0xf4f8ff;
const REACH = 55;
const EASE_SECONDS = 15;

interface Flake {
  vy: number;
  phase: number;
  phaseSpeed: number;
}

export interface Snowfall {
  readonly group: Group;
  update(dt: number, target: { x: number; y: number; z: number }, snowing: boolean): void;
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

  function spawn(i: number): void {
    const angle = random() * Math.PI * 2;
    const r = Math.sqrt(random()) * REACH;
    positions[i * 3] = Math.cos(angle) * r;
    positions[i * 3 + 1] = 24 + random() * 16;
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
    update(dt, target, snowing) {
      group.position.set(target.x, target.y, target.z);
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
        if (y < -2 || x * x + z * z > REACH * REACH) spawn(i);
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

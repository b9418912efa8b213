// Arrows in flight and stuck where they missed: a wooden shaft, a steel head and crossed fletching, each
// part one instanced batch for all arrows (three draws however many fly). A hit follows its wolf while it
// flies and calls back on arrival (the damage shows then); a miss sticks in a tree or the ground for 3 s,
// fading over the last 0.6 s. Times are game seconds (0 while paused).

import {
  BufferGeometry,
  Color,
  ConeGeometry,
  CylinderGeometry,
  DoubleSide,
  Group,
  Matrix4,
  PlaneGeometry,
  Quaternion,
  Vector3,
  type Object3D,
} from 'three';
import { mergeGeometries } from 'three/examples/jsm/utils/BufferGeometryUtils.js';
import { makeLitMaterial, makeStandardMaterial } from '../lit-material';
import { FLOOR_LIFT, type WorldGround } from '../world-ground';
import { createInstanceBatch } from './instance-batch';
import { withInstanceOpacity } from './instanced-opacity';
import { arcLift, planArrow, stuckOpacity, STUCK_SECONDS, type ArrowPlan } from './arrow-flight';

const SHAFT = { radius: 0.009, length: 0.34 };
const HEAD = { radius: 0.018, length: 0.055 };
const FLETCH = { length: 0.07, width: 0.032 };
const COLOURS = { wood: 0x8a5a32, steel: 0xb9bfc6, string: 0xe8e0cc } as const;

export interface ArrowShot {
  /** Tile points (continuous). */
  from: { x: number; y: number };
  to: { x: number; y: number };
  hit: boolean;
  /** The archer's weapon in the scene, when the figure has one to show. */
  fromWorld?: Vector3 | null;
  /** The wolf's tile point now, or null once it is gone. */
  getTarget?: () => { x: number; y: number } | null;
  /** A hit's arrival, at the tile point it reached. */
  onArrive?: (at: { x: number; y: number }) => void;
}

export interface Arrows {
  readonly group: Group;
  spawn(shot: ArrowShot): ArrowPlan;
  update(dt: number): void;
  /** Arrows flying or stuck. */
  readonly count: number;
  dispose(): void;
}

interface Flight {
  shot: ArrowShot;
  plan: ArrowPlan;
  start: Vector3;
  age: number;
  /** Seconds since it stuck; null while flying. */
  stuck: number | null;
  endX: number;
  endY: number;
  last: Vector3;
  direction: Vector3;
}

/** The arrow's three parts along +z (tip forward), centred on the shaft's middle. */
function arrowParts(): { shaft: BufferGeometry; head: BufferGeometry; fletching: BufferGeometry } {
  const shaft = new CylinderGeometry(SHAFT.radius, SHAFT.radius, SHAFT.length, 5).rotateX(Math.PI / 2);
  const head = new ConeGeometry(HEAD.radius, HEAD.length, 6).rotateX(Math.PI / 2).translate(0, 0, SHAFT.length / 2 + HEAD.length / 2);
  const back = -SHAFT.length / 2 + FLETCH.length / 2 + 0.01;
  const a = new PlaneGeometry(FLETCH.width, FLETCH.length).rotateX(Math.PI / 2).translate(0, 0, back);
  const b = new PlaneGeometry(FLETCH.width, FLETCH.length).rotateX(Math.PI / 2).rotateZ(Math.PI / 2).translate(0, 0, back);
  const fletching = mergeGeometries([a, b]);
  a.dispose();
  b.dispose();
  return { shaft, head, fletching };
}

export function createArrows(
  parent: Object3D,
  ground: WorldGround,
  isTree: (x: number, y: number) => boolean,
  random: () => number = Math.random,
): Arrows {
  const group = new Group();
  group.name = 'arrows';
  parent.add(group);
  const parts = arrowParts();
  const materials = [
    withInstanceOpacity(makeLitMaterial({ color: COLOURS.wood, flatShading: true, roughness: 0.9, metalness: 0 })),
    withInstanceOpacity(makeStandardMaterial({ color: COLOURS.steel, roughness: 0.45, metalness: 0.35 })),
    withInstanceOpacity(makeLitMaterial({ color: COLOURS.string, side: DoubleSide, roughness: 0.9, metalness: 0 })),
  ];
  const batches = [
    createInstanceBatch(group, parts.shaft, materials[0]!, { capacity: 16, castShadow: true, opacity: true, name: 'arrow-shafts' }),
    createInstanceBatch(group, parts.head, materials[1]!, { capacity: 16, opacity: true, name: 'arrow-heads' }),
    createInstanceBatch(group, parts.fletching, materials[2]!, { capacity: 16, opacity: true, name: 'arrow-fletching' }),
  ];
  const flights: Flight[] = [];
  const tile = (x: number, y: number): number => {
    const tx = Math.round(x);
    const ty = Math.round(y);
    return ground.columnTopY(tx, ty) + (ground.hasFloor(tx, ty) ? FLOOR_LIFT : 0);
  };
  const matrix = new Matrix4();
  const q = new Quaternion();
  const scale = new Vector3(1, 1, 1);
  const forward = new Vector3(0, 0, 1);
  const white = new Color(1, 1, 1);
  const here = new Vector3();
  const ahead = new Vector3();

  /** The flight's point at moment t (0–1) into out. */
  const pointAt = (f: Flight, t: number, out: Vector3): Vector3 => {
    const c = Math.min(1, Math.max(0, t));
    const endY = f.plan.end === 'wolf' ? tile(f.endX, f.endY) + 0.2 : f.plan.end === 'tree' ? ground.columnTopY(Math.round(f.endX), Math.round(f.endY)) + 0.35 : tile(f.endX, f.endY) - 0.03;
    out.set(ground.sceneX(f.endX), endY, ground.sceneZ(f.endY));
    out.sub(f.start).multiplyScalar(c).add(f.start);
    out.y += arcLift(f.plan.arc, c);
    return out;
  };

  return {
    group,
    get count() { return flights.length; },
    spawn(shot) {
      const plan = planArrow(shot.from, shot.to, shot.hit, random, isTree);
      const start = shot.fromWorld?.clone() ?? new Vector3(ground.sceneX(shot.from.x), tile(shot.from.x, shot.from.y) + 0.45, ground.sceneZ(shot.from.y));
      flights.push({ shot, plan, start, age: 0, stuck: null, endX: plan.endX, endY: plan.endY, last: start.clone(), direction: new Vector3(0, 0, 1) });
      return plan;
    },
    update(dt) {
      for (const b of batches) b.begin();
      for (let i = flights.length - 1; i >= 0; i--) {
        const f = flights[i]!;
        let opacity = 1;
        if (f.stuck === null) {
          f.age += dt;
          // A hit follows its wolf while it lives.
          if (f.plan.end === 'wolf') {
            const now = f.shot.getTarget?.() ?? null;
            if (now) {
              f.endX = now.x;
              f.endY = now.y;
            }
          }
          const t = f.plan.seconds > 0 ? f.age / f.plan.seconds : 1;
          if (t >= 1) {
            if (f.plan.end === 'wolf') {
              flights.splice(i, 1);
              f.shot.onArrive?.({ x: f.endX, y: f.endY });
              continue;
            }
            f.stuck = 0;
          }
          pointAt(f, t, here);
          pointAt(f, t + 0.02 / Math.max(0.02, f.plan.seconds * 7.5), ahead);
          if (ahead.distanceToSquared(here) > 1e-10) f.direction.copy(ahead).sub(here).normalize();
          f.last.copy(here);
        } else {
          f.stuck += dt;
          if (f.stuck >= STUCK_SECONDS) {
            flights.splice(i, 1);
            continue;
          }
          opacity = stuckOpacity(f.stuck);
        }
        q.setFromUnitVectors(forward, f.direction);
        matrix.compose(f.last, q, scale);
        for (const b of batches) b.add(matrix, white, opacity);
      }
      for (const b of batches) b.finish();
    },
    dispose() {
      for (const b of batches) b.dispose();
      for (const m of materials) m.dispose();
      parts.shaft.dispose();
      parts.head.dispose();
      parts.fletching.dispose();
      group.removeFromParent();
    },
  };
}

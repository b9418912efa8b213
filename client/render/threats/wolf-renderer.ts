// The wolves: blocky grey figures that trot, turn, crouch and lunge at the colonist they bite, with a health
// bar over each, hidden behind the fog of war when the developer turns it on. Every part is an instance of
// one unit box, so all wolves together cost three draws (fur, dark fur, eyes) plus the bars' one: each
// frame the parts' matrices are composed from the wolf's root, its pose and the part's own pivot.
// A wolf that leaves the pack (killed, or gone off the map) stays 1.1 s: it topples unless it was leaving,
// and fades. Reads only: the wolves' rows and the colonists' rows, once per frame.

import { BoxGeometry, Color, Euler, Group, Matrix4, Quaternion, Vector3, type Object3D } from 'three';
import type { ColonistRows } from '../../engine/colony';
import type { WolfRows } from '../../engine/threats';
import { makeLitMaterial } from '../lit-material';
import { createInstanceBatch, type InstanceBatch } from '../effects/instance-batch';
import { withInstanceOpacity } from '../effects/instanced-opacity';
import { FLOOR_LIFT, TILE, type WorldGround } from '../world-ground';
import { createHealthBars, type HealthBars } from './health-bars';
import {
  legSwing,
  newWolfMotion,
  seenByColonists,
  stepWolfMotion,
  tailWag,
  wolfFade,
  wolfPose,
  WOLF_FADE_SECONDS,
  type LineOfSight,
  type WolfMotion,
} from './wolf-motion';

export const WOLF_COLOURS = { fur: 0x6e6b66, dark: 0x46433f, eyes: 0xe0b13a } as const;
/** The bar's height over a wolf's origin, and over a colonist's feet. */
const WOLF_BAR_Y = 0.62;
const COLONIST_BAR_Y = 1.22;
/** A colonist's full health (the engine's starting health); below it the bar shows. */
export const COLONIST_FULL_HEALTH = 100;

type Size = readonly [number, number, number];
type At = readonly [number, number, number];
interface Part { readonly size: Size; readonly at: At }

/** The wolf's parts in its pose frame (+z forward, y up); legs and tail are posed by their pivots. */
export const WOLF_PARTS = {
  body: { size: [0.24, 0.2, 0.5], at: [0, 0.27, 0] },
  back: { size: [0.2496, 0.1, 0.33], at: [0, 0.334, -0.02] },
  head: { size: [0.2, 0.18, 0.2], at: [0, 0.32, 0.3] },
  muzzle: { size: [0.1, 0.09, 0.13], at: [0, 0.285, 0.44] },
  earLeft: { size: [0.05, 0.07, 0.04], at: [-0.06, 0.44, 0.3] },
  earRight: { size: [0.05, 0.07, 0.04], at: [0.06, 0.44, 0.3] },
  eyeLeft: { size: [0.03, 0.03, 0.02], at: [-0.05, 0.335, 0.4] },
  eyeRight: { size: [0.03, 0.03, 0.02], at: [0.05, 0.335, 0.4] },
} as const satisfies Record<string, Part>;
const LEG_SIZE: Size = [0.06, 0.17, 0.06];
/** Leg pivots: front left, front right, back left, back right (diagonal pairs share a phase). */
const LEG_PIVOTS: readonly At[] = [[-0.09, 0.17, 0.166], [0.09, 0.17, 0.166], [-0.09, 0.17, -0.166], [0.09, 0.17, -0.166]];
const TAIL_SIZE: Size = [0.05, 0.05, 0.22];
const TAIL_PIVOT: At = [0, 0.32, -0.25];
const TAIL_PITCH = -0.55;

/**
 * The fog of war, a developer's setting (window.wolfFogOfWar), off by default: when on, a wolf shows only
 * where a colonist could see it.
 */
export const wolfFogSetting = { on: false };

export interface WolfRendererOptions {
  parent: Object3D;
  ground: WorldGround;
  wolves: () => WolfRows;
  stateName: (index: number) => string;
  colonists: () => ColonistRows;
  hasLineOfSight: LineOfSight;
}

export interface WolfRenderer {
  readonly group: Group;
  /** dt in game seconds; wolves beyond radius + 1 tiles of the target (scene point) are not drawn. */
  update(dt: number, target: { x: number; z: number }, radius: number): void;
  setFogOfWar(on: boolean): boolean;
  /** Wolves drawn last frame (for tests). */
  drawnIds(): number[];
  readonly bars: HealthBars;
  dispose(): void;
}

interface Shown {
  motion: WolfMotion;
  attacking: boolean;
  /** Seconds since it left the pack; null while it is in it. */
  fading: number | null;
  leaving: boolean;
}

export function createWolfRenderer(options: WolfRendererOptions): WolfRenderer {
  const { ground } = options;
  const group = new Group();
  group.name = 'wolves';
  options.parent.add(group);
  const box = new BoxGeometry(1, 1, 1);
  const material = (color: number, emissive = 0): ReturnType<typeof makeLitMaterial> =>
    withInstanceOpacity(makeLitMaterial({ color, flatShading: true, roughness: 0.9, metalness: 0, ...(emissive ? { emissive: color, emissiveIntensity: emissive } : {}) }));
  const materials = [material(WOLF_COLOURS.fur), material(WOLF_COLOURS.dark), material(WOLF_COLOURS.eyes, 0.5)];
  const batch = (i: number, name: string): InstanceBatch =>
    createInstanceBatch(group, box, materials[i]!, { capacity: 64, castShadow: true, opacity: true, name });
  const fur = batch(0, 'wolf-fur');
  const dark = batch(1, 'wolf-dark');
  const eyes = batch(2, 'wolf-eyes');
  const bars = createHealthBars(options.parent);
  const shown = new Map<number, Shown>();
  let fog = false;
  let drawn: number[] = [];

  const root = new Matrix4();
  const pose = new Matrix4();
  const part = new Matrix4();
  const pivot = new Matrix4();
  const out = new Matrix4();
  const q = new Quaternion();
  const euler = new Euler(0, 0, 0, 'YXZ');
  const v = new Vector3();
  const s = new Vector3();
  const tone = new Color(1, 1, 1);

  const boxAt = (into: InstanceBatch, frame: Matrix4, size: Size, at: At, opacity: number): void => {
    part.compose(v.set(at[0], at[1], at[2]), q.identity(), s.set(size[0], size[1], size[2]));
    into.add(out.multiplyMatrices(frame, part), tone, opacity);
  };
  // A part hung from a pivot and turned there: frame × pivot × turn × (offset, size).
  const hungAt = (into: InstanceBatch, frame: Matrix4, at: At, turn: Euler, size: Size, offset: At, opacity: number): void => {
    pivot.compose(v.set(at[0], at[1], at[2]), q.setFromEuler(turn), s.set(1, 1, 1));
    pivot.premultiply(frame);
    part.compose(v.set(offset[0], offset[1], offset[2]), q.identity(), s.set(size[0], size[1], size[2]));
    into.add(out.multiplyMatrices(pivot, part), tone, opacity);
  };
  const legTurn = new Euler();
  const tailTurn = new Euler(0, 0, 0, 'YXZ');

  const drawWolf = (id: number, w: Shown): void => {
    const m = w.motion;
    const fade = w.fading === null ? { roll: 0, squash: 1, opacity: 1 } : wolfFade(w.fading, w.leaving);
    const tx = Math.round(m.x);
    const ty = Math.round(m.y);
    const lift = ground.hasFloor(tx, ty) ? FLOOR_LIFT : 0;
    euler.set(0, m.yaw, fade.roll, 'YXZ');
    root.compose(v.set(ground.sceneX(m.x), ground.columnTopY(tx, ty) + lift, ground.sceneZ(m.y)), q.setFromEuler(euler), s.set(1, fade.squash, 1));
    const p = wolfPose(m, id, w.attacking && w.fading === null);
    euler.set(p.pitch, 0, 0, 'YXZ');
    pose.compose(v.set(0, p.bob, p.forward), q.setFromEuler(euler), s.set(1, 1, 1));
    pose.premultiply(root);
    const o = fade.opacity;
    const P = WOLF_PARTS;
    boxAt(fur, pose, P.body.size, P.body.at, o);
    boxAt(fur, pose, P.head.size, P.head.at, o);
    boxAt(dark, pose, P.back.size, P.back.at, o);
    boxAt(dark, pose, P.muzzle.size, P.muzzle.at, o);
    boxAt(dark, pose, P.earLeft.size, P.earLeft.at, o);
    boxAt(dark, pose, P.earRight.size, P.earRight.at, o);
    boxAt(eyes, pose, P.eyeLeft.size, P.eyeLeft.at, o);
    boxAt(eyes, pose, P.eyeRight.size, P.eyeRight.at, o);
    LEG_PIVOTS.forEach((at, leg) => {
      legTurn.set(legSwing(m, leg), 0, 0);
      hungAt(fur, pose, at, legTurn, LEG_SIZE, [0, -LEG_SIZE[1] / 2, 0], o);
    });
    tailTurn.set(TAIL_PITCH, tailWag(m, id), 0, 'YXZ');
    hungAt(dark, pose, TAIL_PIVOT, tailTurn, TAIL_SIZE, [0, 0, -TAIL_SIZE[2] / 2], o);
  };

  return {
    group,
    bars,
    drawnIds: () => drawn.slice(),
    setFogOfWar(on) {
      fog = on;
      return fog;
    },
    update(dt, target, radius) {
      const rows = options.wolves();
      const f = rows.fields;
      const colonists = options.colonists();
      const cf = colonists.fields;
      // The colonists' positions by id (for the bitten colonist) and as pairs (for the fog of war).
      const colonistAt = new Map<number, { x: number; y: number }>();
      const pairs: number[] = [];
      for (let i = 0; i < colonists.count; i++) {
        const base = i * colonists.stride;
        const x = colonists.values[base + cf.x] ?? 0;
        const y = colonists.values[base + cf.y] ?? 0;
        colonistAt.set(colonists.values[base + cf.id] ?? -1, { x, y });
        pairs.push(x, y);
      }
      // The view's radius is in scene units; the reach is in tiles.
      const reach = radius / TILE + 1;
      const cx = (target.x - ground.originX) / TILE - 0.5;
      const cy = (target.z - ground.originZ) / TILE - 0.5;
      const present = new Set<number>();
      fur.begin();
      dark.begin();
      eyes.begin();
      bars.begin();
      drawn = [];
      for (let i = 0; i < rows.count; i++) {
        const base = i * rows.stride;
        const id = rows.values[base + f.id] ?? -1;
        const x = rows.values[base + f.x] ?? 0;
        const y = rows.values[base + f.y] ?? 0;
        if (!Number.isFinite(x) || !Number.isFinite(y)) continue;
        present.add(id);
        const state = options.stateName(rows.values[base + f.state] ?? 0);
        const inReach = Math.hypot(x - cx, y - cy) <= reach;
        const visible = inReach && (!fog || seenByColonists(x, y, pairs, options.hasLineOfSight));
        const had = shown.get(id);
        if (!visible) {
          // Out of reach or behind the fog: gone at once, no fade.
          shown.delete(id);
          continue;
        }
        const w: Shown = had && had.fading === null ? had : { motion: newWolfMotion(x, y), attacking: false, fading: null, leaving: false };
        shown.set(id, w);
        w.attacking = state === 'attacking';
        w.leaving = state === 'leaving';
        const targetId = rows.values[base + f.target] ?? -1;
        stepWolfMotion(w.motion, { id, x, y, attacking: w.attacking, target: colonistAt.get(targetId) ?? null }, dt);
        drawWolf(id, w);
        drawn.push(id);
        const tx = Math.round(x);
        const ty = Math.round(y);
        const top = ground.columnTopY(tx, ty) + (ground.hasFloor(tx, ty) ? FLOOR_LIFT : 0);
        bars.add(ground.sceneX(x), top + WOLF_BAR_Y, ground.sceneZ(y), rows.values[base + f.hp] ?? 0, rows.values[base + f.maxHp] ?? 0);
      }
      for (const [id, w] of shown) {
        if (present.has(id)) continue;
        w.fading = (w.fading ?? 0) + dt;
        if (w.fading >= WOLF_FADE_SECONDS) {
          shown.delete(id);
          continue;
        }
        drawWolf(id, w);
      }
      // Hurt colonists carry a bar too.
      for (let i = 0; i < colonists.count; i++) {
        const base = i * colonists.stride;
        const health = colonists.values[base + cf.health] ?? COLONIST_FULL_HEALTH;
        if (!(health < COLONIST_FULL_HEALTH) || !(health > 0)) continue;
        const x = colonists.values[base + cf.x] ?? 0;
        const y = colonists.values[base + cf.y] ?? 0;
        const tx = Math.round(x);
        const ty = Math.round(y);
        const top = ground.columnTopY(tx, ty) + (ground.hasFloor(tx, ty) ? FLOOR_LIFT : 0);
        bars.add(ground.sceneX(x), top + COLONIST_BAR_Y, ground.sceneZ(y), health, COLONIST_FULL_HEALTH);
      }
      fur.finish();
      dark.finish();
      eyes.finish();
      bars.finish();
    },
    dispose() {
      fur.dispose();
      dark.dispose();
      eyes.dispose();
      bars.dispose();
      box.dispose();
      for (const m of materials) m.dispose();
      group.removeFromParent();
    },
  };
}

// Campfires and fireplaces: stones, logs, the wood stack, the hearth and its chimney, embers, flames,
// sparks and chimney smoke, and each fire's light offered to the light pool. Every part that repeats is
// one instanced draw for all fires in reach (lit blocks, glowing embers, flames, smoke), the sparks one
// point cloud per size, so a colony's fires cost a handful of draws however many there are.

import {
  AdditiveBlending,
  BoxGeometry,
  BufferAttribute,
  BufferGeometry,
  Color,
  Euler,
  Group,
  Matrix4,
  MeshBasicMaterial,
  Points,
  PointsMaterial,
  Quaternion,
  Vector3,
} from 'three';
import { makeLitMaterial } from '../lit-material';
import { FLOOR_LIFT, type WorldGround } from '../world-ground';
import { createInstanceBatch, type InstanceBatch } from './instance-batch';
import { withInstanceOpacity } from './instanced-opacity';
import { fireFlicker, fireLook } from './fire-rules';
import type { LightSource } from './light-pool';

export type FireKind = 'campfire' | 'fireplace';
export type Facing = 'n' | 'e' | 's' | 'w';

/** One fire as the renderer reads it (the engine's fire rows). */
export interface FireView {
  id: number;
  kind: FireKind;
  /** The campfire's tile; a fireplace's middle cell of the row away from its wall. */
  x: number;
  y: number;
  /** A fireplace's wall side; null for a campfire. */
  orientation: Facing | null;
  fuel: number;
}

export interface FireRendererOptions {
  ground: WorldGround;
  fires: () => readonly FireView[];
  /** Whether a tile is under a roof (a roofed fireplace's chimney rises higher). */
  isRoofed?: (x: number, y: number) => boolean;
  random?: () => number;
}

export interface FireRendererReadout {
  fires: number;
  flames: number;
  sparks: number;
  smoke: number;
  /** Draw calls of the fires' parts this frame (instanced batches and point clouds with something in them). */
  draws: number;
}

export interface FireRenderer {
  readonly group: Group;
  /** dt game seconds; the fires within radius (scene units) of the target are drawn. */
  update(dt: number, target: { x: number; z: number }, radius: number): void;
  /** Each drawn fire's light this frame (intensity 0 when it does not burn); reused objects. */
  lightSources(): readonly LightSource[];
  readout(): FireRendererReadout;
  dispose(): void;
}

const COLOURS = {
  logs: 0x3c2a1b,
  wood: 0x8a5a36,
  stones: [0x9c8d7c, 0x7a6c5d],
  embers: [0xc23a16, 0x7a2712],
  deadEmbers: 0x241c19,
  flames: [0xff7a26, 0xffa032, 0xffd24a, 0xffd24a],
  smoke: 0x9a948b,
  hearth: 0x8f8a82,
  chimney: 0x73695f,
} as const;

/** The flame's four stacked boxes above its base: widths, heights, centres and glow. */
const FLAME = {
  widths: [0.28, 0.21, 0.15, 0.09],
  heights: [0.15, 0.14, 0.13, 0.11],
  centres: [0.075, 0.22, 0.355, 0.475],
  glow: [0.85, 0.95, 1.05, 1.25],
  turns: [0.12, -0.2, 0.31, -0.08],
  base: 0.15,
} as const;

/** A fireplace's flame sits lower and smaller, under the lintel. */
const HEARTH_FLAME = { base: 0.1, scale: 0.7 } as const;

const SPARKS_PER_FIRE = 14;
const SMOKE_PER_FIREPLACE = 10;

const SPARK_TUNE = {
  campfire: { rate: 26, life: [0.55, 1.05], from: 0.5, spread: 0.06, rise: [0.55, 1.05], buoyancy: 0.4, drift: 0.18, front: 0 },
  fireplace: { rate: 9, life: [0.5, 0.8], from: 0.16, spread: 0.05, rise: [0.15, 0.3], buoyancy: 0.05, drift: 0.06, front: 0.6 },
} as const;

const YAW: Record<Facing, number> = { n: 0, s: Math.PI, e: -Math.PI / 2, w: Math.PI / 2 };
const STEP: Record<Facing, [number, number]> = { n: [0, -1], e: [1, 0], s: [0, 1], w: [-1, 0] };

/** A fireplace's six cells: the row against the wall and the row in front, three across. */
export function fireplaceCells(x: number, y: number, orientation: Facing): Array<[number, number]> {
  const [dx, dy] = STEP[orientation];
  const cells: Array<[number, number]> = [];
  for (const row of [1, 0]) {
    for (const k of [-1, 0, 1]) cells.push([x + row * dx + k * -dy, y + row * dy + k * dx]);
  }
  return cells;
}

interface Block {
  at: [number, number, number];
  size: [number, number, number];
  yaw: number;
  colour: Color;
}

interface Spark {
  x: number; y: number; z: number;
  vx: number; vy: number; vz: number;
  age: number; life: number;
}

interface Puff {
  x: number; y: number; z: number;
  vx: number; vz: number; rise: number;
  spin: number; age: number; life: number;
}

interface FireState {
  id: number;
  kind: FireKind;
  /** Fixed parts: stones or hearth, and the chimney. */
  fixed: Block[];
  logs: Block[];
  stack: Block[];
  embers: Block[];
  emberHex: number[];
  sparks: Spark[];
  puffs: Puff[];
  sparkCarry: number;
  smokeCarry: number;
  light: LightSource;
  /** Where it was built for (a change rebuilds its parts). */
  key: string;
}

/** A small repeatable draw per fire, so its stones keep their place from frame to frame. */
function seeded(seed: number): () => number {
  let s = (seed * 2654435761) >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const colourOf = (hex: number): Color => new Color().setHex(hex);

function campfireParts(id: number): Pick<FireState, 'fixed' | 'logs' | 'stack' | 'embers' | 'emberHex'> {
  const r = seeded(id);
  const fixed: Block[] = [];
  for (let k = 0; k < 8; k++) {
    const a = (k / 8) * Math.PI * 2 + (r() - 0.5) * 0.3;
    const radius = 0.19 + r() * 0.035;
    const s = 0.06 + r() * 0.035;
    fixed.push({ at: [Math.cos(a) * radius, s * 0.35, Math.sin(a) * radius], size: [s, s * 0.7, s * 0.85], yaw: a, colour: colourOf(COLOURS.stones[k % 2]!) });
  }
  const logs: Block[] = [0, 1, 2].map((k) => ({
    at: [0, 0.035 + k * 0.035, 0] as [number, number, number],
    size: [0.26, 0.07, 0.07] as [number, number, number],
    yaw: (k * Math.PI) / 3,
    colour: colourOf(COLOURS.logs),
  }));
  const embers: Block[] = [];
  const emberHex: number[] = [];
  for (let k = 0; k < 7; k++) {
    const a = r() * Math.PI * 2;
    const d = Math.sqrt(r()) * 0.11;
    const s = 0.035 + r() * 0.025;
    embers.push({ at: [Math.cos(a) * d, s / 2, Math.sin(a) * d], size: [s, s * 0.8, s], yaw: r() * Math.PI, colour: new Color() });
    emberHex.push(COLOURS.embers[k % 2]!);
  }
  // The wood stack beside it, at 70° and 0.36 out: three logs, two on them, one on top.
  const stack: Block[] = [];
  const sa = (70 * Math.PI) / 180;
  const cx = Math.cos(sa) * 0.36;
  const cz = Math.sin(sa) * 0.36;
  const d = 0.045;
  for (const [row, count] of [[0, 3], [1, 2], [2, 1]] as const) {
    for (let k = 0; k < count; k++) {
      const across = (k - (count - 1) / 2) * d;
      stack.push({
        at: [cx + Math.cos(sa) * across, d / 2 + row * d * 0.85, cz + Math.sin(sa) * across],
        size: [d, d, 0.16],
        yaw: -sa,
        colour: colourOf(COLOURS.wood),
      });
    }
  }
  return { fixed, logs, stack, embers, emberHex };
}

function fireplaceParts(id: number, roofed: boolean): Pick<FireState, 'fixed' | 'logs' | 'stack' | 'embers' | 'emberHex'> {
  const r = seeded(id);
  const hearth = colourOf(COLOURS.hearth);
  const chimney = colourOf(COLOURS.chimney);
  const top = roofed ? 2.5 : 1.625;
  // Local: the wall behind at −z, the opening toward +z.
  const fixed: Block[] = [
    { at: [0, 0.05, 0], size: [0.75, 0.1, 0.5], yaw: 0, colour: hearth },
    { at: [0, 0.3, -0.21], size: [0.75, 0.6, 0.08], yaw: 0, colour: hearth },
    { at: [-0.335, 0.3, 0], size: [0.08, 0.6, 0.5], yaw: 0, colour: hearth },
    { at: [0.335, 0.3, 0], size: [0.08, 0.6, 0.5], yaw: 0, colour: hearth },
    { at: [0, 0.6 - 0.0625, 0.02], size: [0.75, 0.125, 0.46], yaw: 0, colour: hearth },
    { at: [0, (0.3 + top) / 2, -0.16], size: [0.375, top - 0.3, 0.1875], yaw: 0, colour: chimney },
    { at: [0, top + 0.03, -0.16], size: [0.43, 0.06, 0.24], yaw: 0, colour: hearth },
  ];
  const logs: Block[] = [-1, 1].map((k) => ({
    at: [k * 0.06, 0.135, 0.02] as [number, number, number],
    size: [0.24, 0.06, 0.06] as [number, number, number],
    yaw: k * 0.5,
    colour: colourOf(COLOURS.logs),
  }));
  const embers: Block[] = [];
  const emberHex: number[] = [];
  for (let k = 0; k < 6; k++) {
    const s = 0.03 + r() * 0.02;
    embers.push({ at: [(r() - 0.5) * 0.3, 0.1 + s / 2, (r() - 0.5) * 0.2], size: [s, s * 0.8, s], yaw: r() * Math.PI, colour: new Color() });
    emberHex.push(COLOURS.embers[k % 2]!);
  }
  return { fixed, logs, stack: [], embers, emberHex };
}

export function createFireRenderer(options: FireRendererOptions): FireRenderer {
  const { ground } = options;
  const random = options.random ?? Math.random;
  const group = new Group();
  group.name = 'fires';
  const box = new BoxGeometry(1, 1, 1);
  const solidMaterial = makeLitMaterial({ flatShading: true, roughness: 0.95, metalness: 0 });
  const emberMaterial = new MeshBasicMaterial();
  const flameMaterial = new MeshBasicMaterial({ transparent: true, opacity: 0.92, depthWrite: false });
  const smokeMaterial = withInstanceOpacity(new MeshBasicMaterial({ color: COLOURS.smoke, depthWrite: false }));
  const solid = createInstanceBatch(group, box, solidMaterial, { colours: true, castShadow: true, receiveShadow: true, capacity: 64, name: 'fire-blocks' });
  const embers = createInstanceBatch(group, box, emberMaterial, { colours: true, capacity: 32, name: 'fire-embers' });
  const flames = createInstanceBatch(group, box, flameMaterial, { colours: true, capacity: 16, name: 'fire-flames' });
  const smoke = createInstanceBatch(group, box, smokeMaterial, { opacity: true, capacity: 20, name: 'fire-smoke' });
  const batches: InstanceBatch[] = [solid, embers, flames, smoke];

  const makeSparkCloud = (size: number): { points: Points; positions: BufferAttribute; colours: BufferAttribute; count: number } => {
    const geometry = new BufferGeometry();
    const capacity = 256;
    const positions = new BufferAttribute(new Float32Array(capacity * 3), 3);
    const colours = new BufferAttribute(new Float32Array(capacity * 3), 3);
    geometry.setAttribute('position', positions);
    geometry.setAttribute('color', colours);
    const points = new Points(geometry, new PointsMaterial({ size, vertexColors: true, blending: AdditiveBlending, transparent: true, depthWrite: false }));
    points.frustumCulled = false;
    points.name = 'fire-sparks';
    group.add(points);
    return { points, positions, colours, count: 0 };
  };
  const clouds = { campfire: makeSparkCloud(0.07), fireplace: makeSparkCloud(0.09) };

  const states = new Map<number, FireState>();
  const lights: LightSource[] = [];
  let time = 0;
  let shown = 0;
  let flameCount = 0;

  const base = new Matrix4();
  const local = new Matrix4();
  const out = new Matrix4();
  const q = new Quaternion();
  const euler = new Euler();
  const pos = new Vector3();
  const scale = new Vector3();
  const colour = new Color();
  const sparkColour = { r: 1, g: 0.78, b: 0.32 };

  const put = (batch: InstanceBatch, at: readonly number[], size: readonly number[], yaw: number, c?: Color, opacity?: number, spin = 0): void => {
    pos.set(at[0]!, at[1]!, at[2]!);
    q.setFromEuler(euler.set(spin, yaw, spin * 0.6));
    scale.set(size[0]!, size[1]!, size[2]!);
    local.compose(pos, q, scale);
    out.multiplyMatrices(base, local);
    batch.add(out, c, opacity);
  };

  function stateFor(fire: FireView): FireState {
    const roofed = fire.kind === 'fireplace' && fire.orientation !== null && options.isRoofed !== undefined
      && fireplaceCells(fire.x, fire.y, fire.orientation).some(([x, y]) => options.isRoofed!(x, y));
    const key = `${fire.kind}:${fire.x},${fire.y}:${fire.orientation ?? ''}:${roofed ? 1 : 0}`;
    let state = states.get(fire.id);
    if (state && state.key === key) return state;
    const parts = fire.kind === 'fireplace' ? fireplaceParts(fire.id, roofed) : campfireParts(fire.id);
    state = {
      id: fire.id,
      kind: fire.kind,
      ...parts,
      sparks: state?.sparks ?? [],
      puffs: state?.puffs ?? [],
      sparkCarry: 0,
      smokeCarry: 0,
      light: state?.light ?? { x: 0, y: 0, z: 0, intensity: 0, distance: 1.2, decay: 2 },
      key,
    };
    states.set(fire.id, state);
    return state;
  }

  function emitSparks(state: FireState, u: number, dt: number): void {
    const tune = SPARK_TUNE[state.kind];
    state.sparkCarry += tune.rate * u * dt;
    while (state.sparkCarry >= 1) {
      state.sparkCarry -= 1;
      if (state.sparks.length >= SPARKS_PER_FIRE) continue;
      state.sparks.push({
        x: (random() * 2 - 1) * tune.spread,
        y: tune.from,
        z: (random() * 2 - 1) * tune.spread,
        vx: (random() * 2 - 1) * tune.drift,
        vy: tune.rise[0] + random() * (tune.rise[1] - tune.rise[0]),
        vz: (random() * 2 - 1) * tune.drift + tune.front,
        age: 0,
        life: tune.life[0] + random() * (tune.life[1] - tune.life[0]),
      });
    }
    const damping = Math.max(0, 1 - 0.6 * dt);
    for (let i = state.sparks.length - 1; i >= 0; i--) {
      const s = state.sparks[i]!;
      s.age += dt;
      if (s.age >= s.life) {
        state.sparks.splice(i, 1);
        continue;
      }
      s.vy += tune.buoyancy * dt;
      s.vx *= damping;
      s.vz *= damping;
      s.x += s.vx * dt;
      s.y += s.vy * dt;
      s.z += s.vz * dt;
    }
  }

  function emitSmoke(state: FireState, u: number, dt: number, top: number): void {
    state.smokeCarry += 3 * u * dt;
    while (state.smokeCarry >= 1) {
      state.smokeCarry -= 1;
      if (state.puffs.length >= SMOKE_PER_FIREPLACE) continue;
      state.puffs.push({
        x: (random() - 0.5) * 0.08,
        y: top + 0.08,
        z: -0.16 + (random() - 0.5) * 0.06,
        vx: (random() * 2 - 1) * 0.07,
        vz: (random() * 2 - 1) * 0.07,
        rise: 0.26 + random() * 0.22,
        spin: random() * Math.PI,
        age: 0,
        life: 1.8 + random() * 1.2,
      });
    }
    for (let i = state.puffs.length - 1; i >= 0; i--) {
      const p = state.puffs[i]!;
      p.age += dt;
      if (p.age >= p.life) {
        state.puffs.splice(i, 1);
        continue;
      }
      p.x += p.vx * dt;
      p.z += p.vz * dt;
      p.y += p.rise * dt;
      p.spin += 0.8 * dt;
    }
  }

  return {
    group,
    update(dt, target, radius) {
      const step = dt > 0 && Number.isFinite(dt) ? dt : 0;
      time += step;
      for (const batch of batches) batch.begin();
      clouds.campfire.count = 0;
      clouds.fireplace.count = 0;
      lights.length = 0;
      shown = 0;
      flameCount = 0;
      const seen = new Set<number>();
      for (const fire of options.fires()) {
        let cx = fire.x;
        let cy = fire.y;
        if (fire.kind === 'fireplace' && fire.orientation) {
          // Placed at the mean of its cells: half a step toward the wall.
          const [dx, dy] = STEP[fire.orientation];
          cx += dx / 2;
          cy += dy / 2;
        }
        const sx = ground.sceneX(cx);
        const sz = ground.sceneZ(cy);
        if ((sx - target.x) ** 2 + (sz - target.z) ** 2 > (radius + 1) ** 2) continue;
        seen.add(fire.id);
        shown++;
        const state = stateFor(fire);
        const top = ground.columnTopY(fire.x, fire.y) + (ground.hasFloor(fire.x, fire.y) ? FLOOR_LIFT : 0);
        const yaw = fire.kind === 'fireplace' && fire.orientation ? YAW[fire.orientation] : 0;
        base.compose(pos.set(sx, top, sz), q.setFromEuler(euler.set(0, yaw, 0)), scale.set(1, 1, 1));
        const flicker = fireFlicker(time, fire.id, random());
        const look = fireLook(fire.fuel, flicker);

        for (const b of state.fixed) put(solid, b.at, b.size, b.yaw, b.colour);
        if (look.flame) for (const b of state.logs) put(solid, b.at, b.size, b.yaw, b.colour);
        for (let k = 0; k < look.stackLogs && k < state.stack.length; k++) {
          const b = state.stack[k]!;
          put(solid, b.at, b.size, b.yaw, b.colour);
        }
        state.embers.forEach((b, k) => {
          if (look.emberGlow <= 0.05) colour.setHex(COLOURS.deadEmbers);
          else colour.setHex(state.emberHex[k]!).multiplyScalar(Math.min(1.6, 0.35 + look.emberGlow));
          put(embers, b.at, b.size, b.yaw, colour);
        });
        if (look.flame) {
          flameCount++;
          const flameBase = state.kind === 'fireplace' ? HEARTH_FLAME.base : FLAME.base;
          const k = state.kind === 'fireplace' ? HEARTH_FLAME.scale : 1;
          for (let i = 0; i < 4; i++) {
            const h = FLAME.heights[i]! * look.flameHeight * k;
            colour.setHex(FLAME_HEX[i]!).multiplyScalar(FLAME.glow[i]!);
            put(flames, [0, flameBase + FLAME.centres[i]! * look.flameHeight * k, 0.02 * (state.kind === 'fireplace' ? 1 : 0)],
              [FLAME.widths[i]! * k, h, FLAME.widths[i]! * k], FLAME.turns[i]! + Math.sin(time * 3 + i + fire.id) * 0.05, colour);
          }
        }

        // Sparks and smoke live in the fire's own frame and are drawn through it.
        const u = look.fuelShare * (fire.fuel > 0 ? 1 : 0);
        emitSparks(state, u, step);
        const cloud = clouds[state.kind];
        for (const s of state.sparks) {
          if (cloud.count >= cloud.positions.count) break;
          pos.set(s.x, s.y, s.z).applyMatrix4(base);
          cloud.positions.setXYZ(cloud.count, pos.x, pos.y, pos.z);
          const left = 1 - s.age / s.life;
          const fade = left * left;
          cloud.colours.setXYZ(cloud.count, sparkColour.r * fade, sparkColour.g * fade, sparkColour.b * fade);
          cloud.count++;
        }
        if (state.kind === 'fireplace') {
          const chimneyTop = state.fixed[5] ? state.fixed[5].at[1] + state.fixed[5].size[1] / 2 : 1.625;
          emitSmoke(state, u, step, chimneyTop);
          for (const p of state.puffs) {
            const a = p.age / p.life;
            const size = 0.07 + (0.26 - 0.07) * a;
            const alpha = 0.5 * Math.min(1, a / 0.15) * (a > 0.55 ? 1 - (a - 0.55) / 0.45 : 1);
            put(smoke, [p.x, p.y, p.z], [size, size, size], p.spin, undefined, alpha, p.spin * 0.3);
          }
        }

        const light = state.light;
        pos.set(0, state.kind === 'fireplace' ? 0.3 : 0.5, state.kind === 'fireplace' ? 0.05 : 0).applyMatrix4(base);
        light.x = pos.x;
        light.y = pos.y;
        light.z = pos.z;
        light.intensity = fire.fuel > 0 ? look.light : 0;
        light.distance = state.kind === 'fireplace' ? 0.4 : 1.2;
        lights.push(light);
      }
      for (const id of states.keys()) if (!seen.has(id)) states.delete(id);
      for (const batch of batches) batch.finish();
      for (const cloud of Object.values(clouds)) {
        cloud.points.geometry.setDrawRange(0, cloud.count);
        cloud.positions.needsUpdate = true;
        cloud.colours.needsUpdate = true;
        cloud.points.visible = cloud.count > 0;
      }
    },
    lightSources: () => lights,
    readout() {
      let sparks = 0;
      let puffs = 0;
      for (const s of states.values()) {
        sparks += s.sparks.length;
        puffs += s.puffs.length;
      }
      const draws = batches.filter((b) => b.count > 0).length + Object.values(clouds).filter((c) => c.count > 0).length;
      return { fires: shown, flames: flameCount, sparks, smoke: puffs, draws };
    },
    dispose() {
      for (const batch of batches) batch.dispose();
      for (const cloud of Object.values(clouds)) {
        cloud.points.geometry.dispose();
        (cloud.points.material as PointsMaterial).dispose();
      }
      box.dispose();
      solidMaterial.dispose();
      emberMaterial.dispose();
      flameMaterial.dispose();
      smokeMaterial.dispose();
      states.clear();
      group.removeFromParent();
    },
  };
}

const FLAME_HEX = COLOURS.flames;

/** A block of a fire's model as plain numbers, in the fire's own frame (the wall behind at −z). */
export interface FireModelBlock {
  at: readonly [number, number, number];
  size: readonly [number, number, number];
  yaw: number;
}

/**
 * A fire's whole model at full flame as blocks, for a planned fire drawn in the ghost material: the stones
 * or the hearth and chimney, logs, the full wood stack, embers and the four flame boxes. No light, sparks
 * or smoke. Built from a fixed seed so every planned fire of a kind shares one shape; a fireplace under a
 * roof gets the tall chimney, as it will when built.
 */
export function fireModelBlocks(kind: FireKind, roofed = false): FireModelBlock[] {
  const parts = kind === 'fireplace' ? fireplaceParts(0, roofed) : campfireParts(0);
  const out: FireModelBlock[] = [];
  for (const b of [...parts.fixed, ...parts.logs, ...parts.stack, ...parts.embers]) out.push({ at: b.at, size: b.size, yaw: b.yaw });
  const base = kind === 'fireplace' ? HEARTH_FLAME.base : FLAME.base;
  const k = kind === 'fireplace' ? HEARTH_FLAME.scale : 1;
  for (let i = 0; i < 4; i++) {
    out.push({
      at: [0, base + FLAME.centres[i]! * k, kind === 'fireplace' ? 0.02 : 0],
      size: [FLAME.widths[i]! * k, FLAME.heights[i]! * k, FLAME.widths[i]! * k],
      yaw: FLAME.turns[i]!,
    });
  }
  return out;
}

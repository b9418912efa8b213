// The colonist's model, "/models/colonist.glb", made at build time: a low-poly skinned figure about 1.0 tall,
// feet at y = 0, facing +x with its right side toward +z, a flat-painted texture and the eight clips the
// colonist renderer plays. Everything here is fixed numbers, so every run writes the same bytes.
//
// The texture is painted only in the reference colours the renderer's look derivation classifies texels
// by, plus the eyes' dark: each triangle's UVs lie inside one colour block, 2 texels clear of its edge,
// and the face is one block with two small dark eyes that stay a small share of it (so the face still
// reads as skin). The figure's bones carry rest turns chosen so that the renderer's gestures read well:
// the upper arms' local x is the model's +z (a positive turn raises the arm forward), the forearms'
// local −z is the model's +z (a positive turn about −z bends the elbow forward), and the head's local x
// is the model's −z (a positive turn nods forward).

import { Document, NodeIO, type Node as GltfNode } from '@gltf-transform/core';
import { PNG } from 'pngjs';

// ---- Small rigid-transform maths (quaternions [x, y, z, w]) -----------------------------------------

export type Vec3 = [number, number, number];
export type Quat = [number, number, number, number];

export const IDENTITY: Quat = [0, 0, 0, 1];

export function axisAngle(axis: Vec3, angle: number): Quat {
  const s = Math.sin(angle / 2);
  const n = Math.hypot(axis[0], axis[1], axis[2]) || 1;
  return [(axis[0] / n) * s, (axis[1] / n) * s, (axis[2] / n) * s, Math.cos(angle / 2)];
}

export function qmul(a: Quat, b: Quat): Quat {
  return [
    a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
    a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
    a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
    a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2],
  ];
}

export function qinv(q: Quat): Quat {
  return [-q[0], -q[1], -q[2], q[3]];
}

export function qrot(q: Quat, v: Vec3): Vec3 {
  const p = qmul(qmul(q, [v[0], v[1], v[2], 0]), qinv(q));
  return [p[0], p[1], p[2]];
}

/** The quaternion of a rotation matrix given by where it sends the x, y and z axes. */
function quatFromAxes(x: Vec3, y: Vec3, z: Vec3): Quat {
  const [m00, m10, m20] = x;
  const [m01, m11, m21] = y;
  const [m02, m12, m22] = z;
  const trace = m00 + m11 + m22;
  if (trace > 0) {
    const s = 0.5 / Math.sqrt(trace + 1);
    return [(m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25 / s];
  }
  if (m00 > m11 && m00 > m22) {
    const s = 2 * Math.sqrt(1 + m00 - m11 - m22);
    return [0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s];
  }
  if (m11 > m22) {
    const s = 2 * Math.sqrt(1 + m11 - m00 - m22);
    return [(m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s];
  }
  const s = 2 * Math.sqrt(1 + m22 - m00 - m11);
  return [(m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s];
}

const add = (a: Vec3, b: Vec3): Vec3 => [a[0] + b[0], a[1] + b[1], a[2] + b[2]];
const sub = (a: Vec3, b: Vec3): Vec3 => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];

// ---- Skeleton ------------------------------------------------------------------------------------

export interface BoneSpec {
  name: string;
  parent: string | null;
  /** Bind position in model space. */
  at: Vec3;
  /** Bind orientation in model space. */
  turn: Quat;
}

const UPPERARM_TURN = axisAngle([0, 1, 0], -Math.PI / 2);
const FOREARM_TURN = axisAngle([0, 1, 0], Math.PI);
const HEAD_TURN = axisAngle([0, 1, 0], Math.PI / 2);

function sideBones(side: 'L' | 'R'): BoneSpec[] {
  const z = side === 'L' ? -1 : 1;
  const b = (name: string, parent: string, at: Vec3, turn: Quat = IDENTITY): BoneSpec => ({
    name: `${side}_${name}`,
    parent: parent === 'Spine02' || parent === 'Hips' ? parent : `${side}_${parent}`,
    at: [at[0], at[1], at[2] * z],
    turn,
  });
  return [
    b('Clavicle', 'Spine02', [0, 0.76, 0.06]),
    b('Upperarm', 'Clavicle', [0, 0.765, 0.19], UPPERARM_TURN),
    b('Forearm', 'Upperarm', [0, 0.6, 0.19], FOREARM_TURN),
    b('Hand', 'Forearm', [0.01, 0.455, 0.19]),
    b('Thigh', 'Hips', [0, 0.47, 0.075]),
    b('Calf', 'Thigh', [0, 0.275, 0.075]),
    b('Foot', 'Calf', [0, 0.075, 0.075]),
    b('ToeBase', 'Foot', [0.075, 0.025, 0.075]),
  ];
}

export const BONES: readonly BoneSpec[] = [
  { name: 'Hips', parent: null, at: [0, 0.5, 0], turn: IDENTITY },
  { name: 'Spine01', parent: 'Hips', at: [0, 0.58, 0], turn: IDENTITY },
  { name: 'Spine02', parent: 'Spine01', at: [0, 0.68, 0], turn: IDENTITY },
  { name: 'Neck', parent: 'Spine02', at: [0, 0.79, 0], turn: IDENTITY },
  { name: 'Head', parent: 'Neck', at: [0, 0.845, 0], turn: HEAD_TURN },
  ...sideBones('L'),
  ...sideBones('R'),
];

const boneIndex = new Map(BONES.map((bone, i) => [bone.name, i]));
function boneOf(name: string): BoneSpec {
  const i = boneIndex.get(name);
  if (i === undefined) throw new Error(`no bone ${name}`);
  return BONES[i]!;
}

// ---- Texture -------------------------------------------------------------------------------------

/** The reference colours, named by what they paint. */
export const PAINT = {
  cream1: [201, 200, 179],
  cream2: [187, 184, 159],
  cream3: [175, 168, 141],
  brown1: [103, 82, 51],
  brown2: [112, 92, 62],
  darkbrown: [83, 62, 33],
  peach: [210, 169, 122],
} as const satisfies Record<string, readonly [number, number, number]>;

export type PaintName = keyof typeof PAINT;

/** The painted eyes' colour (the renderer's eye blocks are #17120D too). */
export const EYE_PAINT = [23, 18, 13] as const;

export const TEXTURE_SIZE = 128;
const BLOCK = 16;
const CLEAR = 2;
const PAINT_ORDER = Object.keys(PAINT) as PaintName[];

/** A block's texel rectangle, edges inclusive. */
interface TexelRect {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

function paintBlock(name: PaintName): TexelRect {
  const i = PAINT_ORDER.indexOf(name);
  const x0 = (i % 4) * BLOCK;
  const y0 = Math.floor(i / 4) * BLOCK;
  return { x0, y0, x1: x0 + BLOCK - 1, y1: y0 + BLOCK - 1 };
}

/** The face: the right half of the texture's top, peach with the two eyes. */
const FACE_BLOCK: TexelRect = { x0: 64, y0: 0, x1: 127, y1: 63 };

// The head's front, where the face block is mapped (model space).
const FACE_X = 0.09;
const FACE_Z = 0.085;
const FACE_BOTTOM = 0.845;
const FACE_TOP = 1.0;
/** Eye centres at z = ±EYE_Z and height EYE_Y; each EYE_W wide and EYE_H high. */
const EYE_Z = 0.04;
const EYE_Y = 0.905;
const EYE_W = 0.018;
const EYE_H = 0.024;

const texU = (texel: number): number => texel / (TEXTURE_SIZE - 1);

/** The face's model point (z, y) as a texel inside the face block's clear area. */
function faceTexel(z: number, y: number): [number, number] {
  const inner = { x0: FACE_BLOCK.x0 + CLEAR, x1: FACE_BLOCK.x1 - CLEAR, y0: FACE_BLOCK.y0 + CLEAR, y1: FACE_BLOCK.y1 - CLEAR };
  // Seen from the front the figure's right (+z) is on the left of the picture.
  const tx = inner.x0 + ((FACE_Z - z) / (2 * FACE_Z)) * (inner.x1 - inner.x0);
  const ty = inner.y0 + ((FACE_TOP - y) / (FACE_TOP - FACE_BOTTOM)) * (inner.y1 - inner.y0);
  return [tx, ty];
}

export function paintTexture(): PNG {
  const size = TEXTURE_SIZE;
  const png = new PNG({ width: size, height: size, colorType: 6, inputColorType: 6, inputHasAlpha: true });
  const put = (x: number, y: number, rgb: readonly number[]): void => {
    const at = (y * size + x) * 4;
    png.data[at] = rgb[0]!;
    png.data[at + 1] = rgb[1]!;
    png.data[at + 2] = rgb[2]!;
    png.data[at + 3] = 255;
  };
  const fill = (rect: TexelRect, rgb: readonly number[]): void => {
    for (let y = rect.y0; y <= rect.y1; y++) for (let x = rect.x0; x <= rect.x1; x++) put(x, y, rgb);
  };
  fill({ x0: 0, y0: 0, x1: size - 1, y1: size - 1 }, PAINT.cream1);
  for (const name of PAINT_ORDER) fill(paintBlock(name), PAINT[name]);
  fill(FACE_BLOCK, PAINT.peach);
  for (const side of [-1, 1]) {
    const [ax, ay] = faceTexel(side * EYE_Z + EYE_W / 2, EYE_Y + EYE_H / 2);
    const [bx, by] = faceTexel(side * EYE_Z - EYE_W / 2, EYE_Y - EYE_H / 2);
    fill({ x0: Math.round(ax), y0: Math.round(ay), x1: Math.round(bx), y1: Math.round(by) }, EYE_PAINT);
  }
  return png;
}

// ---- Mesh ----------------------------------------------------------------------------------------

/** A six-sided block: the bottom rectangle and the (possibly narrower) top one, each min/max in x and z. */
interface Block {
  bone: string;
  x: [number, number];
  z: [number, number];
  y: [number, number];
  /** Top rectangle shrink in x and z (each side), for tapered parts. */
  taper?: [number, number];
  paint: PaintName;
  /** Paints by face where they differ: top, bottom, front (+x), back (−x), right (+z), left (−z). */
  faces?: Partial<Record<FaceName, PaintName | 'face'>>;
}

type FaceName = 'top' | 'bottom' | 'front' | 'back' | 'right' | 'left';

/** Both sides of the figure get the block, mirrored in z; names are given without the side. */
function mirrored(block: Omit<Block, 'bone'> & { bone: string }): Block[] {
  return (['L', 'R'] as const).map((side) => {
    const s = side === 'L' ? -1 : 1;
    const z: [number, number] = s > 0 ? block.z : [-block.z[1], -block.z[0]];
    return { ...block, bone: `${side}_${block.bone}`, z };
  });
}

export const BLOCKS: readonly Block[] = [
  // Shoes: the foot and the toe cap.
  ...mirrored({ bone: 'Foot', x: [-0.055, 0.065], y: [0, 0.075], z: [0.035, 0.115], paint: 'darkbrown' }),
  ...mirrored({ bone: 'ToeBase', x: [0.06, 0.118], y: [0, 0.052], z: [0.04, 0.11], paint: 'darkbrown' }),
  // Calf wraps, pants, and the tunic's skirt over the upper thighs.
  ...mirrored({ bone: 'Calf', x: [-0.045, 0.045], y: [0.07, 0.29], z: [0.037, 0.113], taper: [-0.004, -0.004], paint: 'cream1' }),
  ...mirrored({ bone: 'Thigh', x: [-0.05, 0.05], y: [0.27, 0.41], z: [0.032, 0.118], paint: 'brown1' }),
  ...mirrored({ bone: 'Thigh', x: [-0.064, 0.064], y: [0.39, 0.5], z: [0.012, 0.136], taper: [0.006, 0.004], paint: 'cream3' }),
  // Hips, belt, waist and chest.
  { bone: 'Hips', x: [-0.085, 0.085], y: [0.44, 0.53], z: [-0.138, 0.138], paint: 'cream1' },
  { bone: 'Hips', x: [-0.092, 0.092], y: [0.51, 0.55], z: [-0.142, 0.142], paint: 'darkbrown' },
  { bone: 'Spine01', x: [-0.085, 0.088], y: [0.545, 0.665], z: [-0.135, 0.135], paint: 'cream1' },
  { bone: 'Spine02', x: [-0.09, 0.094], y: [0.655, 0.8], z: [-0.142, 0.142], taper: [0.012, -0.012], paint: 'cream1' },
  // Neck, head, hair.
  { bone: 'Neck', x: [-0.042, 0.042], y: [0.79, 0.855], z: [-0.042, 0.042], paint: 'peach' },
  {
    bone: 'Head',
    x: [-FACE_X, FACE_X],
    y: [FACE_BOTTOM, FACE_TOP],
    z: [-FACE_Z, FACE_Z],
    paint: 'peach',
    faces: { front: 'face' },
  },
  {
    bone: 'Head',
    x: [-0.1, 0.1],
    y: [0.955, 1.02],
    z: [-0.096, 0.096],
    taper: [0.008, 0.008],
    paint: 'darkbrown',
    faces: { top: 'brown2', front: 'brown2' },
  },
  { bone: 'Head', x: [-0.1, -0.03], y: [0.86, 0.96], z: [-0.096, 0.096], paint: 'darkbrown', faces: { back: 'brown2' } },
  // Sleeves and hands.
  ...mirrored({ bone: 'Upperarm', x: [-0.042, 0.042], y: [0.585, 0.795], z: [0.152, 0.226], paint: 'cream2' }),
  ...mirrored({ bone: 'Forearm', x: [-0.036, 0.04], y: [0.45, 0.61], z: [0.156, 0.222], paint: 'cream2' }),
  ...mirrored({ bone: 'Hand', x: [-0.028, 0.05], y: [0.37, 0.46], z: [0.164, 0.214], taper: [0.004, 0], paint: 'peach' }),
];

export interface MeshArrays {
  positions: Float32Array;
  normals: Float32Array;
  uvs: Float32Array;
  joints: Uint8Array;
  weights: Float32Array;
  indices: Uint16Array;
}

function blockCorners(block: Block): Vec3[] {
  const [tx, tz] = block.taper ?? [0, 0];
  const corner = (i: number): Vec3 => {
    const top = (i & 4) !== 0;
    const x = (i & 1) !== 0 ? block.x[1] - (top ? tx : 0) : block.x[0] + (top ? tx : 0);
    const z = (i & 2) !== 0 ? block.z[1] - (top ? tz : 0) : block.z[0] + (top ? tz : 0);
    return [x, top ? block.y[1] : block.y[0], z];
  };
  return Array.from({ length: 8 }, (_, i) => corner(i));
}

// Each face as four corner indices (bits: 1 = +x, 2 = +z, 4 = top), counter-clockwise seen from outside.
const FACES: Record<FaceName, [number, number, number, number]> = {
  top: [4, 6, 7, 5],
  bottom: [0, 1, 3, 2],
  front: [1, 5, 7, 3],
  back: [0, 2, 6, 4],
  right: [2, 3, 7, 6],
  left: [0, 4, 5, 1],
};

export function buildMesh(blocks: readonly Block[] = BLOCKS): MeshArrays {
  const positions: number[] = [];
  const normals: number[] = [];
  const uvs: number[] = [];
  const joints: number[] = [];
  const weights: number[] = [];
  const indices: number[] = [];
  for (const block of blocks) {
    const corners = blockCorners(block);
    const joint = boneIndex.get(block.bone);
    if (joint === undefined) throw new Error(`block on unknown bone ${block.bone}`);
    for (const [name, quad] of Object.entries(FACES) as [FaceName, [number, number, number, number]][]) {
      const paint = block.faces?.[name] ?? block.paint;
      const p = quad.map((i) => corners[i]!);
      const e1 = sub(p[1]!, p[0]!);
      const e2 = sub(p[2]!, p[0]!);
      const n: Vec3 = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]];
      const len = Math.hypot(...n) || 1;
      const base = positions.length / 3;
      p.forEach((corner, k) => {
        positions.push(...corner);
        normals.push(n[0] / len, n[1] / len, n[2] / len);
        joints.push(joint, 0, 0, 0);
        weights.push(1, 0, 0, 0);
        if (paint === 'face') {
          const [tx, ty] = faceTexel(corner[2], corner[1]);
          uvs.push(texU(tx), texU(ty));
        } else {
          const rect = paintBlock(paint);
          // The quad's corners go to the block's clear rectangle's corners, in order round it.
          const cx = k === 0 || k === 3 ? rect.x0 + CLEAR : rect.x1 - CLEAR;
          const cy = k < 2 ? rect.y1 - CLEAR : rect.y0 + CLEAR;
          uvs.push(texU(cx), texU(cy));
        }
      });
      indices.push(base, base + 1, base + 2, base, base + 2, base + 3);
    }
  }
  return {
    positions: new Float32Array(positions),
    normals: new Float32Array(normals),
    uvs: new Float32Array(uvs),
    joints: new Uint8Array(joints),
    weights: new Float32Array(weights),
    indices: new Uint16Array(indices),
  };
}

// ---- Poses and clips -----------------------------------------------------------------------------

/** A pose: per bone a turn in model axes (as carried by the parent) and the hips' offset from bind. */
export interface Pose {
  turns: Map<string, Quat>;
  hips: Vec3;
}

/** Model-space bind transform of a bone. */
function bindOf(bone: BoneSpec): { q: Quat; t: Vec3 } {
  return { q: bone.turn, t: bone.at };
}

/** The local (parent-relative) rest rotation and translation of a bone. */
function restLocal(bone: BoneSpec): { q: Quat; t: Vec3 } {
  if (bone.parent === null) return { q: bone.turn, t: bone.at };
  const parent = boneOf(bone.parent);
  const inv = qinv(parent.turn);
  return { q: qmul(inv, bone.turn), t: qrot(inv, sub(bone.at, parent.at)) };
}

/**
 * A bone's local rotation under a model-axis turn D: the bone turns about its pivot by D expressed in
 * its parent's bind frame, so a turn keeps meaning the same thing however the parents are posed.
 */
export function localTurn(bone: BoneSpec, turn: Quat): Quat {
  const parentTurn = bone.parent === null ? IDENTITY : boneOf(bone.parent).turn;
  return qmul(qmul(qmul(qinv(parentTurn), turn), parentTurn), restLocal(bone).q);
}

/** Every bone's model-space transform in a pose. */
export function poseBones(pose: Pose): Map<string, { q: Quat; t: Vec3 }> {
  const out = new Map<string, { q: Quat; t: Vec3 }>();
  for (const bone of BONES) {
    const rest = restLocal(bone);
    const q = localTurn(bone, pose.turns.get(bone.name) ?? IDENTITY);
    const t = bone.parent === null ? add(rest.t, pose.hips) : rest.t;
    const parent = bone.parent === null ? { q: IDENTITY, t: [0, 0, 0] as Vec3 } : out.get(bone.parent)!;
    out.set(bone.name, { q: qmul(parent.q, q), t: add(parent.t, qrot(parent.q, t)) });
  }
  return out;
}

/** The mesh's vertices in a pose (every vertex follows one bone). */
export function posedPositions(mesh: MeshArrays, pose: Pose): Float32Array {
  const posed = poseBones(pose);
  const out = new Float32Array(mesh.positions.length);
  for (let v = 0; v < mesh.positions.length / 3; v++) {
    const bone = BONES[mesh.joints[v * 4]!]!;
    const bind = bindOf(bone);
    const now = posed.get(bone.name)!;
    const local = qrot(qinv(bind.q), sub([mesh.positions[v * 3]!, mesh.positions[v * 3 + 1]!, mesh.positions[v * 3 + 2]!], bind.t));
    const p = add(now.t, qrot(now.q, local));
    out.set(p, v * 3);
  }
  return out;
}

export function bounds(positions: Float32Array): { min: Vec3; max: Vec3 } {
  const min: Vec3 = [Infinity, Infinity, Infinity];
  const max: Vec3 = [-Infinity, -Infinity, -Infinity];
  for (let i = 0; i < positions.length; i += 3) {
    for (let k = 0; k < 3; k++) {
      min[k] = Math.min(min[k]!, positions[i + k]!);
      max[k] = Math.max(max[k]!, positions[i + k]!);
    }
  }
  return { min, max };
}

const Z: Vec3 = [0, 0, 1];
const X: Vec3 = [1, 0, 0];
const Y: Vec3 = [0, 1, 0];
/** Swings a hanging limb forward (toward +x) by a. */
const swing = (a: number): Quat => axisAngle(Z, a);
/** Bends an upright part forward by a. */
const bend = (a: number): Quat => axisAngle(Z, -a);
/** Moves a hanging limb of the given side outward by a. */
const spread = (side: 'L' | 'R', a: number): Quat => axisAngle(X, side === 'R' ? -a : a);
const twist = (a: number): Quat => axisAngle(Y, a);

function pose(turns: Record<string, Quat | Quat[]>, hips: Vec3 = [0, 0, 0]): Pose {
  const map = new Map<string, Quat>();
  for (const [name, turn] of Object.entries(turns)) {
    const list = Array.isArray(turn[0]) ? (turn as Quat[]) : [turn as Quat];
    map.set(name, list.reduce((acc, q) => qmul(q, acc), IDENTITY));
  }
  return { turns: map, hips };
}

/** Smooth periodic interpolation (Catmull-Rom) through keyed values at phases in [0, 1). */
function periodic(keys: ReadonlyArray<[number, number]>): (phase: number) => number {
  return (phase) => {
    const n = keys.length;
    let i = n - 1;
    for (let k = 0; k < n; k++) if (keys[k]![0] <= phase) i = k;
    const at = (k: number): [number, number] => {
      const key = keys[((k % n) + n) % n]!;
      const wraps = Math.floor(k / n);
      return [key[0] + wraps, key[1]];
    };
    const p0 = at(i - 1);
    const p1 = at(i);
    const p2 = at(i + 1);
    const p3 = at(i + 2);
    const t = (phase - p1[0]) / (p2[0] - p1[0]);
    // Tangents scaled to the uneven key spacing.
    const m1 = ((p2[1] - p0[1]) / (p2[0] - p0[0])) * (p2[0] - p1[0]);
    const m2 = ((p3[1] - p1[1]) / (p3[0] - p1[0])) * (p2[0] - p1[0]);
    const t2 = t * t;
    const t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p1[1] + (t3 - 2 * t2 + t) * m1 + (-2 * t3 + 3 * t2) * p2[1] + (t3 - t2) * m2;
  };
}

const TAU = Math.PI * 2;
const smooth = (x: number): number => {
  const t = Math.min(1, Math.max(0, x));
  return t * t * (3 - 2 * t);
};

/** A stride of both legs and arms; phase φ in radians, A the thigh swing. */
function gait(phi: number, legSwing: number, knee: number, armSwing: number, elbow: number): Record<string, Quat | Quat[]> {
  const turns: Record<string, Quat | Quat[]> = {};
  for (const side of ['L', 'R'] as const) {
    const s = side === 'L' ? phi : phi + Math.PI;
    const thigh = legSwing * Math.sin(s);
    const bendKnee = -knee * Math.pow(Math.max(0, Math.cos(s)), 1.4);
    turns[`${side}_Thigh`] = swing(thigh);
    turns[`${side}_Calf`] = swing(bendKnee);
    turns[`${side}_Foot`] = swing(-0.5 * (thigh + bendKnee));
    turns[`${side}_Upperarm`] = [spread(side, 0.06), swing(-armSwing * Math.sin(s))];
    turns[`${side}_Forearm`] = swing(elbow + 0.4 * elbow * -Math.sin(s));
  }
  return turns;
}

export interface ClipSpec {
  name: string;
  length: number;
  loop: boolean;
  /** Pose at a phase in [0, 1]. */
  at(phase: number): Pose;
  /** Extra phases that must be keyed exactly (a blow's moment). */
  marks?: number[];
}

export const WALK_LENGTH = 1.2;
export const WALK_SWING = 0.45;
export const CHOP_BLOW = 0.328;

const mesh = buildMesh();

/** The hips' offset that puts a pose's lowest point at `lowest` and (optionally) centres it in x and z. */
function grounded(p: Pose, lowest: number, centre: boolean): Pose {
  const box = bounds(posedPositions(mesh, p));
  const dx = centre ? -(box.min[0] + box.max[0]) / 2 : 0;
  const dz = centre ? -(box.min[2] + box.max[2]) / 2 : 0;
  return { turns: p.turns, hips: [p.hips[0] + dx, p.hips[1] + lowest - box.min[1], p.hips[2] + dz] };
}

/** Lying on the back along z, head toward −z: the body's up goes to −z and its front to +y. */
const LIE_ON_BACK = quatFromAxes([0, 1, 0], [0, 0, -1], [-1, 0, 0]);

export const SLEEP_LOWEST = 0.26;

const sleepEnd = grounded(
  pose({
    Hips: LIE_ON_BACK,
    Head: bend(-0.1),
    L_Upperarm: [spread('L', 0.12), swing(0.1)],
    R_Upperarm: [spread('R', 0.12), swing(0.1)],
    L_Forearm: swing(0.25),
    R_Forearm: swing(0.25),
    L_Thigh: spread('L', 0.05),
    R_Thigh: swing(0.08),
    R_Calf: swing(-0.16),
    L_Foot: swing(-0.5),
    R_Foot: swing(-0.45),
  }),
  SLEEP_LOWEST,
  true,
);

function mixPose(a: Pose, b: Pose, t: number): Pose {
  const turns = new Map<string, Quat>();
  for (const name of new Set([...a.turns.keys(), ...b.turns.keys()])) {
    turns.set(name, slerp(a.turns.get(name) ?? IDENTITY, b.turns.get(name) ?? IDENTITY, t));
  }
  return { turns, hips: [0, 1, 2].map((k) => a.hips[k]! + (b.hips[k]! - a.hips[k]!) * t) as Vec3 };
}

function slerp(a: Quat, b: Quat, t: number): Quat {
  let dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  const bb: Quat = dot < 0 ? [-b[0], -b[1], -b[2], -b[3]] : b;
  dot = Math.abs(dot);
  if (dot > 0.9995) {
    const q = a.map((v, k) => v + (bb[k]! - v) * t) as Quat;
    const n = Math.hypot(...q);
    return q.map((v) => v / n) as Quat;
  }
  const theta = Math.acos(dot);
  const s = Math.sin(theta);
  const wa = Math.sin((1 - t) * theta) / s;
  const wb = Math.sin(t * theta) / s;
  return a.map((v, k) => v * wa + bb[k]! * wb) as Quat;
}

const chopSwing = periodic([
  [0, 2.3],
  [0.18, 2.65],
  [CHOP_BLOW, 0.45],
  [0.45, 0.3],
  [0.72, 1.3],
]);
const chopLean = periodic([
  [0, -0.1],
  [0.18, -0.16],
  [CHOP_BLOW, 0.38],
  [0.45, 0.34],
  [0.72, 0.08],
]);

export const CLIPS: readonly ClipSpec[] = [
  {
    name: 'idle',
    length: 3,
    loop: true,
    at(phase) {
      const b = Math.sin(TAU * phase);
      return pose(
        {
          Spine02: bend(0.02 * b),
          Head: bend(-0.03 * Math.sin(TAU * phase + 1)),
          L_Upperarm: [spread('L', 0.07), swing(0.04 * b)],
          R_Upperarm: [spread('R', 0.07), swing(0.04 * b)],
          L_Forearm: swing(0.12),
          R_Forearm: swing(0.12),
        },
        [0, 0.004 * b, 0],
      );
    },
  },
  {
    name: 'afraid',
    length: 1,
    loop: true,
    at(phase) {
      const shake = Math.sin(TAU * 4 * phase);
      return pose(
        {
          Spine01: bend(0.12),
          Spine02: [bend(0.2), twist(0.05 * shake)],
          Head: [bend(-0.05), twist(0.06 * shake)],
          L_Upperarm: [spread('L', -0.15), swing(1.75)],
          R_Upperarm: [spread('R', -0.15), swing(1.75)],
          L_Forearm: swing(1.3 + 0.05 * shake),
          R_Forearm: swing(1.3 - 0.05 * shake),
          L_Thigh: [spread('L', 0.08), swing(0.55)],
          R_Thigh: [spread('R', 0.08), swing(0.55)],
          L_Calf: swing(-0.95),
          R_Calf: swing(-0.95),
          L_Foot: swing(0.4),
          R_Foot: swing(0.4),
        },
        [-0.03, -0.075, 0],
      );
    },
  },
  {
    name: 'sleep',
    length: 1,
    loop: false,
    at(phase) {
      return mixPose(pose({}), sleepEnd, smooth(phase));
    },
  },
  {
    name: 'death',
    length: 1.6,
    loop: false,
    at(phase) {
      // Buckles at the knees, then falls back; each key rests its lowest point on the ground.
      const buckle = Math.sin(Math.PI * Math.min(1, phase * 1.6)) * 0.5;
      const fall = Math.pow(smooth(phase * 1.15), 1.6);
      const p = pose({
        Hips: axisAngle(Z, (Math.PI / 2) * fall),
        Spine02: bend(0.15 * buckle),
        Head: bend(0.2 * buckle - 0.1 * fall),
        L_Upperarm: [spread('L', 0.3 * fall), swing(0.5 * buckle + 0.4 * fall)],
        R_Upperarm: [spread('R', 0.4 * fall), swing(0.3 * buckle + 0.6 * fall)],
        L_Forearm: swing(0.5 * fall),
        R_Forearm: swing(0.3 + 0.2 * fall),
        L_Thigh: swing(0.9 * buckle + 0.25 * fall),
        R_Thigh: swing(0.7 * buckle + 0.1 * fall),
        L_Calf: swing(-1.4 * buckle - 0.2 * fall),
        R_Calf: swing(-1.2 * buckle),
        L_Foot: swing(0.4 * buckle - 0.3 * fall),
        R_Foot: swing(0.4 * buckle - 0.3 * fall),
      }, [-0.42 * fall, 0, 0]);
      return grounded(p, 0, false);
    },
  },
  {
    name: 'chop',
    length: 1.4,
    loop: true,
    marks: [CHOP_BLOW],
    at(phase) {
      const a = chopSwing(phase);
      const lean = chopLean(phase);
      const raised = Math.max(0, Math.min(1, (a - 0.3) / 2.3));
      return pose(
        {
          Spine01: bend(lean * 0.4),
          Spine02: [bend(lean * 0.6), twist(-0.12 * raised)],
          Head: bend(-0.15 * raised + 0.1),
          L_Upperarm: [spread('L', -0.28), swing(a)],
          R_Upperarm: [spread('R', -0.22), swing(a)],
          L_Forearm: swing(0.25 + 0.35 * raised),
          R_Forearm: swing(0.2 + 0.3 * raised),
          L_Thigh: [spread('L', 0.07), swing(0.22)],
          R_Thigh: [spread('R', 0.07), swing(-0.18)],
          L_Calf: swing(-0.2 - 0.15 * Math.max(0, lean)),
          R_Calf: swing(-0.05),
          R_Foot: swing(0.12),
        },
        [-0.01, -0.02 - 0.03 * Math.max(0, lean), 0],
      );
    },
  },
  {
    name: 'run',
    length: 0.72,
    loop: true,
    at(phase) {
      const phi = TAU * phase;
      const turns = gait(phi, 0.72, 1.25, 0.75, 1.15);
      turns.Spine01 = bend(0.16);
      turns.Spine02 = [bend(0.06), twist(-0.16 * Math.sin(phi))];
      turns.Hips = twist(0.1 * Math.sin(phi));
      turns.Head = bend(-0.14);
      return pose(turns, [0, -0.03 + 0.03 * Math.abs(Math.cos(phi)), 0]);
    },
  },
  {
    name: 'dig',
    length: 1.3,
    loop: true,
    at(phase) {
      const s = Math.sin(TAU * phase);
      const c = Math.cos(TAU * phase);
      return pose(
        {
          Spine01: bend(0.2 + 0.08 * s),
          Spine02: [bend(0.25 + 0.12 * s), twist(0.08 * c)],
          Head: bend(0.1),
          L_Upperarm: [spread('L', -0.12), swing(0.75 + 0.4 * s)],
          R_Upperarm: [spread('R', -0.12), swing(0.55 + 0.45 * s)],
          L_Forearm: swing(0.35 - 0.2 * s),
          R_Forearm: swing(0.55 - 0.25 * s),
          L_Thigh: swing(-0.12),
          R_Thigh: swing(0.42),
          R_Calf: swing(-0.5),
          L_Calf: swing(-0.15),
          R_Foot: swing(0.1),
          L_Foot: swing(0.27),
        },
        [-0.015, -0.03 - 0.012 * s, 0],
      );
    },
  },
  {
    name: 'walk',
    length: WALK_LENGTH,
    loop: true,
    at(phase) {
      const phi = TAU * phase;
      const turns = gait(phi, WALK_SWING, 0.75, 0.38, 0.22);
      turns.Hips = twist(0.08 * Math.sin(phi));
      turns.Spine02 = [bend(0.04), twist(-0.1 * Math.sin(phi))];
      turns.Head = twist(0.04 * Math.sin(phi));
      return pose(turns, [0, -0.012 + 0.014 * Math.abs(Math.cos(phi)), 0]);
    },
  },
];

/** Samples per second of clip time; every clip gets at least 12 keys. */
const KEYS_PER_SECOND = 20;

function keyPhases(clip: ClipSpec): number[] {
  const n = Math.max(12, Math.round(clip.length * KEYS_PER_SECOND));
  const phases = new Set<number>();
  for (let i = 0; i <= n; i++) phases.add(i / n);
  for (const mark of clip.marks ?? []) phases.add(mark);
  return [...phases].sort((a, b) => a - b);
}

// ---- The file ------------------------------------------------------------------------------------

export async function buildColonistModel(): Promise<Uint8Array> {
  const doc = new Document();
  const buffer = doc.createBuffer();
  const scene = doc.createScene('Colonist');
  const root = doc.createNode('Colonist');
  scene.addChild(root);

  const nodes = new Map<string, GltfNode>();
  for (const bone of BONES) {
    const rest = restLocal(bone);
    const node = doc.createNode(bone.name).setTranslation(rest.t).setRotation(rest.q);
    nodes.set(bone.name, node);
    if (bone.parent === null) root.addChild(node);
    else nodes.get(bone.parent)!.addChild(node);
  }

  const ibm = new Float32Array(BONES.length * 16);
  BONES.forEach((bone, i) => {
    // Inverse of the bone's model-space transform, column-major.
    const inv = qinv(bone.turn);
    const t = qrot(inv, bone.at).map((v) => -v) as Vec3;
    const cols = [qrot(inv, [1, 0, 0]), qrot(inv, [0, 1, 0]), qrot(inv, [0, 0, 1])];
    ibm.set([...cols[0]!, 0, ...cols[1]!, 0, ...cols[2]!, 0, ...t, 1], i * 16);
  });
  const skin = doc.createSkin('Colonist')
    .setSkeleton(nodes.get('Hips')!)
    .setInverseBindMatrices(doc.createAccessor().setType('MAT4').setArray(ibm).setBuffer(buffer));
  for (const bone of BONES) skin.addJoint(nodes.get(bone.name)!);

  const png = paintTexture();
  const image = new Uint8Array(PNG.sync.write(png, { colorType: 6 }));
  const texture = doc.createTexture('Colonist').setImage(image).setMimeType('image/png');
  const material = doc.createMaterial('Colonist')
    .setBaseColorTexture(texture)
    .setRoughnessFactor(1)
    .setMetallicFactor(0);
  material.getBaseColorTextureInfo()!.setMagFilter(9728).setMinFilter(9728);

  const primitive = doc.createPrimitive()
    .setAttribute('POSITION', doc.createAccessor().setType('VEC3').setArray(mesh.positions).setBuffer(buffer))
    .setAttribute('NORMAL', doc.createAccessor().setType('VEC3').setArray(mesh.normals).setBuffer(buffer))
    .setAttribute('TEXCOORD_0', doc.createAccessor().setType('VEC2').setArray(mesh.uvs).setBuffer(buffer))
    .setAttribute('JOINTS_0', doc.createAccessor().setType('VEC4').setArray(mesh.joints).setBuffer(buffer))
    .setAttribute('WEIGHTS_0', doc.createAccessor().setType('VEC4').setArray(mesh.weights).setBuffer(buffer))
    .setIndices(doc.createAccessor().setType('SCALAR').setArray(mesh.indices).setBuffer(buffer))
    .setMaterial(material);
  const body = doc.createNode('Body').setMesh(doc.createMesh('Body').addPrimitive(primitive)).setSkin(skin);
  root.addChild(body);

  for (const clip of CLIPS) {
    const animation = doc.createAnimation(clip.name);
    const phases = keyPhases(clip);
    const times = new Float32Array(phases.map((p) => p * clip.length));
    const input = doc.createAccessor().setType('SCALAR').setArray(times).setBuffer(buffer);
    const poses = phases.map((p) => clip.at(p));
    for (const bone of BONES) {
      const values = new Float32Array(phases.length * 4);
      let moves = false;
      let prev: Quat | null = null;
      poses.forEach((p, k) => {
        let q = localTurn(bone, p.turns.get(bone.name) ?? IDENTITY);
        // Keep neighbouring keys on the same hemisphere so linear blending takes the short way.
        if (prev && q[0] * prev[0] + q[1] * prev[1] + q[2] * prev[2] + q[3] * prev[3] < 0) q = q.map((v) => -v) as Quat;
        prev = q;
        values.set(q, k * 4);
        if (p.turns.has(bone.name)) moves = true;
      });
      if (!moves && bone.name !== 'Hips') continue;
      const sampler = doc.createAnimationSampler()
        .setInput(input)
        .setOutput(doc.createAccessor().setType('VEC4').setArray(values).setBuffer(buffer))
        .setInterpolation('LINEAR');
      animation.addSampler(sampler).addChannel(
        doc.createAnimationChannel().setTargetNode(nodes.get(bone.name)!).setTargetPath('rotation').setSampler(sampler),
      );
    }
    const hips = boneOf('Hips');
    const offsets = new Float32Array(phases.length * 3);
    poses.forEach((p, k) => offsets.set(add(hips.at, p.hips), k * 3));
    const sampler = doc.createAnimationSampler()
      .setInput(input)
      .setOutput(doc.createAccessor().setType('VEC3').setArray(offsets).setBuffer(buffer))
      .setInterpolation('LINEAR');
    animation.addSampler(sampler).addChannel(
      doc.createAnimationChannel().setTargetNode(nodes.get('Hips')!).setTargetPath('translation').setSampler(sampler),
    );
  }

  return new NodeIO().writeBinary(doc);
}

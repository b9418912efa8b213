// Door and gate models as merged vertex-coloured geometry, drawn instanced (one draw for every door
// frame, one for every leaf, likewise for gates). A door's frame stands at the midpoint of its first and
// last cell along local x; the leaf hangs on its hinge at the local origin and swings about y.

import { createMeshBuilder, scaleRgb, type MeshBuilder, type Rgb } from './mesh-builder';
import { STRUCTURE_COLOURS, TILE, WALL_HEIGHT, linearRgb, shadeRgb } from './structure-tone';

export const DOOR_OPEN_ANGLE = 0.44 * Math.PI;
export const GATE_OPEN_ANGLE = 0.47 * Math.PI;
export const DOOR_GHOST_ANGLE = 0.32;
/** Share of the remaining angle closed each frame, and the snaps. */
export const SWING_EASE = 0.22;
export const DOOR_SNAP = 0.0001;
export const GATE_SNAP = 0.002;

export const DOOR_LEAF = { width: 0.5, height: 0.99, thickness: 0.1125 } as const;
/** The hinge sits at the inner edge of the first post: half the opening from the centre. */
export const DOOR_HINGE_X = -DOOR_LEAF.width / 2;

/** Eases an angle toward its target by 22 % of the gap, snapping within `snap`. */
export function easeSwing(angle: number, target: number, snap: number): number {
  const next = angle + (target - angle) * SWING_EASE;
  return Math.abs(target - next) <= snap ? target : next;
}

/** Door plank shades: lightness −0.055, 0, +0.055; plank i takes shade [2, 0, 1, 2][i mod 5]. */
export const DOOR_SHADE_OFFSETS = [-0.055, 0, 0.055] as const;
export const DOOR_PLANK_ORDER = [2, 0, 1, 2] as const;
export const GATE_SHADE_OFFSETS = [-0.1, 0, 0.1] as const;

/** Two posts one tile wide at the ends of a 4-tile line, and the lintel over the opening from 1.0 up. */
export function buildDoorFrame(colour: Rgb | null = null): MeshBuilder {
  const b = createMeshBuilder();
  const frame = colour ?? linearRgb(STRUCTURE_COLOURS.doorFrame);
  const half = 2 * TILE;
  const postDepth = 0.4 / 2;
  const lintelDepth = 0.44 / 2;
  b.box([-half, 0, -postDepth], [-half + TILE, WALL_HEIGHT, postDepth], frame);
  b.box([half - TILE, 0, -postDepth], [half, WALL_HEIGHT, postDepth], frame);
  b.box([-half + TILE, 1.0, -lintelDepth], [half - TILE, WALL_HEIGHT, lintelDepth], scaleRgb(frame, 1.05));
  return b;
}

/** The leaf from its hinge (x 0) to its free edge (x 0.5): dark core, four planks, iron straps, a handle. */
export function buildDoorLeaf(ghost: Rgb | null = null): MeshBuilder {
  const b = createMeshBuilder();
  const { width, height, thickness } = DOOR_LEAF;
  const core = ghost ?? linearRgb(STRUCTURE_COLOURS.doorCore);
  const iron = ghost ?? linearRgb(STRUCTURE_COLOURS.doorIron);
  const shades = DOOR_SHADE_OFFSETS.map((o) => ghost ?? shadeRgb(STRUCTURE_COLOURS.doorPlank, o));
  const t = thickness / 2;
  b.box([0.01, 0.005, -t * 0.6], [width - 0.01, height - 0.005, t * 0.6], core);
  const pitch = 0.125, gap = 0.0175;
  for (let i = 0; i < 4; i++) {
    const shade = shades[DOOR_PLANK_ORDER[i % 5]!]!;
    b.box([i * pitch + gap / 2, 0, -t], [(i + 1) * pitch - gap / 2, height, t], shade);
  }
  for (const at of [0.21, 0.79]) {
    const y = at * height;
    b.box([0.02, y - 0.02, -t - 0.008], [width * 0.86, y + 0.02, t + 0.008], iron);
    // Hinge knuckle at the hinge edge.
    b.box([-0.02, y - 0.03, -0.02], [0.02, y + 0.03, 0.02], iron);
  }
  // Handle plate and two ring pulls (a square ring of radius about 0.0475) at 55 % height near the free edge.
  const hy = 0.55 * height, hx = width - 0.08;
  b.box([hx - 0.025, hy - 0.06, -t - 0.01], [hx + 0.025, hy + 0.06, t + 0.01], iron);
  for (const side of [-1, 1]) {
    const z = side * (t + 0.018);
    const r = 0.0475;
    b.box([hx - 0.006, hy - r * 2, z - 0.006], [hx + 0.006, hy, z + 0.006], iron);
    b.box([hx - r / 2, hy - r * 2 - 0.006, z - 0.006], [hx + r / 2, hy - r * 2 + 0.006, z + 0.006], iron);
  }
  return b;
}

export const GATE_POST = { size: 0.2375, height: 1.4, offset: 0.63 } as const;
export const GATE_LEAF_WIDTH = 0.465;

/** The two gate posts at ±0.63 from the centre. */
export function buildGatePosts(ghost: Rgb | null = null): MeshBuilder {
  const b = createMeshBuilder();
  const post = ghost ?? linearRgb(STRUCTURE_COLOURS.gatePost);
  const s = GATE_POST.size / 2;
  for (const side of [-1, 1]) {
    const cx = side * GATE_POST.offset;
    b.box([cx - s, 0, -s], [cx + s, GATE_POST.height, s], post);
  }
  return b;
}

/** One gate leaf from its hinge (x 0) across 0.465: five planks, two rails, a diagonal brace. */
export function buildGateLeaf(ghost: Rgb | null = null, seed = 0): MeshBuilder {
  const b = createMeshBuilder();
  const rail = ghost ?? linearRgb(STRUCTURE_COLOURS.gateRail);
  const shades = GATE_SHADE_OFFSETS.map((o) => ghost ?? shadeRgb(STRUCTURE_COLOURS.palisade, o));
  const w = GATE_LEAF_WIDTH / 5;
  let tallest = 0;
  for (let i = 0; i < 5; i++) {
    const h = 0.8 + 0.2 * Math.abs(Math.sin((i + 1) * 12.9898 + seed * 0.013) * 43758.5453 % 1);
    tallest = Math.max(tallest, h);
    b.box([i * w + 0.004, 0.06, -0.0425], [(i + 1) * w - 0.004, 0.06 + h, 0.0425], shades[(i * 2) % 3]!);
  }
  for (const at of [0.26, 0.72]) {
    const y = 0.06 + at * tallest;
    b.box([0, y - 0.03, 0.0425], [GATE_LEAF_WIDTH, y + 0.03, 0.0825], rail);
  }
  // The brace: a slanted bar from the low rail at the hinge to the high rail at the free edge.
  const y0 = 0.06 + 0.26 * tallest, y1 = 0.06 + 0.72 * tallest;
  const z0 = 0.0425, z1 = 0.0825, d = 0.025;
  b.quad([0, y0 - d, z1], [GATE_LEAF_WIDTH, y1 - d, z1], [GATE_LEAF_WIDTH, y1 + d, z1], [0, y0 + d, z1], rail, [0, 0, 1]);
  b.quad([0, y0 + d, z0], [GATE_LEAF_WIDTH, y1 + d, z0], [GATE_LEAF_WIDTH, y1 + d, z1], [0, y0 + d, z1], rail, [0, 1, 0]);
  return b;
}

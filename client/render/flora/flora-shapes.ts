// The shapes of wild plants and stones, built once: merged low-poly blobs turned into unindexed triangles
// with recomputed normals, which gives the faceted look. Each shape stands on its own origin (the tile
// centre at ground top) in its own units; placement scales and turns it per tile.

import {
  BufferAttribute,
  BufferGeometry,
  Color,
  ConeGeometry,
  CylinderGeometry,
  DodecahedronGeometry,
  Euler,
  IcosahedronGeometry,
  Matrix4,
  OctahedronGeometry,
  Quaternion,
  SphereGeometry,
  Vector3,
} from 'three';
import { mergeGeometries } from 'three/examples/jsm/utils/BufferGeometryUtils.js';
import { GOLDEN_ANGLE, shapeHash, SIZES, treeDimensions, type TreeSize, type TreeSpecies } from './flora-rules';

const UP = new Vector3(0, 1, 0);

/** A plain position-only, unindexed copy of a geometry moved by a matrix. */
function placed(source: BufferGeometry, matrix: Matrix4): BufferGeometry {
  const geometry = source.index ? source.toNonIndexed() : source.clone();
  for (const name of Object.keys(geometry.attributes)) if (name !== 'position') geometry.deleteAttribute(name);
  geometry.applyMatrix4(matrix);
  return geometry;
}

function blobMatrix(
  position: readonly [number, number, number],
  scale: readonly [number, number, number],
  rotation: readonly [number, number, number],
): Matrix4 {
  return new Matrix4().compose(
    new Vector3(...position),
    new Quaternion().setFromEuler(new Euler(...rotation)),
    new Vector3(...scale),
  );
}

/** Merges the parts and makes them faceted: unindexed, normals per face. */
export function faceted(parts: BufferGeometry[]): BufferGeometry {
  const merged = parts.length === 1 ? (parts[0] as BufferGeometry) : mergeGeometries(parts, false);
  if (!merged) throw new Error('flora shape parts could not be merged');
  const geometry = merged.index ? merged.toNonIndexed() : merged;
  geometry.computeVertexNormals();
  geometry.computeBoundingSphere();
  for (const part of parts) if (part !== geometry) part.dispose();
  return geometry;
}

/** A cylinder of `sides` sides stretched between two points. */
function strut(from: Vector3, to: Vector3, radius: number, sides = 4, topRadius = radius): BufferGeometry {
  const axis = new Vector3().subVectors(to, from);
  const length = Math.max(axis.length(), 1e-6);
  const cylinder = new CylinderGeometry(topRadius, radius, length, sides, 1);
  const matrix = new Matrix4().compose(
    new Vector3().addVectors(from, to).multiplyScalar(0.5),
    new Quaternion().setFromUnitVectors(UP, axis.normalize()),
    new Vector3(1, 1, 1),
  );
  const out = placed(cylinder, matrix);
  cylinder.dispose();
  return out;
}

function sizeIndex(size: TreeSize): number {
  return SIZES.indexOf(size);
}

export interface TreeShape {
  trunk: BufferGeometry;
  foliage: BufferGeometry;
  foliageColour: Color;
  /** Autumn colour, or null for species that keep their colour. */
  autumnColour: Color | null;
  /** Crown centre in the shape's frame, where leaves fall from. */
  crown: Vector3;
  crownRadius: number;
}

const FOLIAGE_HEX: Readonly<Record<TreeSpecies, number>> = { maple: 0x5f8038, pine: 0x3a6338, poplar: 0x8fa848 };
const AUTUMN_HEX: Readonly<Record<TreeSpecies, number | null>> = { maple: 0xc4632a, pine: null, poplar: 0xd8a531 };

function jitteredColour(hex: number, dh: number, ds: number, dl: number): Color {
  const colour = new Color(hex);
  const hsl = { h: 0, s: 0, l: 0 };
  colour.getHSL(hsl);
  const h = (((hsl.h + dh) % 1) + 1) % 1;
  const clamp01 = (v: number): number => Math.min(1, Math.max(0, v));
  return colour.setHSL(h, clamp01(hsl.s + ds), clamp01(hsl.l + dl));
}

export function buildTreeShape(species: TreeSpecies, size: TreeSize, variant = 0): TreeShape {
  const r = (salt: number): number => shapeHash(species, size, variant, salt);
  const d = treeDimensions(species, size);
  const H = d.height;
  const w = d.trunkWidth;
  const si = sizeIndex(size);
  const t = d.visualTrunkHeight;
  const k = species === 'poplar' ? 0.018 : species === 'pine' ? 0.02 : 0.045;
  const L = (r(17) - 0.5) * 2 * H * k * (0.85 + 0.12 * si);
  const [m, n] = species === 'maple' ? [0.55, 0.04] : [0.25, 0.018];
  const C = L * m + (r(19) - 0.5) * H * n;
  const R = d.crownRadius;

  // Trunk: a tapered cylinder sheared so that its top sits L along x.
  const trunkParts: BufferGeometry[] = [];
  const bottomRadius = w * (0.45 + 0.07 * r(31));
  const topRadius = w * (0.22 + 0.06 * r(37));
  const main = new CylinderGeometry(topRadius, bottomRadius, t, size === 'sapling' ? 4 : 5, 1);
  main.translate(0, t / 2, 0);
  const mainPart = placed(main, new Matrix4());
  main.dispose();
  const pos = mainPart.getAttribute('position') as BufferAttribute;
  for (let i = 0; i < pos.count; i++) pos.setX(i, pos.getX(i) + (L * pos.getY(i)) / t);
  trunkParts.push(mainPart);

  if (species !== 'maple') {
    const flares = size === 'sapling' ? 1 : 2;
    for (let j = 0; j < flares; j++) {
      const E = 50 + 7 * j;
      const angle = j * GOLDEN_ANGLE + 0.75 * r(E);
      const reach = w * (0.38 + 0.12 * si + 0.18 * r(E + 1));
      const from = new Vector3(Math.cos(angle) * 0.12 * w, 0.08, Math.sin(angle) * 0.12 * w);
      const to = new Vector3(Math.cos(angle) * reach, 0.015, Math.sin(angle) * reach);
      trunkParts.push(strut(from, to, w * (0.065 + 0.025 * r(E + 2))));
    }
  }
  if (species === 'pine') {
    const stubs = size === 'sapling' ? 1 : 2;
    for (let j = 0; j < stubs; j++) {
      const E = 90 + 11 * j;
      const angle = j * GOLDEN_ANGLE + 0.9 * r(E);
      const y = t * (0.55 + 0.32 * r(E + 1));
      const lean = (L * y) / t;
      const from = new Vector3(lean + Math.cos(angle) * 0.3 * topRadius, y, Math.sin(angle) * 0.3 * topRadius);
      const reach = w * (0.34 + 0.08 * si + 0.2 * r(E + 2));
      const to = new Vector3(lean + Math.cos(angle) * reach, y + H * (0.025 + 0.035 * r(E + 4)), Math.sin(angle) * reach);
      trunkParts.push(strut(from, to, w * (0.045 + 0.02 * r(E + 3))));
    }
  }
  if (species !== 'pine') trunkParts.push(...branchSkeleton(species, size, variant, { L, C, t, H, w, topRadius, d }));

  // Foliage blobs.
  const blobs: BufferGeometry[] = [];
  if (species === 'maple') {
    const base = new OctahedronGeometry(1, 0);
    blobs.push(placed(base, blobMatrix([C, d.crownCentre, 0], [0.74 * R, 0.2 * H, 0.66 * R], [0.08, Math.PI * r(121), -0.05])));
    const lower = size === 'sapling' ? 6 : 8 + si;
    for (let j = 0; j < lower; j++) {
      const s = 140 + 13 * j;
      const angle = j * GOLDEN_ANGLE + 0.7 * r(s);
      const dist = R * (0.35 + 0.24 * r(s + 1));
      blobs.push(placed(base, blobMatrix(
        [C + Math.cos(angle) * dist, d.crownBase + H * (0.14 + 0.22 * r(s + 2)), Math.sin(angle) * dist],
        [R * (0.36 + 0.16 * r(s + 3)), H * (0.12 + 0.05 * r(s + 4)), R * (0.34 + 0.16 * r(s + 5))],
        [(r(s + 6) - 0.5) * 0.32, angle, (r(s + 7) - 0.5) * 0.26],
      )));
    }
    const upper = size === 'sapling' ? 3 : 5 + Math.min(si, 1);
    for (let j = 0; j < upper; j++) {
      const s = 250 + 13 * j;
      const angle = j * GOLDEN_ANGLE + 0.8 * r(s);
      const dist = R * (0.16 + 0.24 * r(s + 1));
      blobs.push(placed(base, blobMatrix(
        [C + Math.cos(angle) * dist, d.crownCentre + H * (0.12 + 0.18 * r(s + 2)), Math.sin(angle) * dist],
        [R * (0.28 + 0.12 * r(s + 3)), H * (0.11 + 0.05 * r(s + 4)), R * (0.26 + 0.12 * r(s + 5))],
        [(r(s + 6) - 0.5) * 0.24, angle, (r(s + 7) - 0.5) * 0.24],
      )));
    }
    base.dispose();
  } else if (species === 'poplar') {
    const base = new IcosahedronGeometry(1, 0);
    const count = 6 + 2 * si;
    for (let j = 0; j < count; j++) {
      const f = j / (count - 1);
      const s = 320 + 17 * j;
      const shrink = 1 - 0.42 * f;
      const angle = 1.45 * j + 0.7 * r(s);
      const dist = R * (0.2 + 0.3 * r(s + 1)) * shrink;
      blobs.push(placed(base, blobMatrix(
        [C + Math.cos(angle) * dist, d.crownBase + (d.crownTop - d.crownBase) * f, Math.sin(angle) * dist],
        [R * (0.36 + 0.14 * r(s + 2)) * shrink, H * (0.11 + 0.04 * r(s + 3)), R * (0.32 + 0.14 * r(s + 4)) * shrink],
        [(r(s + 5) - 0.5) * 0.24, angle, (r(s + 6) - 0.5) * 0.2],
      )));
    }
    blobs.push(placed(base, blobMatrix([C, d.crownTop + 0.03 * H, 0], [0.28 * R, 0.11 * H, 0.26 * R], [-0.06, Math.PI * r(399), 0.08])));
    base.dispose();
  } else {
    // A six-sided frustum of height 1 standing on its base: the pine's tier.
    const base = new CylinderGeometry(0.18, 1, 1, 6, 1);
    const tiers = 4 + si;
    for (let j = 0; j < tiers; j++) {
      const f = j / (tiers - 1);
      const s = 450 + 41 * j;
      const q = R * (1.18 - 0.92 * f);
      const y = d.crownBase + (d.crownTop - d.crownBase) * 0.82 * f + H * (r(s + 2) - 0.5) * 0.035;
      const scale: [number, number, number] = [q * (0.92 + 0.2 * r(s + 3)), H * (0.075 + 0.025 * r(s + 4)), q * (0.74 + 0.18 * r(s + 5))];
      const jx = (r(s + 9) - 0.5) * 0.08 * q;
      const jz = (r(s + 10) - 0.5) * 0.08 * q;
      blobs.push(placed(base, blobMatrix([C + jx, y, jz], scale, [(r(s + 6) - 0.5) * 0.12, 1.08 * j + 1.35 * r(s), (r(s + 8) - 0.5) * 0.12])));
      if (si > 0 && j < tiers - 1) {
        const angle = 1.83 * j + 1.2 * r(s + 17);
        blobs.push(placed(base, blobMatrix(
          [C + jx + Math.cos(angle) * 0.18 * q, y, jz + Math.sin(angle) * 0.18 * q],
          [scale[0] * 0.42, scale[1] * 0.78, scale[2] * 0.34],
          [-0.08, angle, 0.06],
        )));
      }
    }
    blobs.push(placed(base, blobMatrix([C, d.crownTop + 0.04 * H, 0], [0.18 * R, 0.11 * H, 0.16 * R], [0.04, Math.PI * r(599), -0.04])));
    base.dispose();
  }

  const autumnHex = AUTUMN_HEX[species];
  return {
    trunk: faceted(trunkParts),
    foliage: faceted(blobs),
    foliageColour: jitteredColour(FOLIAGE_HEX[species], (r(211) - 0.5) * 0.025, (r(223) - 0.5) * 0.08, (r(227) - 0.5) * 0.09),
    autumnColour: autumnHex === null ? null : jitteredColour(autumnHex, (r(233) - 0.5) * 0.03, (r(239) - 0.5) * 0.1, (r(241) - 0.5) * 0.1),
    crown: new Vector3(C, d.crownCentre, 0),
    crownRadius: R,
  };
}

interface SkeletonFrame {
  L: number;
  C: number;
  t: number;
  H: number;
  w: number;
  topRadius: number;
  d: ReturnType<typeof treeDimensions>;
}

/** The branches inside a maple's or poplar's crown: a leader and tiers of forking branches. */
function branchSkeleton(species: TreeSpecies, size: TreeSize, variant: number, f: SkeletonFrame): BufferGeometry[] {
  const r = (salt: number): number => shapeHash(species, size, variant, salt);
  let counter = 2000;
  const next = (): number => r(counter++);
  const poplar = species === 'poplar';
  const si = sizeIndex(size);
  const R = f.d.crownRadius;
  const a = R * (poplar ? 0.62 : 0.6);
  const b = 0.44 * (f.d.crownTop - f.d.crownBase);
  const centre = new Vector3(f.C, f.d.crownCentre, 0);
  const clamp = (p: Vector3): Vector3 => {
    const dx = (p.x - centre.x) / a;
    const dy = (p.y - centre.y) / b;
    const dz = (p.z - centre.z) / a;
    const e = Math.sqrt(dx * dx + dy * dy + dz * dz);
    if (e > 1) p.sub(centre).multiplyScalar(1 / e).add(centre);
    return p;
  };
  const leanAt = (y: number): number => (f.L * y) / f.t;
  const mR = f.topRadius;
  const parts: BufferGeometry[] = [];

  // Leader.
  const pieces = 3 + si;
  const T = Math.max(f.d.crownCentre + 0.97 * b, f.t + 0.15 * b);
  let prev = new Vector3(f.L, f.t, 0);
  for (let j = 1; j <= pieces; j++) {
    const q = j / pieces;
    const y = f.t + (T - f.t) * q;
    const wobble = 0.09 * a * (1 - q);
    const end = clamp(new Vector3(
      leanAt(y) + wobble * Math.cos(2.4 * j + 6 * r(910 + j)),
      y,
      wobble * Math.sin(2.4 * j + 6 * r(930 + j)),
    ));
    parts.push(strut(prev, end, Math.max(mR * Math.pow(1 - q, 1.4), 0.06 * mR)));
    prev = end;
  }

  // Tiers of branches, each forking into up to two children.
  const tiers = poplar ? 12 + 2 * si : 4 + si;
  const startY = poplar ? f.d.crownBase + 0.08 * (f.d.crownTop - f.d.crownBase) : 0.86 * f.t;
  const kCount = poplar ? 2.8 : 1.9;
  const spread = poplar ? 0.78 : 1;
  const u = poplar ? 0.55 : 1;
  const addBranch = (start: Vector3, dir: Vector3, length: number, thickness: number, forks: boolean): void => {
    const end = clamp(start.clone().addScaledVector(dir.clone().normalize(), length));
    const clampedLength = end.distanceTo(start);
    if (clampedLength < 0.06 * a) return;
    parts.push(strut(start, end, thickness));
    if (!forks) return;
    const children = Math.floor(next() * 2.2);
    for (let c = 0; c < children; c++) {
      const e1 = next();
      const e2 = next();
      const e3 = next();
      const e4 = next();
      const e5 = next();
      const childDir = dir.clone().normalize().add(new Vector3(
        (e1 - 0.5) * u,
        (e2 - 0.35) * u * 0.7 + (poplar ? 0.4 : 0.12),
        (e3 - 0.5) * u,
      ));
      addBranch(end, childDir, length * (0.5 + 0.3 * e4), thickness * (0.52 + 0.14 * e5), false);
    }
  };
  for (let i = 0; i < tiers; i++) {
    const q = tiers > 1 ? i / (tiers - 1) : 0;
    const y = startY + (T - startY) * q;
    const count = Math.max(1, Math.round(kCount * (1 - 0.4 * q) * (0.6 + 0.9 * r(1500 + i))));
    for (let l = 0; l < count; l++) {
      const c = 1000 + 40 * i + 8 * l;
      const phi = 1.9 * i + l * GOLDEN_ANGLE + 2 * (r(c) - 0.5);
      const rise = poplar ? 1 + 1.1 * r(c + 1) : 0.45 + r(c + 1);
      const dir = new Vector3(Math.cos(phi) * spread, rise, Math.sin(phi) * spread);
      const length = a * (poplar ? 1 : 1.05) * (0.7 + 0.7 * r(c + 2));
      const thickness = Math.min(mR / 2, f.w * (poplar ? 0.06 : 0.085)) * (0.7 + 0.6 * r(c + 3));
      addBranch(new Vector3(leanAt(y), y, 0), dir, length, thickness, true);
    }
  }
  return parts;
}

/** A berry bush body of variant v (0 to 3). */
export function buildBushShape(v: number): BufferGeometry {
  const q = (s: number): number => {
    const x = Math.sin((v + 1) * 43.133 + s * 91.917) * 43758.5453;
    return x - Math.floor(x);
  };
  const base = new DodecahedronGeometry(1, 0);
  const parts: BufferGeometry[] = [];
  parts.push(placed(base, blobMatrix([0, 0.23 + 0.04 * q(2), 0], [0.24, 0.17, 0.22], [0.1, Math.PI * q(3), -0.06])));
  const rings: readonly { count: number; inner: boolean }[] = [{ count: 7, inner: true }, { count: 6, inner: false }];
  let j = 0;
  for (const ring of rings) {
    for (let i = 0; i < ring.count; i++, j++) {
      const l = 31 * v + 11 * j;
      const yaw = i * GOLDEN_ANGLE + 0.75 * q(l + 1) + (Math.PI / ring.count) * (ring.inner ? 0.9 : 0.65);
      const radius = ring.inner ? 0.15 + 0.08 * q(l + 2) : 0.08 + 0.08 * q(l + 2);
      const height = ring.inner ? 0.16 + 0.09 * q(l + 3) : 0.32 + 0.12 * q(l + 3);
      const scale: [number, number, number] = ring.inner
        ? [0.14 + 0.05 * q(l + 4), 0.11 + 0.04 * q(l + 5), 0.13 + 0.05 * q(l + 6)]
        : [0.12 + 0.05 * q(l + 4), 0.1 + 0.04 * q(l + 5), 0.12 + 0.05 * q(l + 6)];
      parts.push(placed(base, blobMatrix(
        [Math.cos(yaw) * radius, height, Math.sin(yaw) * radius],
        scale,
        [(q(l + 7) - 0.5) * 0.35, yaw, (q(l + 8) - 0.5) * 0.3],
      )));
    }
  }
  parts.push(placed(base, blobMatrix([(q(101) - 0.5) * 0.08, 0.48, (q(102) - 0.5) * 0.08], [0.12, 0.09, 0.12], [-0.08, Math.PI * q(103), 0.1])));
  base.dispose();
  return faceted(parts);
}

export function buildBerryShape(): BufferGeometry {
  const base = new IcosahedronGeometry(1, 0);
  const out = faceted([placed(base, new Matrix4())]);
  base.dispose();
  return out;
}

/** A log of length 1 lying along x, centred on the origin. */
export function buildLogShape(): BufferGeometry {
  const cylinder = new CylinderGeometry(0.44, 0.5, 1, 5, 1);
  const out = faceted([placed(cylinder, new Matrix4().makeRotationZ(-Math.PI / 2))]);
  cylinder.dispose();
  return out;
}

export interface TuftOptions {
  blades?: number;
  spread?: number;
  heightScale?: number;
  lean?: number;
  bend?: number;
}

/** A tuft of blades with a grey ramp in its vertex colours, dark at the root and full at the tip. */
export function buildGrassTuft(options: TuftOptions = {}): BufferGeometry {
  const N = options.blades ?? 28;
  const S = options.spread ?? 0.42;
  const k = options.heightScale ?? 1;
  const lambda = options.lean ?? 0.14;
  const beta = options.bend ?? 0.5;
  const positions: number[] = [];
  const colours: number[] = [];
  for (let m = 0; m < N; m++) {
    const radius = S * Math.sqrt((m + 0.5) / N);
    const angle = m * GOLDEN_ANGLE;
    const heading = m * GOLDEN_ANGLE + 0.7 * (((m * 11) % 7) / 6 - 0.5);
    const lean = lambda * (0.5 + ((m * 7) % 5) / 4);
    const h = (0.6 + 0.4 * (((m * 3) % 4) / 3)) * k;
    const hx = Math.cos(heading);
    const hz = Math.sin(heading);
    // Across the heading, for the blade's width.
    const ax = -hz;
    const az = hx;
    let px = Math.cos(angle) * radius;
    let py = 0;
    let pz = Math.sin(angle) * radius;
    const segment = h / 3;
    const ring: [number, number, number, number][] = [];
    for (let j = 0; j <= 3; j++) {
      const half = 0.03 * (1 - j / 3);
      ring.push([px, py, pz, half]);
      if (j === 3) break;
      const tilt = lean + beta * Math.pow((j + 0.5) / 3, 1.3);
      px += hx * Math.sin(tilt) * segment;
      pz += hz * Math.sin(tilt) * segment;
      py += Math.cos(tilt) * segment;
    }
    for (let j = 0; j < 3; j++) {
      const [x0, y0, z0, w0] = ring[j] as [number, number, number, number];
      const [x1, y1, z1, w1] = ring[j + 1] as [number, number, number, number];
      const g0 = 0.5 + 0.5 * (j / 3);
      const g1 = 0.5 + 0.5 * ((j + 1) / 3);
      const a = [x0 - ax * w0, y0, z0 - az * w0];
      const b = [x0 + ax * w0, y0, z0 + az * w0];
      if (j === 2) {
        positions.push(...a, ...b, x1, y1, z1);
        colours.push(g0, g0, g0, g0, g0, g0, g1, g1, g1);
        continue;
      }
      const c = [x1 + ax * w1, y1, z1 + az * w1];
      const d = [x1 - ax * w1, y1, z1 - az * w1];
      positions.push(...a, ...b, ...c, ...a, ...c, ...d);
      colours.push(g0, g0, g0, g0, g0, g0, g1, g1, g1, g0, g0, g0, g1, g1, g1, g1, g1, g1);
    }
  }
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new BufferAttribute(new Float32Array(positions), 3));
  geometry.setAttribute('color', new BufferAttribute(new Float32Array(colours), 3));
  geometry.computeVertexNormals();
  geometry.computeBoundingSphere();
  return geometry;
}

const MUSHROOMS: readonly [number, number, number][] = [[0, 0, 1], [0.14, 0.07, 0.72], [-0.1, 0.13, 0.56]];

/** Three mushrooms: their stems, and their caps as a separate shape (coloured by variety). */
export function buildMushroomShapes(): { stem: BufferGeometry; cap: BufferGeometry } {
  const stem = new CylinderGeometry(0.035, 0.05, 0.3, 5, 1);
  const cap = new SphereGeometry(0.14, 7, 4, 0, Math.PI * 2, 0, Math.PI / 2);
  const stems: BufferGeometry[] = [];
  const caps: BufferGeometry[] = [];
  for (const [x, z, s] of MUSHROOMS) {
    stems.push(placed(stem, new Matrix4().makeTranslation(x, 0.15 * s, z).multiply(new Matrix4().makeScale(s, s, s))));
    caps.push(placed(cap, new Matrix4().makeTranslation(x, 0.3 * s, z).multiply(new Matrix4().makeScale(s, 0.7 * s, s))));
  }
  stem.dispose();
  cap.dispose();
  return { stem: faceted(stems), cap: faceted(caps) };
}

const FLOWERS: readonly [number, number, number, number, number, number, number][] = [
  [0, 0, 0.5, 1, 5.6, 0.1, 0.42],
  [0.1, 0.06, 0.4, 0.85, 0.7, 0.16, 0.34],
  [-0.08, 0.1, 0.45, 0.9, 2.6, 0.13, 0.5],
];

/** Three flowers: bent stems, and their blooms as a separate shape (coloured by variety). */
export function buildFlowerShapes(): { stem: BufferGeometry; bloom: BufferGeometry } {
  const stems: BufferGeometry[] = [];
  const blooms: BufferGeometry[] = [];
  const bloom = new SphereGeometry(0.08, 6, 3);
  for (const [x, z, height, size, azimuth, lean, bend] of FLOWERS) {
    let p = new Vector3(x, 0, z);
    let dir = new Vector3(0, 1, 0);
    for (let j = 0; j < 3; j++) {
      const tilt = lean + bend * Math.pow((j + 0.5) / 3, 1.3);
      dir = new Vector3(Math.cos(azimuth) * Math.sin(tilt), Math.cos(tilt), Math.sin(azimuth) * Math.sin(tilt));
      const end = p.clone().addScaledVector(dir, height / 3);
      const radius = 0.022 - 0.006 * ((j + 0.5) / 3);
      stems.push(strut(p, end, radius, 4));
      p = end;
    }
    const matrix = new Matrix4().compose(p, new Quaternion().setFromUnitVectors(UP, dir), new Vector3(size, 0.55 * size, size));
    blooms.push(placed(bloom, matrix));
  }
  bloom.dispose();
  return { stem: faceted(stems), bloom: faceted(blooms) };
}

type Blob = readonly [number, number, number, number, number, number, number, number, number];
const BOULDERS: readonly { rock: readonly Blob[]; dark: readonly Blob[] }[] = [
  {
    rock: [[0.01, 0.08, -0.02, 0.26, 0.19, 0.23, 0.14, 0.7, -0.09], [-0.15, 0.05, 0.09, 0.15, 0.12, 0.14, -0.1, 2.3, 0.12]],
    dark: [[0.22, 0.015, 0.13, 0.1, 0.075, 0.1, 0.1, 4.1, -0.08], [-0.14, 0.01, -0.19, 0.085, 0.06, 0.09, -0.06, 5.3, 0.05]],
  },
  {
    rock: [[-0.02, 0.1, 0.01, 0.17, 0.26, 0.15, 0.08, 1.9, 0.14], [0.13, 0.03, -0.08, 0.13, 0.09, 0.12, -0.07, 3.4, -0.06]],
    dark: [[-0.19, 0.01, -0.14, 0.09, 0.065, 0.08, 0.09, 0.9, 0.07]],
  },
  {
    rock: [[0.03, 0.03, -0.04, 0.27, 0.12, 0.21, 0.1, 0.4, -0.12], [-0.16, 0.02, 0.12, 0.17, 0.09, 0.14, -0.12, 2.8, 0.09]],
    dark: [
      [0.24, 0.01, 0.11, 0.09, 0.06, 0.09, 0.06, 5, -0.05],
      [0.05, 0.005, 0.22, 0.07, 0.05, 0.07, -0.08, 1.4, 0.06],
      [-0.22, 0.01, -0.12, 0.08, 0.055, 0.08, 0.05, 3.9, -0.07],
    ],
  },
];

export function buildBoulderShapes(variant: number): { rock: BufferGeometry; dark: BufferGeometry } {
  const base = new DodecahedronGeometry(1, 0);
  const make = (blobs: readonly Blob[]): BufferGeometry =>
    faceted(blobs.map(([x, y, z, sx, sy, sz, rx, ry, rz]) => placed(base, blobMatrix([x, y, z], [sx, sy, sz], [rx, ry, rz]))));
  const row = BOULDERS[variant] ?? BOULDERS[0]!;
  const out = { rock: make(row.rock), dark: make(row.dark) };
  base.dispose();
  return out;
}

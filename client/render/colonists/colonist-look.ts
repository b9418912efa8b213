// The colonist's look, derived once from the model's own texture: which body part each triangle is (so
// every colonist can be repainted from the palettes), how bright its painting is within its part (so the
// painted shading survives the repaint), and where the two painted eyes are (so they can be replaced by
// blinking blocks). A pure function over plain arrays; the renderer reads the texture through a canvas
// and hands the pixels in, the model's tests hand in the decoded PNG.

export type ColonistPart = 'hair' | 'skin' | 'tunic' | 'pants' | 'wraps' | 'shoes' | 'belt';
export type BodyRegion = 'HEAD' | 'FOOT' | 'THIGH' | 'CALF' | 'ARM' | 'TORSO';
type PaintClass = 'CREAM' | 'BROWN' | 'DARKBROWN' | 'PEACH';

export const COLONIST_PARTS: readonly ColonistPart[] = ['hair', 'skin', 'tunic', 'pants', 'wraps', 'shoes', 'belt'];

/** The reference colours the texture is painted in. */
export const REFERENCE_COLOURS: ReadonlyArray<{ name: PaintClass; rgb: readonly [number, number, number] }> = [
  { name: 'CREAM', rgb: [201, 200, 179] },
  { name: 'CREAM', rgb: [187, 184, 159] },
  { name: 'CREAM', rgb: [175, 168, 141] },
  { name: 'BROWN', rgb: [103, 82, 51] },
  { name: 'BROWN', rgb: [112, 92, 62] },
  { name: 'DARKBROWN', rgb: [83, 62, 33] },
  { name: 'PEACH', rgb: [210, 169, 122] },
];

/** Texels darker than this on the head are eye points. */
const EYE_LUMINANCE = 45;
const CLUSTER_REACH = 0.05;
const MIN_EYE_POINTS = 8;

export interface LookSource {
  /** Vertex positions (x, y, z each), model space. */
  positions: ArrayLike<number>;
  normals: ArrayLike<number>;
  uvs: ArrayLike<number>;
  /** Four bone indices and four weights per vertex. */
  skinIndices: ArrayLike<number>;
  skinWeights: ArrayLike<number>;
  /** Triangle corners into the vertices; null when the geometry is already one vertex per corner. */
  index: ArrayLike<number> | null;
  boneNames: readonly string[];
  image: { width: number; height: number; data: ArrayLike<number> };
}

export interface EyeDescription {
  centres: [Point, Point];
  radius: number;
  normal: Point;
}

export type Point = [number, number, number];

export interface ColonistLook {
  /** Non-indexed: three vertices per triangle. */
  positions: Float32Array;
  normals: Float32Array;
  skinIndices: Float32Array;
  skinWeights: Float32Array;
  parts: ColonistPart[];
  regions: BodyRegion[];
  brightness: Float32Array;
  eyes: EyeDescription | null;
}

export function regionOfBone(name: string): BodyRegion {
  if (name === 'Head' || name.startsWith('Neck')) return 'HEAD';
  if (name.includes('Foot') || name.includes('ToeBase')) return 'FOOT';
  if (name.includes('Thigh')) return 'THIGH';
  if (name.includes('Calf')) return 'CALF';
  if (['Hand', 'Forearm', 'Upperarm', 'Clavicle'].some((word) => name.includes(word))) return 'ARM';
  return 'TORSO';
}

export function partOf(paint: PaintClass, region: BodyRegion): ColonistPart {
  if (paint === 'PEACH') return 'skin';
  switch (region) {
    case 'HEAD': return paint === 'CREAM' ? 'tunic' : 'hair';
    case 'FOOT': return 'shoes';
    case 'CALF': return paint === 'CREAM' ? 'wraps' : 'shoes';
    case 'THIGH': return paint === 'CREAM' ? 'tunic' : 'pants';
    case 'TORSO': return paint === 'BROWN' || paint === 'DARKBROWN' ? 'belt' : 'tunic';
    default: return 'tunic';
  }
}

function classify(r: number, g: number, b: number): PaintClass {
  let best: PaintClass = 'CREAM';
  let bestDistance = Infinity;
  for (const ref of REFERENCE_COLOURS) {
    const d = (r - ref.rgb[0]) ** 2 + (g - ref.rgb[1]) ** 2 + (b - ref.rgb[2]) ** 2;
    if (d < bestDistance) {
      bestDistance = d;
      best = ref.name;
    }
  }
  return best;
}

const luminance = (r: number, g: number, b: number): number => 0.299 * r + 0.587 * g + 0.114 * b;

const BARYCENTRIC_SAMPLES: ReadonlyArray<Point> = [
  [1 / 3, 1 / 3, 1 / 3],
  [0.6, 0.2, 0.2],
  [0.2, 0.6, 0.2],
  [0.2, 0.2, 0.6],
];

/** A sampled texel: its texel coordinates and barycentric weights in the triangle. */
interface Sample {
  tx: number;
  ty: number;
  w: Point;
}

/** The texels a triangle samples: four barycentric points, then every texel of its UV box whose centre is inside. */
function triangleSamples(uv: [number, number, number, number, number, number], width: number, height: number): Sample[] {
  const px = [uv[0] * (width - 1), uv[2] * (width - 1), uv[4] * (width - 1)];
  const py = [uv[1] * (height - 1), uv[3] * (height - 1), uv[5] * (height - 1)];
  const out: Sample[] = [];
  for (const w of BARYCENTRIC_SAMPLES) {
    out.push({ tx: Math.round(w[0] * px[0]! + w[1] * px[1]! + w[2] * px[2]!), ty: Math.round(w[0] * py[0]! + w[1] * py[1]! + w[2] * py[2]!), w });
  }
  const area = (px[1]! - px[0]!) * (py[2]! - py[0]!) - (px[2]! - px[0]!) * (py[1]! - py[0]!);
  if (Math.abs(area) < 1e-9) return out;
  const x0 = Math.max(0, Math.floor(Math.min(...px)));
  const x1 = Math.min(width - 1, Math.ceil(Math.max(...px)));
  const y0 = Math.max(0, Math.floor(Math.min(...py)));
  const y1 = Math.min(height - 1, Math.ceil(Math.max(...py)));
  for (let ty = y0; ty <= y1; ty++) {
    for (let tx = x0; tx <= x1; tx++) {
      // Barycentric weights of the texel centre.
      const w1 = ((tx - px[0]!) * (py[2]! - py[0]!) - (px[2]! - px[0]!) * (ty - py[0]!)) / area;
      const w2 = ((px[1]! - px[0]!) * (ty - py[0]!) - (tx - px[0]!) * (py[1]! - py[0]!)) / area;
      const w0 = 1 - w1 - w2;
      if (w0 >= 0 && w1 >= 0 && w2 >= 0) out.push({ tx, ty, w: [w0, w1, w2] });
    }
  }
  return out;
}

export interface EyePoint {
  p: Point;
  n: Point;
}

/**
 * The two painted eyes from the head's dark points: greedy clusters (a point joins the first cluster whose
 * running centre is within 0.05), at least 8 points each; the two largest must be level (within 0.05 in
 * height), 0.02 to 0.25 apart and of like size (at most 3 : 1). Otherwise no eyes.
 */
export function findEyes(points: readonly EyePoint[]): EyeDescription | null {
  const clusters: Array<{ sum: Point; normal: Point; points: Point[] }> = [];
  for (const { p, n } of points) {
    let home = clusters.find((c) => {
      const k = c.points.length;
      return Math.hypot(c.sum[0] / k - p[0], c.sum[1] / k - p[1], c.sum[2] / k - p[2]) <= CLUSTER_REACH;
    });
    if (!home) {
      home = { sum: [0, 0, 0], normal: [0, 0, 0], points: [] };
      clusters.push(home);
    }
    home.points.push(p);
    home.sum = [home.sum[0] + p[0], home.sum[1] + p[1], home.sum[2] + p[2]];
    home.normal = [home.normal[0] + n[0], home.normal[1] + n[1], home.normal[2] + n[2]];
  }
  const kept = clusters.filter((c) => c.points.length >= MIN_EYE_POINTS).sort((a, b) => b.points.length - a.points.length);
  if (kept.length < 2) return null;
  const [a, b] = [kept[0]!, kept[1]!];
  const centre = (c: typeof a): Point => [c.sum[0] / c.points.length, c.sum[1] / c.points.length, c.sum[2] / c.points.length];
  const ca = centre(a);
  const cb = centre(b);
  const apart = Math.hypot(ca[0] - cb[0], ca[1] - cb[1], ca[2] - cb[2]);
  if (Math.abs(ca[1] - cb[1]) > 0.05 || apart < 0.02 || apart > 0.25 || a.points.length > 3 * b.points.length) return null;
  const spread = (c: typeof a, at: Point): number =>
    c.points.reduce((sum, p) => sum + Math.hypot(p[0] - at[0], p[1] - at[1], p[2] - at[2]), 0) / c.points.length;
  const radius = Math.max(0.008, (spread(a, ca) + spread(b, cb)) / 2);
  const n: Point = [a.normal[0] + b.normal[0], a.normal[1] + b.normal[1], a.normal[2] + b.normal[2]];
  const length = Math.hypot(...n) || 1;
  return { centres: [ca, cb], radius, normal: [n[0] / length, n[1] / length, n[2] / length] };
}

export function deriveColonistLook(source: LookSource): ColonistLook {
  const { image, boneNames } = source;
  const { width, height, data } = image;
  if (width < 1 || height < 1 || data.length < width * height * 4) throw new Error('the texture has no pixels');
  const corners = source.index ? Array.from(source.index) : Array.from({ length: source.positions.length / 3 }, (_, i) => i);
  const triangles = Math.floor(corners.length / 3);
  const positions = new Float32Array(triangles * 9);
  const normals = new Float32Array(triangles * 9);
  const skinIndices = new Float32Array(triangles * 12);
  const skinWeights = new Float32Array(triangles * 12);
  const parts: ColonistPart[] = [];
  const regions: BodyRegion[] = [];
  const luminances = new Float32Array(triangles);
  const eyePoints: EyePoint[] = [];

  for (let t = 0; t < triangles; t++) {
    const v = [corners[t * 3]!, corners[t * 3 + 1]!, corners[t * 3 + 2]!];
    const regionWeights = new Map<BodyRegion, number>();
    const uv: number[] = [];
    v.forEach((vertex, k) => {
      for (let c = 0; c < 3; c++) {
        positions[t * 9 + k * 3 + c] = source.positions[vertex * 3 + c]!;
        normals[t * 9 + k * 3 + c] = source.normals[vertex * 3 + c]!;
      }
      for (let c = 0; c < 4; c++) {
        const bone = source.skinIndices[vertex * 4 + c]!;
        const weight = source.skinWeights[vertex * 4 + c]!;
        skinIndices[t * 12 + k * 4 + c] = bone;
        skinWeights[t * 12 + k * 4 + c] = weight;
        const region = regionOfBone(boneNames[bone] ?? '');
        regionWeights.set(region, (regionWeights.get(region) ?? 0) + weight);
      }
      uv.push(source.uvs[vertex * 2]!, source.uvs[vertex * 2 + 1]!);
    });
    let region: BodyRegion = 'TORSO';
    let regionBest = 0;
    for (const [name, weight] of regionWeights) {
      if (weight > regionBest) {
        regionBest = weight;
        region = name;
      }
    }

    const counts = new Map<PaintClass, number>();
    let lumSum = 0;
    const samples = triangleSamples(uv as [number, number, number, number, number, number], width, height);
    const p = [0, 1, 2].map((k) => [positions[t * 9 + k * 3]!, positions[t * 9 + k * 3 + 1]!, positions[t * 9 + k * 3 + 2]!]);
    const e1 = [p[1]![0]! - p[0]![0]!, p[1]![1]! - p[0]![1]!, p[1]![2]! - p[0]![2]!];
    const e2 = [p[2]![0]! - p[0]![0]!, p[2]![1]! - p[0]![1]!, p[2]![2]! - p[0]![2]!];
    const cross: Point = [e1[1]! * e2[2]! - e1[2]! * e2[1]!, e1[2]! * e2[0]! - e1[0]! * e2[2]!, e1[0]! * e2[1]! - e1[1]! * e2[0]!];
    const crossLength = Math.hypot(...cross) || 1;
    const faceNormal: Point = [cross[0] / crossLength, cross[1] / crossLength, cross[2] / crossLength];
    for (const s of samples) {
      const tx = Math.min(width - 1, Math.max(0, s.tx));
      const ty = Math.min(height - 1, Math.max(0, s.ty));
      const at = (ty * width + tx) * 4;
      const r = data[at]!;
      const g = data[at + 1]!;
      const b = data[at + 2]!;
      const paint = classify(r, g, b);
      counts.set(paint, (counts.get(paint) ?? 0) + 1);
      const lum = luminance(r, g, b);
      lumSum += lum;
      if (region === 'HEAD' && lum < EYE_LUMINANCE) {
        const point: Point = [0, 0, 0];
        for (let c = 0; c < 3; c++) point[c] = s.w[0] * p[0]![c]! + s.w[1] * p[1]![c]! + s.w[2] * p[2]![c]!;
        eyePoints.push({ p: point, n: faceNormal });
      }
    }
    let dominant: PaintClass = 'CREAM';
    let dominantCount = 0;
    for (const [name, count] of counts) {
      if (count > dominantCount) {
        dominantCount = count;
        dominant = name;
      }
    }
    parts.push(partOf(dominant, region));
    regions.push(region);
    luminances[t] = samples.length > 0 ? lumSum / samples.length : 0;
  }

  const partSums = new Map<ColonistPart, { sum: number; count: number }>();
  parts.forEach((part, t) => {
    const entry = partSums.get(part) ?? { sum: 0, count: 0 };
    entry.sum += luminances[t]!;
    entry.count += 1;
    partSums.set(part, entry);
  });
  const brightness = new Float32Array(triangles);
  parts.forEach((part, t) => {
    const entry = partSums.get(part)!;
    const mean = entry.sum / entry.count;
    brightness[t] = mean === 0 ? 1 : Math.min(1.25, Math.max(0.75, luminances[t]! / mean));
  });

  return { positions, normals, skinIndices, skinWeights, parts, regions, brightness, eyes: findEyes(eyePoints) };
}

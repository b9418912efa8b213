// Unindexed, vertex-coloured triangle lists for the merged structure meshes. Faces are given by their
// corners and the way they face; the winding is fixed up from that, so flat normals come out right.

export type Vec3 = readonly [number, number, number];
export type Rgb = readonly [number, number, number];

export interface MeshBuilder {
  readonly positions: number[];
  readonly colours: number[];
  /** Texture coordinates, only when the builder was made with them (scene x and z ÷ uvScale). */
  readonly uvs: number[] | null;
  triangle(a: Vec3, b: Vec3, c: Vec3, colour: Rgb, facing: Vec3): void;
  quad(a: Vec3, b: Vec3, c: Vec3, d: Vec3, colour: Rgb, facing: Vec3): void;
  /** An axis-aligned box, every face. */
  box(min: Vec3, max: Vec3, colour: Rgb, skip?: { bottom?: boolean }): void;
  /** Triangles so far. */
  readonly count: number;
}

export function createMeshBuilder(options: { uvScale?: number } = {}): MeshBuilder {
  const positions: number[] = [];
  const colours: number[] = [];
  const uvScale = options.uvScale;
  const uvs = uvScale ? [] as number[] : null;
  const push = (p: Vec3, c: Rgb): void => {
    positions.push(p[0], p[1], p[2]);
    colours.push(c[0], c[1], c[2]);
    if (uvs && uvScale) uvs.push(p[0] / uvScale, p[2] / uvScale);
  };
  const triangle = (a: Vec3, b: Vec3, c: Vec3, colour: Rgb, facing: Vec3): void => {
    const ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
    const vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
    const nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const dot = nx * facing[0] + ny * facing[1] + nz * facing[2];
    // A degenerate triangle (no area) draws nothing.
    if (nx === 0 && ny === 0 && nz === 0) return;
    push(a, colour);
    if (dot >= 0) {
      push(b, colour);
      push(c, colour);
    } else {
      push(c, colour);
      push(b, colour);
    }
  };
  const quad = (a: Vec3, b: Vec3, c: Vec3, d: Vec3, colour: Rgb, facing: Vec3): void => {
    triangle(a, b, c, colour, facing);
    triangle(a, c, d, colour, facing);
  };
  return {
    positions,
    colours,
    uvs,
    triangle,
    quad,
    box(min, max, colour, skip = {}) {
      const [x0, y0, z0] = min;
      const [x1, y1, z1] = max;
      quad([x0, y1, z0], [x1, y1, z0], [x1, y1, z1], [x0, y1, z1], colour, [0, 1, 0]);
      if (!skip.bottom) quad([x0, y0, z0], [x1, y0, z0], [x1, y0, z1], [x0, y0, z1], colour, [0, -1, 0]);
      quad([x0, y0, z0], [x1, y0, z0], [x1, y1, z0], [x0, y1, z0], colour, [0, 0, -1]);
      quad([x0, y0, z1], [x1, y0, z1], [x1, y1, z1], [x0, y1, z1], colour, [0, 0, 1]);
      quad([x0, y0, z0], [x0, y0, z1], [x0, y1, z1], [x0, y1, z0], colour, [-1, 0, 0]);
      quad([x1, y0, z0], [x1, y0, z1], [x1, y1, z1], [x1, y1, z0], colour, [1, 0, 0]);
    },
    get count() {
      return positions.length / 9;
    },
  };
}

export const scaleRgb = (c: Rgb, f: number): Rgb => [c[0] * f, c[1] * f, c[2] * f];

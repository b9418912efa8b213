// The home flag's banner, "/flag-lion.png", made at build time: a 1536 × 1024 RGB picture of a gold lion
// rampant on a deep red field inside a gold border, drawn from simple shapes (ellipses, polygons, thick
// lines) with a little edge smoothing. Fixed numbers only, so every run writes the same bytes.

import { PNG } from 'pngjs';

export const BANNER_WIDTH = 1536;
export const BANNER_HEIGHT = 1024;

type Rgb = readonly [number, number, number];
const FIELD: Rgb = [148, 28, 36];
const FIELD_DARK: Rgb = [118, 20, 28];
const BORDER: Rgb = [214, 168, 64];
const BORDER_DARK: Rgb = [150, 108, 34];
const LION: Rgb = [232, 186, 72];
const LION_SHADE: Rgb = [190, 140, 46];
const CLAW: Rgb = [245, 240, 225];
const TONGUE: Rgb = [60, 90, 170];

/** A shape as a signed distance (negative inside), in pixels. */
type Shape = (x: number, y: number) => number;

const ellipse = (cx: number, cy: number, rx: number, ry: number, turn = 0): Shape => (x, y) => {
  const c = Math.cos(turn), s = Math.sin(turn);
  const dx = (x - cx) * c + (y - cy) * s, dy = -(x - cx) * s + (y - cy) * c;
  const k = Math.hypot(dx / rx, dy / ry);
  return (k - 1) * Math.min(rx, ry);
};

/** A thick segment (a capsule) from a to b. */
const limb = (ax: number, ay: number, bx: number, by: number, r0: number, r1 = r0): Shape => (x, y) => {
  const vx = bx - ax, vy = by - ay;
  const t = Math.max(0, Math.min(1, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)));
  return Math.hypot(x - (ax + vx * t), y - (ay + vy * t)) - (r0 + (r1 - r0) * t);
};

/** A convex or concave polygon: distance to its edges, negative inside (even-odd). */
const polygon = (pts: ReadonlyArray<readonly [number, number]>): Shape => (x, y) => {
  let d = Infinity;
  let inside = false;
  for (let i = 0, j = pts.length - 1; i < pts.length; j = i++) {
    const [xi, yi] = pts[i]!, [xj, yj] = pts[j]!;
    const vx = xi - xj, vy = yi - yj;
    const t = Math.max(0, Math.min(1, ((x - xj) * vx + (y - yj) * vy) / (vx * vx + vy * vy)));
    d = Math.min(d, Math.hypot(x - (xj + vx * t), y - (yj + vy * t)));
    if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) inside = !inside;
  }
  return inside ? -d : d;
};

const union = (...shapes: Shape[]): Shape => (x, y) => Math.min(...shapes.map((s) => s(x, y)));

/** The lion, rearing toward the left (toward the pole), centred on the banner. */
function lionShapes(): Array<{ shape: Shape; colour: Rgb }> {
  const body = union(
    ellipse(800, 560, 170, 250, -0.35),
    ellipse(720, 380, 150, 130, -0.2),
    // Hind legs: one planted, one raised.
    limb(860, 720, 900, 860, 70, 48),
    limb(900, 860, 840, 930, 44, 40),
    limb(760, 740, 660, 820, 62, 44),
    limb(660, 820, 610, 900, 42, 38),
    // Forelegs raised, paws out toward the pole.
    limb(680, 420, 520, 330, 52, 40),
    limb(520, 330, 470, 230, 38, 34),
    limb(720, 480, 560, 520, 50, 38),
    limb(560, 520, 480, 470, 36, 32),
    // Tail swinging up behind, ending in a tuft.
    limb(940, 700, 1090, 640, 24, 18),
    limb(1090, 640, 1120, 470, 18, 14),
    limb(1120, 470, 1060, 360, 14, 12),
    ellipse(1050, 335, 48, 36, 0.6),
  );
  const mane = union(ellipse(640, 300, 150, 160, 0.3), ellipse(700, 250, 110, 100, 0));
  const head = union(ellipse(610, 260, 95, 80, -0.2), ellipse(535, 290, 55, 42, -0.1));
  const ear = polygon([[640, 170], [690, 120], [700, 190]]);
  const eye = ellipse(595, 240, 12, 9, -0.3);
  const tongue = polygon([[495, 315], [440, 330], [470, 345], [450, 365], [505, 335]]);
  const claws: Shape[] = [];
  for (const [px, py, a] of [[470, 230, -2.2], [480, 470, -2.8], [840, 930, 2.9], [610, 900, 2.5]] as const) {
    for (let k = -1; k <= 1; k++) {
      const ang = a + k * 0.35;
      claws.push(limb(px + Math.cos(ang) * 28, py + Math.sin(ang) * 28, px + Math.cos(ang) * 58, py + Math.sin(ang) * 58, 8, 2));
    }
  }
  return [
    { shape: body, colour: LION },
    { shape: mane, colour: LION_SHADE },
    { shape: head, colour: LION },
    { shape: ear, colour: LION_SHADE },
    { shape: eye, colour: FIELD_DARK },
    { shape: tongue, colour: TONGUE },
    { shape: union(...claws), colour: CLAW },
  ];
}

const mix = (a: Rgb, b: Rgb, t: number): [number, number, number] => [a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t];

/** The banner's pixels, RGB rows top to bottom. */
export function bannerPixels(): Uint8Array {
  const w = BANNER_WIDTH, h = BANNER_HEIGHT;
  const out = new Uint8Array(w * h * 3);
  const layers = lionShapes();
  const border = 64, inner = 84;
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const edge = Math.min(x, y, w - 1 - x, h - 1 - y);
      // Field with a soft diagonal sheen, then the double border.
      let c: [number, number, number] = mix(FIELD, FIELD_DARK, 0.5 + 0.5 * Math.sin((x + y) / 180));
      if (edge < border) c = mix(BORDER, BORDER_DARK, edge < 14 || edge > border - 10 ? 0.6 : 0);
      else if (edge < inner) c = mix(FIELD_DARK, c, (edge - border) / (inner - border));
      if (edge >= inner) {
        for (const { shape, colour } of layers) {
          const d = shape(x + 0.5, y + 0.5);
          // One pixel of smoothing along every shape's edge.
          if (d < 1) c = mix(c, colour, Math.min(1, 1 - d));
        }
      }
      const i = (y * w + x) * 3;
      out[i] = Math.round(c[0]);
      out[i + 1] = Math.round(c[1]);
      out[i + 2] = Math.round(c[2]);
    }
  }
  return out;
}

/** The banner as PNG bytes (8-bit RGB, no alpha). */
export function buildLionBanner(): Buffer {
  const rgb = bannerPixels();
  const png = new PNG({ width: BANNER_WIDTH, height: BANNER_HEIGHT, colorType: 2, inputColorType: 2, inputHasAlpha: false });
  png.data = Buffer.from(rgb);
  return PNG.sync.write(png, { colorType: 2, inputColorType: 2, inputHasAlpha: false });
}

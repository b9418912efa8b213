// Floating health bars over wolves and hurt colonists, all in one draw: a small atlas holds the bar's
// border-and-track row and one filled row per colour (low, mid, high); each bar is an instance of one quad
// that faces the camera, carrying its centre, its fill (0–1) and its colour row. The fragment shader shows
// the fill row left of the fill's edge and the track row right of it. Drawn without depth test after every
// other object but the floating texts, so a bar never hides behind its own wolf.

import {
  CanvasTexture,
  InstancedBufferAttribute,
  InstancedBufferGeometry,
  Mesh,
  NearestFilter,
  PlaneGeometry,
  ShaderMaterial,
  SRGBColorSpace,
  type Object3D,
} from 'three';
import { barColour, barFraction } from './wolf-motion';

export const BAR_PIXELS = { width: 120, height: 14, border: 2 } as const;
export const BAR_WIDTH = 0.32;
export const BAR_HEIGHT = (0.32 * 14) / 120;
export const BAR_COLOURS = { high: '#6fbf6f', mid: '#f5c14b', low: '#ef6e5a' } as const;
const TRACK = 'rgba(18,12,10,0.82)';
const BORDER = 'rgba(8,8,10,0.92)';
/** Atlas rows from the top: 0 track, then the fills. */
export const BAR_ROWS = { track: 0, low: 1, mid: 2, high: 3 } as const;
const ROWS = 4;
/** Drawn after the wolves and figures, before the floating texts. */
export const BAR_RENDER_ORDER = 900;

/** The bar's pixel fill: the width inside the border the fill takes, and its atlas row. */
export function barInstance(hp: number, maxHp: number): { fill: number; row: number } {
  const fraction = barFraction(hp, maxHp);
  return { fill: fraction, row: BAR_ROWS[barColour(fraction)] };
}

function drawAtlas(): HTMLCanvasElement {
  const canvas = document.createElement('canvas');
  canvas.width = BAR_PIXELS.width;
  canvas.height = BAR_PIXELS.height * ROWS;
  const g = canvas.getContext('2d');
  if (!g) return canvas;
  const { width: w, height: h, border: b } = BAR_PIXELS;
  const rows: Array<string | null> = [null, BAR_COLOURS.low, BAR_COLOURS.mid, BAR_COLOURS.high];
  rows.forEach((fill, row) => {
    const top = row * h;
    g.fillStyle = BORDER;
    g.fillRect(0, top, w, h);
    g.clearRect(b, top + b, w - 2 * b, h - 2 * b);
    g.fillStyle = fill ?? TRACK;
    g.fillRect(b, top + b, w - 2 * b, h - 2 * b);
  });
  return canvas;
}

const VERTEX = /* glsl */ `
attribute vec3 barCentre;
attribute vec2 barFill;
varying vec2 vUv;
varying vec2 vFill;
uniform vec2 barSize;
void main() {
  vUv = uv;
  vFill = barFill;
  vec4 mv = modelViewMatrix * vec4(barCentre, 1.0);
  mv.xy += position.xy * barSize;
  gl_Position = projectionMatrix * mv;
}`;

// Inside the border (2 of 120 pixels each side) the fill row shows left of the fill's edge.
const FRAGMENT = /* glsl */ `
uniform sampler2D atlas;
varying vec2 vUv;
varying vec2 vFill;
const float ROWS = ${ROWS}.0;
const float INNER = ${BAR_PIXELS.border / BAR_PIXELS.width};
void main() {
  float edge = INNER + vFill.x * (1.0 - 2.0 * INNER);
  float row = vUv.x < edge ? vFill.y : 0.0;
  vec2 at = vec2(vUv.x, 1.0 - (row + 1.0 - vUv.y) / ROWS);
  gl_FragColor = texture2D(atlas, at);
  #include <colorspace_fragment>
}`;

export interface HealthBars {
  readonly mesh: Mesh;
  begin(): void;
  /** A bar centred at a scene point. */
  add(x: number, y: number, z: number, hp: number, maxHp: number): void;
  finish(): void;
  readonly count: number;
  dispose(): void;
}

export function createHealthBars(parent: Object3D, capacity = 64): HealthBars {
  const texture = new CanvasTexture(drawAtlas());
  texture.colorSpace = SRGBColorSpace;
  texture.magFilter = NearestFilter;
  texture.minFilter = NearestFilter;
  const material = new ShaderMaterial({
    uniforms: { atlas: { value: texture }, barSize: { value: [BAR_WIDTH, BAR_HEIGHT] } },
    vertexShader: VERTEX,
    fragmentShader: FRAGMENT,
    transparent: true,
    depthTest: false,
    depthWrite: false,
  });
  const quad = new PlaneGeometry(1, 1);
  let size = capacity;
  const geometry = new InstancedBufferGeometry();
  geometry.index = quad.index;
  geometry.setAttribute('position', quad.getAttribute('position'));
  geometry.setAttribute('uv', quad.getAttribute('uv'));
  let centres = new InstancedBufferAttribute(new Float32Array(size * 3), 3);
  let fills = new InstancedBufferAttribute(new Float32Array(size * 2), 2);
  geometry.setAttribute('barCentre', centres);
  geometry.setAttribute('barFill', fills);
  geometry.instanceCount = 0;
  const mesh = new Mesh(geometry, material);
  mesh.name = 'health-bars';
  mesh.frustumCulled = false;
  mesh.renderOrder = BAR_RENDER_ORDER;
  mesh.visible = false;
  parent.add(mesh);
  let count = 0;

  const grow = (): void => {
    const next = Math.ceil(size * 1.5);
    const c = new InstancedBufferAttribute(new Float32Array(next * 3), 3);
    const f = new InstancedBufferAttribute(new Float32Array(next * 2), 2);
    (c.array as Float32Array).set(centres.array as Float32Array);
    (f.array as Float32Array).set(fills.array as Float32Array);
    centres = c;
    fills = f;
    geometry.setAttribute('barCentre', centres);
    geometry.setAttribute('barFill', fills);
    size = next;
  };

  return {
    mesh,
    get count() { return count; },
    begin() {
      count = 0;
    },
    add(x, y, z, hp, maxHp) {
      if (count >= size) grow();
      const bar = barInstance(hp, maxHp);
      centres.setXYZ(count, x, y, z);
      fills.setXY(count, bar.fill, bar.row);
      count++;
    },
    finish() {
      geometry.instanceCount = count;
      centres.needsUpdate = true;
      fills.needsUpdate = true;
      mesh.visible = count > 0;
    },
    dispose() {
      mesh.removeFromParent();
      geometry.dispose();
      quad.dispose();
      material.dispose();
      texture.dispose();
    },
  };
}

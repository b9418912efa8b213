// The warm pools burning fires cast on the ground at night: a 23 × 23-tile square around each fire, the
// light falling off with distance and stopped by walls, palisades and closed gates. Every pool is one
// instance of a single flat square, its values a slot of one shared atlas texture, so all the glows are
// one draw. A pool's values are worked out again only when a tile inside its square changes (invalidate)
// or its fire moves; the glow's strength follows the fuel, a slow flicker and the darkness.

import {
  AdditiveBlending,
  Color,
  DataTexture,
  InstancedBufferAttribute,
  InstancedMesh,
  LinearFilter,
  Matrix4,
  PlaneGeometry,
  RedFormat,
  ShaderMaterial,
  UnsignedByteType,
} from 'three';
import { FLOOR_LIFT, TILE, type WorldGround } from '../world-ground';
import type { FireView } from './fire-renderer';
import { GLOW_HALF, GLOW_TILES, glowStrength, glowTexels } from './fire-rules';
import { FIRE_LIGHT_COLOUR } from './light-pool';

/** Glows drawn at once: an 8 × 8 atlas of 24-texel slots (23 and a clear seam). */
const SLOTS_PER_SIDE = 8;
export const GLOW_SLOTS = SLOTS_PER_SIDE * SLOTS_PER_SIDE;
const SLOT_TEXELS = GLOW_TILES + 1;
const ATLAS = SLOTS_PER_SIDE * SLOT_TEXELS;
const LIFT = 0.0125;

export interface FireGlowOptions {
  ground: WorldGround;
  fires: () => readonly FireView[];
  /** Walls, palisades and closed gates (and a gate's end posts): the glow neither covers nor passes them. */
  blocksLight: (x: number, y: number) => boolean;
}

export interface FireGlowReadout {
  /** Pools drawn this frame. */
  drawn: number;
  /** Pools worked out again since the renderer was made. */
  recomputed: number;
  /** Each drawn pool's strength by fire id. */
  strengths: Record<number, number>;
}

export interface FireGlow {
  readonly mesh: InstancedMesh;
  /** night: the darkness factor (0 by day, 1 at night); dt game seconds. */
  update(target: { x: number; z: number }, radius: number, night: number, dt: number): void;
  /** A tile changed (a wall built or taken down, a gate opened): pools whose square holds it are redone. */
  invalidate(x: number, y: number): void;
  readout(): FireGlowReadout;
  dispose(): void;
}

interface Pool {
  slot: number;
  x: number;
  y: number;
  dirty: boolean;
}

const VERTEX = /* glsl */ `
attribute vec2 slot;
attribute float strength;
varying vec2 vTexel;
varying float vStrength;
void main() {
  vTexel = slot + vec2(uv.x, 1.0 - uv.y) * ${GLOW_TILES.toFixed(1)};
  vStrength = strength;
  gl_Position = projectionMatrix * modelViewMatrix * instanceMatrix * vec4(position, 1.0);
}`;

const FRAGMENT = /* glsl */ `
uniform sampler2D atlas;
uniform vec3 colour;
varying vec2 vTexel;
varying float vStrength;
void main() {
  float v = texture2D(atlas, vTexel / ${ATLAS.toFixed(1)}).r;
  gl_FragColor = vec4(colour * v * vStrength, 1.0);
  #include <colorspace_fragment>
}`;

export function createFireGlow(options: FireGlowOptions): FireGlow {
  const { ground } = options;
  const data = new Uint8Array(ATLAS * ATLAS);
  const atlas = new DataTexture(data, ATLAS, ATLAS, RedFormat, UnsignedByteType);
  atlas.magFilter = LinearFilter;
  atlas.minFilter = LinearFilter;
  atlas.generateMipmaps = false;
  atlas.needsUpdate = true;
  const geometry = new PlaneGeometry(GLOW_TILES * TILE, GLOW_TILES * TILE);
  geometry.rotateX(-Math.PI / 2);
  const slotAttr = new InstancedBufferAttribute(new Float32Array(GLOW_SLOTS * 2), 2);
  const strengthAttr = new InstancedBufferAttribute(new Float32Array(GLOW_SLOTS), 1);
  geometry.setAttribute('slot', slotAttr);
  geometry.setAttribute('strength', strengthAttr);
  const material = new ShaderMaterial({
    uniforms: { atlas: { value: atlas }, colour: { value: new Color().setHex(FIRE_LIGHT_COLOUR) } },
    vertexShader: VERTEX,
    fragmentShader: FRAGMENT,
    transparent: true,
    depthWrite: false,
    blending: AdditiveBlending,
  });
  const mesh = new InstancedMesh(geometry, material, GLOW_SLOTS);
  mesh.name = 'fire-glow';
  mesh.frustumCulled = false;
  mesh.renderOrder = 2;
  mesh.count = 0;

  const pools = new Map<number, Pool>();
  const freeSlots = Array.from({ length: GLOW_SLOTS }, (_, i) => GLOW_SLOTS - 1 - i);
  const texels = new Float32Array(GLOW_TILES * GLOW_TILES);
  const matrix = new Matrix4();
  const strengths: Record<number, number> = {};
  let time = 0;
  let recomputed = 0;
  let drawn = 0;

  const writeSlot = (pool: Pool): void => {
    glowTexels(pool.x, pool.y, ground.inBounds, options.blocksLight, texels);
    const sx = (pool.slot % SLOTS_PER_SIDE) * SLOT_TEXELS;
    const sy = Math.floor(pool.slot / SLOTS_PER_SIDE) * SLOT_TEXELS;
    for (let row = 0; row < GLOW_TILES; row++) {
      for (let col = 0; col < GLOW_TILES; col++) data[(sy + row) * ATLAS + sx + col] = Math.round(texels[row * GLOW_TILES + col]! * 255);
    }
    atlas.needsUpdate = true;
    pool.dirty = false;
    recomputed++;
  };

  const release = (id: number): void => {
    const pool = pools.get(id);
    if (!pool) return;
    freeSlots.push(pool.slot);
    pools.delete(id);
  };

  return {
    mesh,
    update(target, radius, night, dt) {
      if (dt > 0 && Number.isFinite(dt)) time += dt;
      for (const key of Object.keys(strengths)) delete strengths[Number(key)];
      drawn = 0;
      const seen = new Set<number>();
      if (night > 0.001) {
        for (const fire of options.fires()) {
          const strength = glowStrength(fire.fuel, time, fire.id, night);
          if (strength <= 0) continue;
          const sx = ground.sceneX(fire.x);
          const sz = ground.sceneZ(fire.y);
          // Drawn while any of its square can be in view.
          const reach = radius + GLOW_HALF * TILE;
          if ((sx - target.x) ** 2 + (sz - target.z) ** 2 > reach * reach) continue;
          let pool = pools.get(fire.id);
          if (pool && (pool.x !== fire.x || pool.y !== fire.y)) {
            pool.x = fire.x;
            pool.y = fire.y;
            pool.dirty = true;
          }
          if (!pool) {
            const slot = freeSlots.pop();
            if (slot === undefined) continue;
            pool = { slot, x: fire.x, y: fire.y, dirty: true };
            pools.set(fire.id, pool);
          }
          seen.add(fire.id);
          if (pool.dirty) writeSlot(pool);
          const top = ground.columnTopY(fire.x, fire.y) + (ground.hasFloor(fire.x, fire.y) ? FLOOR_LIFT : 0);
          matrix.makeTranslation(sx, top + LIFT, sz);
          mesh.setMatrixAt(drawn, matrix);
          slotAttr.setXY(drawn, (pool.slot % SLOTS_PER_SIDE) * SLOT_TEXELS, Math.floor(pool.slot / SLOTS_PER_SIDE) * SLOT_TEXELS);
          strengthAttr.setX(drawn, strength);
          strengths[fire.id] = strength;
          drawn++;
        }
      }
      // Pools out of reach or unlit give their slots back; a fire coming back is worked out afresh.
      for (const id of [...pools.keys()]) if (!seen.has(id)) release(id);
      mesh.count = drawn;
      mesh.visible = drawn > 0;
      mesh.instanceMatrix.needsUpdate = true;
      slotAttr.needsUpdate = true;
      strengthAttr.needsUpdate = true;
    },
    invalidate(x, y) {
      for (const pool of pools.values()) {
        if (Math.abs(x - pool.x) <= GLOW_HALF && Math.abs(y - pool.y) <= GLOW_HALF) pool.dirty = true;
      }
    },
    readout: () => ({ drawn, recomputed, strengths: { ...strengths } }),
    dispose() {
      mesh.removeFromParent();
      mesh.dispose();
      geometry.dispose();
      material.dispose();
      atlas.dispose();
      pools.clear();
    },
  };
}

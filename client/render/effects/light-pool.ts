// The scene's warm point lights: one fixed pool of lights, made once, handed out each frame to the
// burning sources (fires, carried torches, wall torches) nearest the camera target. Every point light in
// the scene enters every lit shader, even at intensity 0, and a change in their number recompiles them
// all; so the number never changes: a light without a source this frame stays in place at intensity 0.
//
// Whoever draws something that burns offers it as a LightSource (reused objects, no allocation per frame);
// the session gathers every renderer's sources into one list and calls assign once per frame.

import { Group, PointLight, type Object3D } from 'three';

/** Fires (a handful near the view), carried torches, and the ten wall-torch lights the buildings shine. */
export const LIGHT_POOL_SIZE = 16;

/** The fires' and torches' light colour (#FF8C3A). */
export const FIRE_LIGHT_COLOUR = 0xff8c3a;

export interface LightSource {
  /** Scene position of the light. */
  x: number;
  y: number;
  z: number;
  /** 0 or less: not burning; such a source never takes a light. */
  intensity: number;
  distance: number;
  decay: number;
  /** sRGB hex; the fire light colour when omitted. */
  colour?: number;
}

export interface LightPoolReadout {
  size: number;
  /** Lights with a source this frame. */
  lit: number;
  /** Burning sources offered this frame, lit or not. */
  offered: number;
}

export interface LightPool {
  readonly size: number;
  /** Holds the pool's lights; the session adds it to the scene once. */
  readonly group: Group;
  readonly lights: readonly PointLight[];
  /** Gives the lights to the `size` burning sources nearest the target (scene x, z); the rest get none. */
  assign(sources: readonly LightSource[], target: { x: number; z: number }): void;
  readout(): LightPoolReadout;
  dispose(): void;
}

/**
 * Indexes of the burning sources nearest the target, nearest first, at most `size`; ties keep the list's
 * order. `out` is reused by the caller.
 */
export function nearestBurning(
  sources: readonly LightSource[],
  target: { x: number; z: number },
  size: number,
  out: number[] = [],
): number[] {
  out.length = 0;
  const far: number[] = [];
  for (let i = 0; i < sources.length; i++) {
    const s = sources[i]!;
    if (!(s.intensity > 0)) continue;
    const d = (s.x - target.x) ** 2 + (s.z - target.z) ** 2;
    // Insertion into a short sorted list: the pool is small and so is the list of sources in reach.
    let at = out.length;
    while (at > 0 && far[at - 1]! > d) at--;
    if (at >= size) continue;
    out.splice(at, 0, i);
    far.splice(at, 0, d);
    if (out.length > size) {
      out.length = size;
      far.length = size;
    }
  }
  return out;
}

export function createLightPool(parent: Object3D | null, size: number = LIGHT_POOL_SIZE): LightPool {
  const group = new Group();
  group.name = 'light-pool';
  const lights: PointLight[] = [];
  for (let i = 0; i < size; i++) {
    const light = new PointLight(FIRE_LIGHT_COLOUR, 0, 1, 2);
    light.castShadow = false;
    lights.push(light);
    group.add(light);
  }
  parent?.add(group);
  const chosen: number[] = [];
  let lit = 0;
  let offered = 0;
  return {
    size,
    group,
    lights,
    assign(sources, target) {
      nearestBurning(sources, target, size, chosen);
      offered = 0;
      for (const s of sources) if (s.intensity > 0) offered++;
      lit = chosen.length;
      for (let i = 0; i < size; i++) {
        const light = lights[i]!;
        const s = i < chosen.length ? sources[chosen[i]!]! : null;
        if (!s) {
          light.intensity = 0;
          continue;
        }
        light.position.set(s.x, s.y, s.z);
        light.intensity = s.intensity;
        light.distance = s.distance;
        light.decay = s.decay;
        light.color.setHex(s.colour ?? FIRE_LIGHT_COLOUR);
      }
    },
    readout: () => ({ size, lit, offered }),
    dispose() {
      for (const light of lights) light.dispose();
      group.removeFromParent();
    },
  };
}

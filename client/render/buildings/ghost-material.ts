// The one material of every blueprint preview in the game: #4AA3FF, emissive at 0.35, half see-through,
// no depth writes, flat shaded. Shared, never disposed by a renderer that uses it.

import { MeshLambertMaterial, type Material } from 'three';
import { STRUCTURE_COLOURS } from './structure-tone';

let shared: MeshLambertMaterial | null = null;

export function ghostMaterial(): Material {
  if (!shared) {
    shared = new MeshLambertMaterial({
      color: STRUCTURE_COLOURS.ghost,
      emissive: STRUCTURE_COLOURS.ghost,
      emissiveIntensity: 0.35,
      transparent: true,
      opacity: 0.5,
      depthWrite: false,
      flatShading: true,
    });
  }
  return shared;
}

const tinted = new Map<number, MeshLambertMaterial>();

/**
 * The ghost material in another colour (a placement preview that cannot be placed): the same kind of
 * material with the same settings, so it shares the ghost's shader program and compiles nothing new.
 */
export function tintedGhostMaterial(colour: number): Material {
  let material = tinted.get(colour);
  if (!material) {
    material = (ghostMaterial() as MeshLambertMaterial).clone();
    material.color.setHex(colour);
    material.emissive.setHex(colour);
    tinted.set(colour, material);
  }
  return material;
}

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

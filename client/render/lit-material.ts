// The one place every renderer makes its lit surfaces. Lambert drops the
// per-fragment specular term, the main lever on fill rate after the pixel
// ratio; the choice is process-wide and starts from the stored `lambert` flag.

import {
  MeshLambertMaterial,
  MeshStandardMaterial,
  type MeshLambertMaterialParameters,
  type MeshStandardMaterialParameters,
} from 'three';
import { readRenderFlags } from './render-flags';

export type LitMaterialName = 'lambert' | 'standard';

let litModel: LitMaterialName = readRenderFlags().lambert ? 'lambert' : 'standard';

export function litMaterialName(): LitMaterialName {
  return litModel;
}

/**
 * Selects "lambert" exactly when asked for it, otherwise "standard". Materials
 * already built keep their model; a new world applies the choice everywhere.
 */
export function setLitMaterial(name: unknown): LitMaterialName {
  litModel = name === 'lambert' ? 'lambert' : 'standard';
  return litModel;
}

export function makeLitMaterial(
  options: MeshStandardMaterialParameters = {},
): MeshLambertMaterial | MeshStandardMaterial {
  if (litModel === 'standard') return new MeshStandardMaterial(options);
  const { roughness: _roughness, metalness: _metalness, ...lambertOptions } = options;
  return new MeshLambertMaterial(lambertOptions as MeshLambertMaterialParameters);
}

/** Always a standard material, for surfaces whose roughness and metalness must show (polished steel). */
export function makeStandardMaterial(options: MeshStandardMaterialParameters = {}): MeshStandardMaterial {
  return new MeshStandardMaterial(options);
}

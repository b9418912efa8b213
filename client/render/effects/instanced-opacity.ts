// An opacity of its own for every instance of an instanced mesh, so many fading things (leaves, puffs of
// smoke and breath) are one draw: the material reads a per-instance float attribute "instanceOpacity"
// and multiplies its alpha by it. Works on the basic, lambert and standard materials.

import { InstancedBufferAttribute, type InstancedMesh, type Material } from 'three';

export const INSTANCE_OPACITY = 'instanceOpacity';

/** Teaches a material the per-instance opacity; call before its first use. */
export function withInstanceOpacity<M extends Material>(material: M): M {
  material.transparent = true;
  material.onBeforeCompile = (shader) => {
    shader.vertexShader = shader.vertexShader
      .replace('#include <common>', `#include <common>\nattribute float ${INSTANCE_OPACITY};\nvarying float vInstanceOpacity;`)
      .replace('#include <begin_vertex>', `#include <begin_vertex>\nvInstanceOpacity = ${INSTANCE_OPACITY};`);
    shader.fragmentShader = shader.fragmentShader
      .replace('#include <common>', '#include <common>\nvarying float vInstanceOpacity;')
      .replace('#include <color_fragment>', '#include <color_fragment>\ndiffuseColor.a *= vInstanceOpacity;');
  };
  material.customProgramCacheKey = () => INSTANCE_OPACITY;
  return material;
}

/** Gives a mesh its per-instance opacity attribute (all 1), sized to its instance capacity. */
export function addInstanceOpacity(mesh: InstancedMesh, capacity: number): InstancedBufferAttribute {
  const attribute = new InstancedBufferAttribute(new Float32Array(capacity).fill(1), 1);
  mesh.geometry.setAttribute(INSTANCE_OPACITY, attribute);
  return attribute;
}

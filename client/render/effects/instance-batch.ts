// A growing batch of instances of one shape in one material, filled afresh each frame: add() puts an
// instance (matrix, colour, opacity) and finish() tells the GPU how many there are. When a frame needs
// more than it holds, the batch swaps in a mesh half as large again (capacity × 1.5).

import { Color, InstancedBufferAttribute, InstancedMesh, type BufferGeometry, type Material, type Matrix4, type Object3D } from 'three';
import { addInstanceOpacity } from './instanced-opacity';

export interface InstanceBatch {
  readonly mesh: InstancedMesh;
  /** Instances this frame so far. */
  readonly count: number;
  begin(): void;
  add(matrix: Matrix4, colour?: Color, opacity?: number): void;
  finish(): void;
  dispose(): void;
}

export interface InstanceBatchOptions {
  capacity?: number;
  castShadow?: boolean;
  receiveShadow?: boolean;
  /** Per-instance colour (instanceColor). */
  colours?: boolean;
  /** Per-instance opacity; the material must be made with withInstanceOpacity. */
  opacity?: boolean;
  renderOrder?: number;
  name?: string;
}

const WHITE = new Color(1, 1, 1);

export function createInstanceBatch(
  parent: Object3D,
  geometry: BufferGeometry,
  material: Material,
  options: InstanceBatchOptions = {},
): InstanceBatch {
  let capacity = Math.max(1, options.capacity ?? 32);
  let count = 0;
  let opacity: InstancedBufferAttribute | null = null;
  // Each batch owns its geometry's copy: the opacity attribute is per mesh.
  const own = options.opacity ? geometry.clone() : geometry;

  const make = (size: number): InstancedMesh => {
    const mesh = new InstancedMesh(own, material, size);
    mesh.name = options.name ?? 'instances';
    mesh.castShadow = options.castShadow ?? false;
    mesh.receiveShadow = options.receiveShadow ?? false;
    mesh.frustumCulled = false;
    mesh.count = 0;
    if (options.renderOrder !== undefined) mesh.renderOrder = options.renderOrder;
    if (options.colours) mesh.instanceColor = new InstancedBufferAttribute(new Float32Array(size * 3).fill(1), 3);
    if (options.opacity) opacity = addInstanceOpacity(mesh, size);
    parent.add(mesh);
    return mesh;
  };
  let mesh = make(capacity);

  const grow = (): void => {
    const next = Math.ceil(capacity * 1.5);
    const old = mesh;
    const oldOpacity = opacity;
    // make() puts the larger opacity attribute on the shared geometry in place of the old one.
    const bigger = make(next);
    bigger.instanceMatrix.array.set(old.instanceMatrix.array);
    if (old.instanceColor && bigger.instanceColor) bigger.instanceColor.array.set(old.instanceColor.array);
    if (oldOpacity && opacity) (opacity.array as Float32Array).set(oldOpacity.array as Float32Array);
    old.removeFromParent();
    old.dispose();
    mesh = bigger;
    capacity = next;
  };

  return {
    get mesh() { return mesh; },
    get count() { return count; },
    begin() {
      count = 0;
    },
    add(matrix, colour, alpha) {
      if (count >= capacity) grow();
      mesh.setMatrixAt(count, matrix);
      if (mesh.instanceColor) mesh.setColorAt(count, colour ?? WHITE);
      if (opacity) (opacity.array as Float32Array)[count] = alpha ?? 1;
      count++;
    },
    finish() {
      mesh.count = count;
      mesh.instanceMatrix.needsUpdate = true;
      if (mesh.instanceColor) mesh.instanceColor.needsUpdate = true;
      if (opacity) opacity.needsUpdate = true;
      mesh.visible = count > 0;
    },
    dispose() {
      mesh.removeFromParent();
      mesh.dispose();
      if (own !== geometry) own.dispose();
    },
  };
}

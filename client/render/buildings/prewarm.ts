// Compiles materials before their first object appears, with throw-away one-triangle meshes of the same
// kinds (plain, instanced, instanced with per-instance colours), so the first wall, roof or crop of a game
// does not stall a frame compiling a shader. With `shadows`, one frame is drawn with the meshes in it as
// well, so the shadow pass's depth programs (one per kind of caster: instanced or not, with instance
// colours or not, double-sided or not) are compiled too; compiling alone never reaches them.

import { BufferAttribute, BufferGeometry, Color, Group, InstancedMesh, Mesh, type Camera, type Material, type Scene, type WebGLRenderer } from 'three';

export interface WarmEntry {
  material: Material;
  instanced?: boolean;
  /** Per-instance colours (instanced only). */
  coloured?: boolean;
}

export function prewarmMaterials(
  renderer: WebGLRenderer,
  scene: Scene,
  camera: Camera,
  entries: readonly WarmEntry[],
  options: { shadows?: boolean } = {},
): void {
  const tri = new BufferGeometry();
  tri.setAttribute('position', new BufferAttribute(new Float32Array([0, -1000, 0, 0.01, -1000, 0, 0, -1000, 0.01]), 3));
  tri.setAttribute('color', new BufferAttribute(new Float32Array(9).fill(1), 3));
  tri.setAttribute('uv', new BufferAttribute(new Float32Array(6), 2));
  tri.computeVertexNormals();
  const holder = new Group();
  const made: InstancedMesh[] = [];
  for (const e of entries) {
    let mesh: Mesh;
    if (e.instanced) {
      const inst = new InstancedMesh(tri, e.material, 1);
      if (e.coloured) inst.setColorAt(0, new Color(1, 1, 1));
      made.push(inst);
      mesh = inst;
    } else {
      mesh = new Mesh(tri, e.material);
    }
    mesh.castShadow = true;
    mesh.receiveShadow = true;
    // Drawn in the one warming frame whatever the view and the light's reach.
    mesh.frustumCulled = false;
    holder.add(mesh);
  }
  scene.add(holder);
  renderer.compile(scene, camera);
  if (options.shadows) renderer.render(scene, camera);
  scene.remove(holder);
  for (const m of made) m.dispose();
  tri.dispose();
}

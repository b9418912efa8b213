// Loose piles of goods on the ground: a model per material (logs, planks, thatch bundles, stone blocks,
// stones), turned by the pile's id and grown with its quantity, drawn instanced (one draw per material in
// use), standing on the tile's top, on a floor where there is one.

import { Group, InstancedMesh, Object3D, type BufferGeometry } from 'three';
import type { PileRecord } from '../../engine/colony';
import { makeLitMaterial } from '../lit-material';
import { createMeshBuilder, type MeshBuilder, type Rgb } from './mesh-builder';
import { geometryOf } from './structure-renderer';
import { FLOOR_THICKNESS, TILE, linearRgb } from './structure-tone';

export type PileModel = 'wood' | 'timber' | 'thatch' | 'stoneBlock' | 'stone';

/** The model of a material: stone for anything without its own. */
export function pileModel(material: string): PileModel {
  if (material === 'wood') return 'wood';
  if (material === 'timber') return 'timber';
  if (material === 'thatch') return 'thatch';
  if (material === 'stone-block') return 'stoneBlock';
  return 'stone';
}

/** Scale 0.7 + 0.4 × min(1, qty ÷ 8); turned id × 2.399963. */
export function pileLook(pile: Pick<PileRecord, 'id' | 'qty'>): { scale: number; yaw: number } {
  return { scale: 0.7 + 0.4 * Math.min(1, Math.max(0, pile.qty) / 8), yaw: pile.id * 2.399963 };
}

function models(): Record<PileModel, BufferGeometry> {
  const c = (hex: number): Rgb => linearRgb(hex);
  const wood = createMeshBuilder();
  // Three short logs, two below and one on top, with light cut ends.
  for (const [z, y] of [[-0.045, 0], [0.045, 0], [0, 0.08]] as const) {
    wood.box([-0.11, y, z - 0.04], [0.11, y + 0.08, z + 0.04], c(0x6b4a2f));
    wood.box([-0.115, y + 0.01, z - 0.03], [-0.11, y + 0.07, z + 0.03], c(0xd8b183));
    wood.box([0.11, y + 0.01, z - 0.03], [0.115, y + 0.07, z + 0.03], c(0xd8b183));
  }
  const timber = createMeshBuilder();
  for (let layer = 0; layer < 3; layer++) {
    for (const off of [-0.045, 0.045]) {
      const y = layer * 0.03;
      const colour = c(layer % 2 === 0 ? 0xc2a877 : 0xa8905f);
      if (layer % 2 === 0) timber.box([-0.12, y, off - 0.035], [0.12, y + 0.028, off + 0.035], colour);
      else timber.box([off - 0.035, y, -0.12], [off + 0.035, y + 0.028, 0.12], colour);
    }
  }
  const thatch = createMeshBuilder();
  for (const [x, y] of [[-0.05, 0], [0.05, 0], [0, 0.06]] as const) {
    thatch.box([x - 0.045, y, -0.12], [x + 0.045, y + 0.06, 0.12], c(0xc1a45e));
    thatch.box([x - 0.048, y - 0.002, -0.01], [x + 0.048, y + 0.062, 0.01], c(0x8a703f));
  }
  const blocks = createMeshBuilder();
  for (const [x, z] of [[-0.055, -0.055], [0.055, -0.055], [-0.055, 0.055], [0.055, 0.055]] as const) {
    blocks.box([x - 0.05, 0, z - 0.05], [x + 0.05, 0.07, z + 0.05], c(0x8f8a82));
  }
  blocks.box([-0.05, 0.07, -0.05], [0.05, 0.14, 0.05], c(0x8f8a82));
  const stone = createMeshBuilder();
  const rocks: Array<[number, number, number, number]> = [[-0.06, 0, -0.04, 0.06], [0.06, 0, -0.03, 0.055], [0, 0, 0.06, 0.06], [-0.01, 0.05, 0, 0.05], [0.07, 0, 0.07, 0.04]];
  rocks.forEach(([x, y, z, r], i) => stone.box([x - r, y, z - r * 0.9], [x + r, y + r * 0.9, z + r * 0.9], c(i % 2 === 0 ? 0x9c8d7c : 0x7a6c5d)));
  const g = (b: MeshBuilder): BufferGeometry => geometryOf(b);
  return { wood: g(wood), timber: g(timber), thatch: g(thatch), stoneBlock: g(blocks), stone: g(stone) };
}

export interface PileRenderer {
  readonly group: Group;
  update(): void;
  readout(): { piles: number; drawCalls: number };
  dispose(): void;
}

export function createPileRenderer(
  piles: () => readonly PileRecord[],
  world: { width: number; height: number; heightAt(x: number, y: number): number; hasFloor(x: number, y: number): boolean },
): PileRenderer {
  const group = new Group();
  group.name = 'piles';
  const originX = -(world.width * TILE) / 2, originZ = -(world.height * TILE) / 2;
  const material = makeLitMaterial({ vertexColors: true, flatShading: true });
  const geometries = models();
  const meshes = new Map<PileModel, InstancedMesh>();
  const dummy = new Object3D();
  let seen: readonly PileRecord[] | null = null;
  let shown = 0;
  return {
    group,
    update() {
      const list = piles();
      if (list === seen) return;
      seen = list;
      const byModel = new Map<PileModel, PileRecord[]>();
      for (const p of list) {
        const m = pileModel(p.material);
        let l = byModel.get(m);
        if (!l) byModel.set(m, (l = []));
        l.push(p);
      }
      shown = 0;
      for (const model of Object.keys(geometries) as PileModel[]) {
        const l = byModel.get(model) ?? [];
        let mesh = meshes.get(model);
        if (mesh && mesh.instanceMatrix.count < l.length) {
          group.remove(mesh);
          mesh.dispose();
          meshes.delete(model);
          mesh = undefined;
        }
        if (!mesh && l.length === 0) continue;
        if (!mesh) {
          mesh = new InstancedMesh(geometries[model], material, Math.max(16, l.length * 2));
          mesh.castShadow = true;
          mesh.receiveShadow = true;
          mesh.frustumCulled = false;
          group.add(mesh);
          meshes.set(model, mesh);
        }
        l.forEach((p, i) => {
          const look = pileLook(p);
          const top = (world.heightAt(p.x, p.y) + 1) * TILE + (world.hasFloor(p.x, p.y) ? FLOOR_THICKNESS : 0);
          dummy.position.set(originX + (p.x + 0.5) * TILE, top + 0.005, originZ + (p.y + 0.5) * TILE);
          dummy.rotation.set(0, look.yaw, 0);
          dummy.scale.setScalar(look.scale);
          dummy.updateMatrix();
          mesh!.setMatrixAt(i, dummy.matrix);
        });
        mesh.count = l.length;
        mesh.instanceMatrix.needsUpdate = true;
        shown += l.length;
      }
    },
    readout() {
      let drawCalls = 0;
      for (const m of meshes.values()) if (m.count > 0) drawCalls++;
      return { piles: shown, drawCalls };
    },
    dispose() {
      for (const m of meshes.values()) m.dispose();
      for (const g of Object.values(geometries)) g.dispose();
      material.dispose();
      group.removeFromParent();
    },
  };
}

// Blueprint ghosts: every structure blueprint drawn in the one ghost material, instanced per model (one
// draw per kind in view, never a mesh per blueprint; a road plan is thousands of tiles). Walls stand as
// 0.25 × 1.25 × 0.25 boxes, floors as slabs, doors open at 0.32 rad, gates open at 0.47π, palisades as
// stakes at mid-run height, beds as their mats. Re-laid only when the blueprint list changes.

import { Group, InstancedMesh, Matrix4, Object3D, type BufferGeometry } from 'three';
import type { BlueprintRecord } from '../../engine/building';
import {
  DOOR_GHOST_ANGLE,
  DOOR_HINGE_X,
  GATE_OPEN_ANGLE,
  GATE_POST,
  buildDoorFrame,
  buildDoorLeaf,
  buildGateLeaf,
  buildGatePosts,
} from './door-models';
import { ghostMaterial } from './ghost-material';
import { createMeshBuilder } from './mesh-builder';
import { geometryOf } from './structure-renderer';
import { bedMat, facingTurn } from './storage-layout';
import { FLOOR_LIFT, FLOOR_SLAB, TILE, WALL_HEIGHT } from './structure-tone';

export type GhostModel = 'wall' | 'floor' | 'doorFrame' | 'doorLeaf' | 'stake' | 'gatePosts' | 'gateLeaf' | 'bed';

export interface GhostPlacement {
  model: GhostModel;
  /** Scene position and turn about y. */
  x: number;
  y: number;
  z: number;
  turn: number;
  /** A part hung on a hinge: offset along the line and its own swing. */
  hinge?: { offset: number; angle: number };
}

export interface GhostWorld {
  width: number;
  height: number;
  heightAt(x: number, y: number): number;
}

/** Where each ghost of the blueprints goes (the renderer only turns these into instance matrices). */
export function ghostPlacements(blueprints: readonly BlueprintRecord[], world: GhostWorld): GhostPlacement[] {
  const originX = -(world.width * TILE) / 2, originZ = -(world.height * TILE) / 2;
  const top = (x: number, y: number): number => (world.heightAt(x, y) + 1) * TILE;
  const out: GhostPlacement[] = [];
  for (const b of blueprints) {
    const sx = originX + (b.x + 0.5) * TILE, sz = originZ + (b.y + 0.5) * TILE;
    switch (b.kind) {
      case 'wall':
        out.push({ model: 'wall', x: sx, y: top(b.x, b.y), z: sz, turn: 0 });
        break;
      case 'floor':
        out.push({ model: 'floor', x: sx, y: top(b.x, b.y) + FLOOR_LIFT, z: sz, turn: 0 });
        break;
      case 'palisade':
        out.push({ model: 'stake', x: sx, y: top(b.x, b.y), z: sz, turn: 0 });
        break;
      case 'door':
      case 'gate': {
        const n = b.cells.length / 2;
        const fx = n > 0 ? b.cells[0]! : b.x, fy = n > 0 ? b.cells[1]! : b.y;
        const lx = n > 0 ? b.cells[(n - 1) * 2]! : b.x, ly = n > 0 ? b.cells[(n - 1) * 2 + 1]! : b.y;
        const mx = originX + ((fx + lx) / 2 + 0.5) * TILE, mz = originZ + ((fy + ly) / 2 + 0.5) * TILE;
        const turn = b.orientation === 'ns' ? Math.PI / 2 : 0;
        const sign = b.swing === 'negative' ? -1 : 1;
        const y = top(fx, fy);
        if (b.kind === 'door') {
          out.push({ model: 'doorFrame', x: mx, y, z: mz, turn });
          out.push({ model: 'doorLeaf', x: mx, y, z: mz, turn, hinge: { offset: DOOR_HINGE_X, angle: sign * DOOR_GHOST_ANGLE } });
        } else {
          const hinge = GATE_POST.offset - GATE_POST.size / 2;
          out.push({ model: 'gatePosts', x: mx, y, z: mz, turn });
          out.push({ model: 'gateLeaf', x: mx, y, z: mz, turn, hinge: { offset: -hinge, angle: sign * GATE_OPEN_ANGLE } });
          out.push({ model: 'gateLeaf', x: mx, y, z: mz, turn, hinge: { offset: hinge, angle: Math.PI - sign * GATE_OPEN_ANGLE } });
        }
        break;
      }
      case 'bed': {
        const facing = b.facing ?? 'n';
        const m = bedMat(b.x, b.y, facing);
        out.push({ model: 'bed', x: originX + (m.x0 + m.w / 2) * TILE, y: top(b.x, b.y), z: originZ + (m.y0 + m.d / 2) * TILE, turn: facingTurn(facing) });
        break;
      }
      default:
        // Torches, stations, racks, fireplaces, campfires and stockpiles get their ghosts with their models.
        break;
    }
  }
  return out;
}

function ghostGeometries(): Record<GhostModel, BufferGeometry> {
  const box = (min: [number, number, number], max: [number, number, number]): BufferGeometry => {
    const b = createMeshBuilder();
    b.box(min, max, [1, 1, 1]);
    return geometryOf(b);
  };
  const h = TILE / 2;
  const stake = createMeshBuilder();
  // A stake at mid-run height (1.075) with its point.
  stake.box([-0.0875, 0, -0.0875], [0.0875, 1.075, 0.0875], [1, 1, 1]);
  stake.triangle([-0.09, 1.075, -0.09], [0.09, 1.075, -0.09], [0, 1.31, 0], [1, 1, 1], [0, 0.5, -1]);
  stake.triangle([0.09, 1.075, -0.09], [0.09, 1.075, 0.09], [0, 1.31, 0], [1, 1, 1], [1, 0.5, 0]);
  stake.triangle([0.09, 1.075, 0.09], [-0.09, 1.075, 0.09], [0, 1.31, 0], [1, 1, 1], [0, 0.5, 1]);
  stake.triangle([-0.09, 1.075, 0.09], [-0.09, 1.075, -0.09], [0, 1.31, 0], [1, 1, 1], [-1, 0.5, 0]);
  return {
    wall: box([-h, 0, -h], [h, WALL_HEIGHT, h]),
    floor: box([-h, 0, -h], [h, FLOOR_SLAB, h]),
    doorFrame: geometryOf(buildDoorFrame()),
    doorLeaf: geometryOf(buildDoorLeaf()),
    stake: geometryOf(stake),
    gatePosts: geometryOf(buildGatePosts()),
    gateLeaf: geometryOf(buildGateLeaf()),
    bed: box([-1.5 * TILE, 0, -2.5 * TILE], [1.5 * TILE, 0.063, 2.5 * TILE]),
  };
}

export interface GhostRenderer {
  readonly group: Group;
  update(): void;
  readout(): { ghosts: number; drawCalls: number };
  dispose(): void;
}

export function createGhostRenderer(blueprints: () => readonly BlueprintRecord[], world: GhostWorld): GhostRenderer {
  const group = new Group();
  group.name = 'ghosts';
  const geometries = ghostGeometries();
  const meshes = new Map<GhostModel, InstancedMesh>();
  let seen: readonly BlueprintRecord[] | null = null;
  let placed = 0;
  const dummy = new Object3D();
  const part = new Matrix4();
  const lay = (list: readonly BlueprintRecord[]): void => {
    const byModel = new Map<GhostModel, GhostPlacement[]>();
    for (const p of ghostPlacements(list, world)) {
      let l = byModel.get(p.model);
      if (!l) byModel.set(p.model, (l = []));
      l.push(p);
    }
    for (const [model, mesh] of meshes) {
      if ((byModel.get(model)?.length ?? 0) <= mesh.instanceMatrix.count) continue;
      group.remove(mesh);
      mesh.dispose();
      meshes.delete(model);
    }
    placed = 0;
    for (const model of Object.keys(geometries) as GhostModel[]) {
      const list = byModel.get(model) ?? [];
      let mesh = meshes.get(model);
      if (!mesh && list.length === 0) continue;
      if (!mesh) {
        mesh = new InstancedMesh(geometries[model], ghostMaterial(), Math.max(16, list.length * 2));
        mesh.frustumCulled = false;
        // Drawn after ordinary objects, so the see-through ghosts blend over what stands behind them.
        mesh.renderOrder = 2;
        group.add(mesh);
        meshes.set(model, mesh);
      }
      list.forEach((p, i) => {
        dummy.position.set(p.x, p.y, p.z);
        dummy.rotation.set(0, p.turn, 0);
        dummy.scale.set(1, 1, 1);
        dummy.updateMatrix();
        if (p.hinge) {
          part.makeRotationY(p.hinge.angle);
          part.setPosition(p.hinge.offset, 0, 0);
          dummy.matrix.multiply(part);
        }
        mesh!.setMatrixAt(i, dummy.matrix);
      });
      mesh.count = list.length;
      mesh.instanceMatrix.needsUpdate = true;
      placed += list.length;
    }
  };
  return {
    group,
    update() {
      const list = blueprints();
      if (list === seen) return;
      seen = list;
      lay(list);
    },
    readout() {
      let drawCalls = 0;
      for (const m of meshes.values()) if (m.count > 0) drawCalls++;
      return { ghosts: placed, drawCalls };
    },
    dispose() {
      for (const m of meshes.values()) m.dispose();
      for (const g of Object.values(geometries)) g.dispose();
      group.removeFromParent();
    },
  };
}

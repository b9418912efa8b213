// Blueprint ghosts: every blueprint drawn in the one ghost material, instanced per model (one draw per
// kind in view, never a mesh per blueprint; a road plan is thousands of tiles). Walls stand as
// 0.25 × 1.25 × 0.25 boxes, floors as slabs, doors open at 0.32 rad, gates open at 0.47π, palisades as
// stakes at mid-run height, beds as their mats; campfires and fireplaces as the fire models (no light,
// sparks or shadows), torches as lit torches on their wall face, benches, forges and racks as their models,
// and each planned stockpile as one crate over its cells' bounds. Re-laid only when the blueprint list
// changes; the crates only when the stockpiles' anchors and cell counts change. The stockpile tool's crate
// preview is the same crate, tinted by whether it can be placed.

import { BoxGeometry, Euler, Group, InstancedMesh, Matrix4, Mesh, Object3D, Quaternion, Vector3, type BufferGeometry } from 'three';
import { mergeGeometries } from 'three/examples/jsm/utils/BufferGeometryUtils.js';
import type { BlueprintRecord } from '../../engine/building';
import { fireModelBlocks, type FireKind } from '../effects/fire-renderer';
import { benchGeometry, coalsGeometry, forgeGeometry, rackGeometry } from './furniture-renderer';
import { crateBody, crateLid } from './storage-renderer';
import { cratePlacement } from './storage-layout';
import { wallTorchPlacement, WALL_TORCH_LEAN } from './wall-torch-renderer';
import { TORCH_PARTS } from '../items/item-models';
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
import { ghostMaterial, tintedGhostMaterial } from './ghost-material';
import { createMeshBuilder } from './mesh-builder';
import { geometryOf } from './structure-renderer';
import { bedMat, facingTurn } from './storage-layout';
import { FLOOR_LIFT, FLOOR_SLAB, FLOOR_THICKNESS, TILE, WALL_HEIGHT } from './structure-tone';

export type GhostModel =
  | 'wall' | 'floor' | 'doorFrame' | 'doorLeaf' | 'stake' | 'gatePosts' | 'gateLeaf' | 'bed'
  | 'campfire' | 'fireplace' | 'fireplaceRoofed' | 'torch' | 'bench' | 'forge' | 'rack' | 'crate';

export interface GhostPlacement {
  model: GhostModel;
  /** Scene position and turn about y. */
  x: number;
  y: number;
  z: number;
  turn: number;
  /** A part hung on a hinge: offset along the line and its own swing. */
  hinge?: { offset: number; angle: number };
  /** A model of unit size stretched (the crate). */
  scale?: readonly [number, number, number];
}

export interface GhostWorld {
  /** The world seed (the crates' seeded placement). */
  seed?: number;
  width: number;
  height: number;
  heightAt(x: number, y: number): number;
  /** Things that stand (fires, torches, furniture, crates) stand on a floor's top. */
  hasFloor?(x: number, y: number): boolean;
  /** Whether a built roof covers a tile (a fireplace planned under one shows the tall chimney). */
  isRoofed?(x: number, y: number): boolean;
}

/** Turn of a model built facing north ("n" is −y): n 0, e −π/2, s π, w π/2. */
const turnOf = (f: string | null): number => facingTurn((f === 'e' || f === 's' || f === 'w' ? f : 'n'));

/** The cells of a blueprint as tile pairs (its anchor when it lists none). */
function cellsOf(b: BlueprintRecord): Array<[number, number]> {
  const out: Array<[number, number]> = [];
  for (let i = 0; i + 1 < b.cells.length; i += 2) out.push([b.cells[i]!, b.cells[i + 1]!]);
  if (out.length === 0) out.push([b.x, b.y]);
  return out;
}

/**
 * The one ghost crate over a set of tiles: at the centre of their bounds (moved by the seeded offset), on
 * the lowest floor lift among them, with the seeded placement of the bounds' minimum corner; width
 * 0.34 × scale, height 0.85 × width. Null for no tiles.
 */
export function crateGhostPlacement(tiles: ReadonlyArray<{ x: number; y: number }>, world: GhostWorld): GhostPlacement | null {
  if (tiles.length === 0) return null;
  let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity, base = Infinity;
  for (const t of tiles) {
    minX = Math.min(minX, t.x);
    minY = Math.min(minY, t.y);
    maxX = Math.max(maxX, t.x);
    maxY = Math.max(maxY, t.y);
    base = Math.min(base, (world.heightAt(t.x, t.y) + 1) * TILE + (world.hasFloor?.(t.x, t.y) ? FLOOR_THICKNESS : 0));
  }
  const place = cratePlacement(world.seed ?? 0, minX, minY, false);
  const originX = -(world.width * TILE) / 2, originZ = -(world.height * TILE) / 2;
  return {
    model: 'crate',
    x: originX + ((minX + maxX) / 2 + 0.5 + place.offsetX) * TILE,
    y: base,
    z: originZ + ((minY + maxY) / 2 + 0.5 + place.offsetY) * TILE,
    turn: place.yaw,
    scale: [place.width, place.height, place.width],
  };
}

/** The planned stockpiles' anchors and cell counts: their crates are re-laid only when this changes. */
export function stockpileSignature(blueprints: readonly BlueprintRecord[]): string {
  let key = '';
  for (const b of blueprints) if (b.kind === 'stockpile') key += `${b.x},${b.y}:${Math.max(1, b.cells.length / 2)};`;
  return key;
}

/** One ghost crate per planned stockpile, over its cells. */
export function stockpileGhostPlacements(blueprints: readonly BlueprintRecord[], world: GhostWorld): GhostPlacement[] {
  const out: GhostPlacement[] = [];
  for (const b of blueprints) {
    if (b.kind !== 'stockpile') continue;
    const p = crateGhostPlacement(cellsOf(b).map(([x, y]) => ({ x, y })), world);
    if (p) out.push(p);
  }
  return out;
}

/** Where each ghost of the blueprints goes (the renderer only turns these into instance matrices). */
export function ghostPlacements(blueprints: readonly BlueprintRecord[], world: GhostWorld): GhostPlacement[] {
  const originX = -(world.width * TILE) / 2, originZ = -(world.height * TILE) / 2;
  const top = (x: number, y: number): number => (world.heightAt(x, y) + 1) * TILE;
  /** The top a standing thing stands on: the column's, plus the floor's where there is one. */
  const stand = (x: number, y: number): number => top(x, y) + (world.hasFloor?.(x, y) ? FLOOR_THICKNESS : 0);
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
      case 'campfire':
        out.push({ model: 'campfire', x: sx, y: stand(b.x, b.y), z: sz, turn: 0 });
        break;
      case 'fireplace': {
        // At the mean of its cells, turned by the side its wall is on.
        const cells = cellsOf(b);
        const mx = cells.reduce((a, c) => a + c[0], 0) / cells.length, my = cells.reduce((a, c) => a + c[1], 0) / cells.length;
        const roofed = world.isRoofed !== undefined && cells.some(([x, y]) => world.isRoofed!(x, y));
        out.push({ model: roofed ? 'fireplaceRoofed' : 'fireplace', x: originX + (mx + 0.5) * TILE, y: stand(b.x, b.y), z: originZ + (my + 0.5) * TILE, turn: turnOf(b.facing) });
        break;
      }
      case 'torch': {
        const place = wallTorchPlacement({ x: b.x, y: b.y, face: b.face ?? 'n' }, world);
        if (place) out.push({ model: 'torch', x: place.x, y: place.y, z: place.z, turn: place.turn });
        break;
      }
      case 'bench':
      case 'forge':
        out.push({ model: b.kind, x: sx, y: stand(b.x, b.y), z: sz, turn: turnOf(b.facing) });
        break;
      case 'rack': {
        // On its middle cell.
        const cells = cellsOf(b);
        const [mx, my] = cells[Math.floor(cells.length / 2)]!;
        out.push({ model: 'rack', x: originX + (mx + 0.5) * TILE, y: stand(mx, my), z: originZ + (my + 0.5) * TILE, turn: turnOf(b.facing) });
        break;
      }
      default:
        // Stockpiles are laid by `stockpileGhostPlacements`; roofs by the roof renderer.
        break;
    }
  }
  return out;
}

/** Boxes of any turn merged into one geometry (positions and normals only; the ghost material is flat). */
function blocksGeometry(blocks: ReadonlyArray<{ at: readonly number[]; size: readonly number[]; yaw: number; pitch?: number }>): BufferGeometry {
  const m = new Matrix4();
  const q = new Quaternion();
  const e = new Euler();
  const at = new Vector3();
  const size = new Vector3();
  const pieces = blocks.map((b) => {
    const g = new BoxGeometry(1, 1, 1).toNonIndexed();
    g.deleteAttribute('uv');
    m.compose(at.set(b.at[0]!, b.at[1]!, b.at[2]!), q.setFromEuler(e.set(b.pitch ?? 0, b.yaw, 0, 'YXZ')), size.set(b.size[0]!, b.size[1]!, b.size[2]!));
    return g.applyMatrix4(m);
  });
  const merged = mergeGeometries(pieces);
  for (const g of pieces) g.dispose();
  merged.computeBoundingSphere();
  return merged;
}

/** Two structure-builder geometries as one (both carry positions, colours and normals). */
function mergedPair(a: BufferGeometry, b: BufferGeometry): BufferGeometry {
  const merged = mergeGeometries([a, b]);
  a.dispose();
  b.dispose();
  return merged;
}

/** The lit torch leaned out from its wall (the lean about x before the turn), its flame shown. */
function torchGhostGeometry(): BufferGeometry {
  const T = TORCH_PARTS;
  // Leaning the whole torch about its base is leaning each block's centre and the block with it.
  const lean = (p: { y: number; width: number; height: number }) => ({
    at: [0, p.y * Math.cos(WALL_TORCH_LEAN), p.y * Math.sin(WALL_TORCH_LEAN)],
    size: [p.width, p.height, p.width],
    yaw: 0,
    pitch: WALL_TORCH_LEAN,
  });
  return blocksGeometry([lean(T.bracket), lean(T.flame), lean(T.hotFlame)]);
}

function fireGhostGeometry(kind: FireKind, roofed = false): BufferGeometry {
  return blocksGeometry(fireModelBlocks(kind, roofed));
}

export function ghostGeometries(): Record<GhostModel, BufferGeometry> {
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
    campfire: fireGhostGeometry('campfire'),
    fireplace: fireGhostGeometry('fireplace'),
    fireplaceRoofed: fireGhostGeometry('fireplace', true),
    torch: torchGhostGeometry(),
    bench: benchGeometry(),
    forge: mergedPair(forgeGeometry(), coalsGeometry()),
    rack: rackGeometry(),
    crate: mergedPair(crateBody(), crateLid()),
  };
}

export interface GhostReadout {
  ghosts: number;
  drawCalls: number;
  /** Ghosts by model this frame. */
  models: Partial<Record<GhostModel, number>>;
  /** Times the stockpile crates were laid afresh. */
  crateLayouts: number;
}

export interface GhostRenderer {
  readonly group: Group;
  update(): void;
  readout(): GhostReadout;
  dispose(): void;
}

const dummy = new Object3D();
const hingeMatrix = new Matrix4();

/** A placement's instance matrix. */
function placementMatrix(p: GhostPlacement, out: Matrix4): Matrix4 {
  dummy.position.set(p.x, p.y, p.z);
  dummy.rotation.set(0, p.turn, 0);
  if (p.scale) dummy.scale.set(p.scale[0], p.scale[1], p.scale[2]);
  else dummy.scale.set(1, 1, 1);
  dummy.updateMatrix();
  out.copy(dummy.matrix);
  if (p.hinge) {
    hingeMatrix.makeRotationY(p.hinge.angle);
    hingeMatrix.setPosition(p.hinge.offset, 0, 0);
    out.multiply(hingeMatrix);
  }
  return out;
}

export function createGhostRenderer(blueprints: () => readonly BlueprintRecord[], world: GhostWorld): GhostRenderer {
  const group = new Group();
  group.name = 'ghosts';
  const geometries = ghostGeometries();
  const meshes = new Map<GhostModel, InstancedMesh>();
  let seen: readonly BlueprintRecord[] | null = null;
  let seenRoofs = '';
  /** Which planned fireplaces stand under a roof, as one key (empty without a roof reading). */
  const roofedFireplaces = (list: readonly BlueprintRecord[]): string => {
    if (!world.isRoofed) return '';
    let key = '';
    for (const b of list) {
      if (b.kind === 'fireplace') key += cellsOf(b).some(([x, y]) => world.isRoofed!(x, y)) ? '1' : '0';
    }
    return key;
  };
  let crateKey: string | null = null;
  let crates: GhostPlacement[] = [];
  let crateLayouts = 0;
  let placed = 0;
  const models: Partial<Record<GhostModel, number>> = {};
  const matrix = new Matrix4();
  const meshFor = (model: GhostModel, needed: number): InstancedMesh | null => {
    let mesh = meshes.get(model);
    if (mesh && needed > mesh.instanceMatrix.count) {
      group.remove(mesh);
      mesh.dispose();
      meshes.delete(model);
      mesh = undefined;
    }
    if (!mesh && needed === 0) return null;
    if (!mesh) {
      mesh = new InstancedMesh(geometries[model], ghostMaterial(), Math.max(16, needed * 2));
      mesh.frustumCulled = false;
      // Drawn after ordinary objects, so the see-through ghosts blend over what stands behind them; they
      // cast no shadows.
      mesh.renderOrder = 2;
      group.add(mesh);
      meshes.set(model, mesh);
    }
    return mesh;
  };
  const fill = (model: GhostModel, list: readonly GhostPlacement[]): void => {
    const mesh = meshFor(model, list.length);
    models[model] = list.length;
    placed += list.length;
    if (!mesh) return;
    list.forEach((p, i) => mesh.setMatrixAt(i, placementMatrix(p, matrix)));
    mesh.count = list.length;
    mesh.instanceMatrix.needsUpdate = true;
  };
  const lay = (list: readonly BlueprintRecord[]): void => {
    const byModel = new Map<GhostModel, GhostPlacement[]>();
    for (const p of ghostPlacements(list, world)) {
      let l = byModel.get(p.model);
      if (!l) byModel.set(p.model, (l = []));
      l.push(p);
    }
    placed = 0;
    for (const model of Object.keys(geometries) as GhostModel[]) {
      if (model === 'crate') continue;
      fill(model, byModel.get(model) ?? []);
    }
    // The crates follow the stockpiles' anchors and cell counts only.
    const key = stockpileSignature(list);
    if (key !== crateKey) {
      crateKey = key;
      crates = stockpileGhostPlacements(list, world);
      crateLayouts++;
      fill('crate', crates);
    } else {
      models.crate = crates.length;
      placed += crates.length;
    }
  };
  return {
    group,
    update() {
      const list = blueprints();
      // A roof finished over a planned fireplace changes its chimney without changing the list.
      const roofs = roofedFireplaces(list);
      if (list === seen && roofs === seenRoofs) return;
      seen = list;
      seenRoofs = roofs;
      lay(list);
    },
    readout() {
      let drawCalls = 0;
      for (const m of meshes.values()) if (m.count > 0) drawCalls++;
      return { ghosts: placed, drawCalls, models: { ...models }, crateLayouts };
    },
    dispose() {
      for (const m of meshes.values()) m.dispose();
      for (const g of Object.values(geometries)) g.dispose();
      group.removeFromParent();
    },
  };
}

export interface StockpilePreview {
  readonly group: Group;
  /** The crate over these tiles, in the ghost colour when `valid`, else in the refusal colour. */
  show(tiles: ReadonlyArray<{ x: number; y: number }>, valid: boolean): void;
  hide(): void;
  readout(): { visible: boolean; valid: boolean; placement: GhostPlacement | null };
  dispose(): void;
}

/** The stockpile tool's crate: one ghost crate over the footprint, tinted by whether it can be placed. */
export function createStockpilePreview(world: GhostWorld, invalidColour: number): StockpilePreview {
  const group = new Group();
  group.name = 'stockpile-preview';
  const geometry = mergedPair(crateBody(), crateLid());
  const refused = tintedGhostMaterial(invalidColour);
  const mesh = new Mesh(geometry, ghostMaterial());
  mesh.renderOrder = 2;
  mesh.visible = false;
  mesh.matrixAutoUpdate = false;
  group.add(mesh);
  let placement: GhostPlacement | null = null;
  let valid = false;
  return {
    group,
    show(tiles, ok) {
      placement = crateGhostPlacement(tiles, world);
      valid = ok;
      mesh.visible = placement !== null;
      if (!placement) return;
      mesh.material = ok ? ghostMaterial() : refused;
      placementMatrix(placement, mesh.matrix);
      mesh.matrixWorldNeedsUpdate = true;
    },
    hide() {
      placement = null;
      mesh.visible = false;
    },
    readout: () => ({ visible: mesh.visible, valid, placement }),
    dispose() {
      geometry.dispose();
      group.removeFromParent();
    },
  };
}

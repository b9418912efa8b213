// Stockpile crates with the goods they hold, and beds, drawn instanced: one draw for all crate bodies,
// one for their lids, one for the goods heaps, one for the bed mats and one for the bolsters. Crates are
// re-laid only when a zone's tiles or goods change; beds when the bed list changes.

import { Color, Group, InstancedMesh, Object3D, type BufferGeometry, type Camera, type Scene, type WebGLRenderer } from 'three';
import { prewarmMaterials } from './prewarm';
import type { BedRecord } from '../../engine/hearth';
import type { ZoneRecord } from '../../engine/colony';
import { makeLitMaterial } from '../lit-material';
import { createMeshBuilder, scaleRgb, type Rgb } from './mesh-builder';
import { geometryOf } from './structure-renderer';
import { FLOOR_THICKNESS, TILE, linearRgb } from './structure-tone';
import { MAT_TOP, THATCH, bedMat, crateLayout, facingTurn, type CrateLayout, type Facing } from './storage-layout';

/** Goods heaps by good: the colour a crate's contents read as from above. */
const GOOD_COLOURS: Record<string, number> = {
  fish: 0x8ea9b8,
  grain: 0xc9ac74,
  berries: 0xa83b48,
  mushrooms: 0xb23a34,
  ore: 0x6d6355,
  wood: 0xcaa06a,
  timber: 0xc2a877,
  thatch: 0xc1a45e,
  stone: 0x9c8d7c,
  'stone-block': 0x8f8a82,
};
const SPOTS: ReadonlyArray<ReadonlyArray<readonly [number, number]>> = [
  [[0, 0]],
  [[-0.46, 0], [0.46, 0]],
  [[0, -0.5], [-0.5, 0.42], [0.5, 0.42]],
];
const FIT = [0.82, 0.58, 0.52];
const LEVEL_SCALE = [0.68, 0.85, 1];
const LEVEL_SINK = [0.2, 0.07, 0];

export interface StorageSource {
  zones(): readonly ZoneRecord[];
  beds(): readonly BedRecord[];
  heightAt(x: number, y: number): number;
  hasFloor(x: number, y: number): boolean;
}

export interface StorageRenderer {
  readonly group: Group;
  update(): void;
  readout(): { crates: number; lids: number; goods: number; beds: number; drawCalls: number };
  prewarm(renderer: WebGLRenderer, scene: Scene, camera: Camera): void;
  dispose(): void;
}

export function crateBody(): BufferGeometry {
  const b = createMeshBuilder();
  const white: Rgb = [1, 1, 1];
  const frame: Rgb = [0.62, 0.62, 0.62];
  // A core, four corner posts and a bottom and top frame, over a unit footprint 0..1 high.
  b.box([-0.46, 0, -0.46], [0.46, 0.92, 0.46], white, { bottom: true });
  for (const [sx, sz] of [[-1, -1], [1, -1], [1, 1], [-1, 1]] as const) {
    b.box([sx * 0.5 - (sx > 0 ? 0.1 : 0), 0, sz * 0.5 - (sz > 0 ? 0.1 : 0)], [sx * 0.5 + (sx < 0 ? 0.1 : 0), 1, sz * 0.5 + (sz < 0 ? 0.1 : 0)], frame, { bottom: true });
  }
  b.box([-0.5, 0.9, -0.5], [0.5, 1, -0.42], frame);
  b.box([-0.5, 0.9, 0.42], [0.5, 1, 0.5], frame);
  b.box([-0.5, 0, -0.5], [0.5, 0.1, 0.5], frame, { bottom: true });
  crateBoards(b, 0.1, 0.9);
  return geometryOf(b);
}

/**
 * Three rows of boards on each side between the corner posts, a little proud of the core and each a shade
 * of its own, and two dark straps round the middle of the boards.
 */
function crateBoards(b: ReturnType<typeof createMeshBuilder>, from: number, to: number): void {
  const rows = 3, gap = 0.02, inner = 0.4, face = 0.465, proud = 0.485;
  const shades = [1, 0.9, 0.96];
  const strap: Rgb = [0.36, 0.36, 0.36];
  const row = (to - from) / rows;
  for (let r = 0; r < rows; r++) {
    const y0 = from + r * row + gap / 2, y1 = from + (r + 1) * row - gap / 2;
    const c: Rgb = [shades[r]!, shades[r]!, shades[r]!];
    b.box([-inner, y0, -proud], [inner, y1, -face], c, { bottom: true });
    b.box([-inner, y0, face], [inner, y1, proud], c, { bottom: true });
    b.box([-proud, y0, -inner], [-face, y1, inner], c, { bottom: true });
    b.box([face, y0, -inner], [proud, y1, inner], c, { bottom: true });
  }
  for (const x of [-0.22, 0.22]) {
    b.box([x - 0.035, from, -0.495], [x + 0.035, to, -proud], strap, { bottom: true });
    b.box([x - 0.035, from, proud], [x + 0.035, to, 0.495], strap, { bottom: true });
  }
}

/**
 * A scrap bin: open, its core sunk to a third of the height behind board walls, so the broken weapons and
 * tools stacked in it (from 40 % of its height up) show over the rim instead of inside a solid core.
 */
function scrapBody(): BufferGeometry {
  const b = createMeshBuilder();
  const white: Rgb = [1, 1, 1];
  const frame: Rgb = [0.62, 0.62, 0.62];
  b.box([-0.46, 0, -0.46], [0.46, 0.35, 0.46], [0.4, 0.4, 0.4], { bottom: true });
  b.box([-0.46, 0, -0.46], [0.46, 0.92, -0.4], white, { bottom: true });
  b.box([-0.46, 0, 0.4], [0.46, 0.92, 0.46], white, { bottom: true });
  b.box([-0.46, 0, -0.4], [-0.4, 0.92, 0.4], white, { bottom: true });
  b.box([0.4, 0, -0.4], [0.46, 0.92, 0.4], white, { bottom: true });
  for (const [sx, sz] of [[-1, -1], [1, -1], [1, 1], [-1, 1]] as const) {
    b.box([sx * 0.5 - (sx > 0 ? 0.1 : 0), 0, sz * 0.5 - (sz > 0 ? 0.1 : 0)], [sx * 0.5 + (sx < 0 ? 0.1 : 0), 1, sz * 0.5 + (sz < 0 ? 0.1 : 0)], frame, { bottom: true });
  }
  b.box([-0.5, 0, -0.5], [0.5, 0.1, 0.5], frame, { bottom: true });
  return geometryOf(b);
}

export function crateLid(): BufferGeometry {
  const b = createMeshBuilder();
  b.box([-0.46, 0.92, -0.46], [-0.01, 1.02, 0.46], [0.95, 0.95, 0.95]);
  b.box([0.01, 0.92, -0.46], [0.46, 1.02, 0.46], [0.85, 0.85, 0.85]);
  return geometryOf(b);
}

function heap(): BufferGeometry {
  const b = createMeshBuilder();
  b.box([-0.5, 0, -0.5], [0.5, 0.6, 0.5], [0.9, 0.9, 0.9]);
  b.box([-0.35, 0.6, -0.35], [0.35, 1, 0.35], [1, 1, 1]);
  return geometryOf(b);
}

/** A mat 3 tiles wide and 5 long, its bolster at the −z (head) end, facing north. */
function matGeometry(): { mat: BufferGeometry; bolster: BufferGeometry } {
  const thatch = linearRgb(THATCH);
  const m = createMeshBuilder();
  const w = 1.5 * TILE, d = 2.5 * TILE;
  m.box([-w + 0.02, 0, -d + 0.02], [w - 0.02, MAT_TOP, d - 0.02], thatch, { bottom: true });
  // Straw rows a little lighter and darker along the mat.
  for (let k = 0; k < 5; k++) {
    const z0 = -d + 0.04 + k * ((2 * d - 0.08) / 5);
    m.box([-w + 0.05, MAT_TOP, z0], [w - 0.05, MAT_TOP + 0.006, z0 + 0.03], scaleRgb(thatch, k % 2 === 0 ? 0.86 : 1.1));
  }
  const bolster = createMeshBuilder();
  bolster.box([-w + 0.06, MAT_TOP, -d + 0.06], [w - 0.06, MAT_TOP + 0.07, -d + 0.2], scaleRgb(thatch, 0.9));
  return { mat: geometryOf(m), bolster: geometryOf(bolster) };
}

export function createStorageRenderer(source: StorageSource, world: { seed: number; width: number; height: number }): StorageRenderer {
  const group = new Group();
  group.name = 'storage';
  const originX = -(world.width * TILE) / 2;
  const originZ = -(world.height * TILE) / 2;
  const material = makeLitMaterial({ vertexColors: true, flatShading: true });
  const geometries = { body: crateBody(), scrapBody: scrapBody(), lid: crateLid(), heap: heap(), ...matGeometry() };
  const meshes: Record<keyof typeof geometries, InstancedMesh | null> = { body: null, scrapBody: null, lid: null, heap: null, mat: null, bolster: null };
  const ensure = (name: keyof typeof geometries, needed: number): InstancedMesh => {
    const current = meshes[name];
    if (current && current.instanceMatrix.count >= needed) return current;
    if (current) {
      group.remove(current);
      current.dispose();
    }
    const mesh = new InstancedMesh(geometries[name], material, Math.max(16, needed * 2));
    mesh.castShadow = true;
    mesh.receiveShadow = true;
    mesh.frustumCulled = false;
    mesh.count = 0;
    group.add(mesh);
    meshes[name] = mesh;
    return mesh;
  };
  const light = new Color(0xb98a4f), dark = new Color(0x8f6a3a);
  const scrapLight = new Color(0x9c8f76), scrapDark = new Color(0x7d7160);
  const dummy = new Object3D();
  const colour = new Color();
  let zonesRef: readonly ZoneRecord[] | null = null;
  let bedsRef: readonly BedRecord[] | null = null;
  let counts = { crates: 0, lids: 0, goods: 0, beds: 0 };

  const topAt = (x: number, y: number): number => {
    const tx = Math.round(x), ty = Math.round(y);
    return (source.heightAt(tx, ty) + 1) * TILE + (source.hasFloor(tx, ty) ? FLOOR_THICKNESS : 0);
  };

  const layCrates = (zones: readonly ZoneRecord[]): void => {
    const all: Array<{ crate: CrateLayout; scrap: boolean }> = [];
    for (const z of zones) {
      const scrap = z.filter['scrap'] === true;
      for (const crate of crateLayout(world.seed, z.tiles, z.goods, { scrap })) all.push({ crate, scrap });
    }
    const body = ensure('body', all.length);
    const bins = ensure('scrapBody', all.length);
    const lid = ensure('lid', all.length);
    const heaps = ensure('heap', all.length * 3);
    let crates = 0, binCount = 0, lids = 0, goods = 0;
    all.forEach(({ crate, scrap }) => {
      const cx = originX + (crate.x + 0.5 + crate.offsetX) * TILE;
      const cz = originZ + (crate.y + 0.5 + crate.offsetY) * TILE;
      const base = Math.min(...crate.tiles.map(([x, y]) => topAt(x, y)));
      dummy.position.set(cx, base, cz);
      dummy.rotation.set(0, crate.yaw, 0);
      dummy.scale.set(crate.width, crate.height, crate.width);
      dummy.updateMatrix();
      if (scrap) {
        bins.setMatrixAt(binCount, dummy.matrix);
        bins.setColorAt(binCount++, crate.dark ? scrapDark : scrapLight);
      } else {
        body.setMatrixAt(crates, dummy.matrix);
        body.setColorAt(crates++, crate.dark ? dark : light);
      }
      if (crate.lid) {
        lid.setMatrixAt(lids, dummy.matrix);
        lid.setColorAt(lids, crate.dark ? dark : light);
        lids++;
      }
      const inner = crate.width * 0.92;
      const spots = SPOTS[crate.goods.length - 1] ?? [];
      crate.goods.forEach((g, k) => {
        const [ox, oz] = spots[k]!;
        const fit = FIT[crate.goods.length - 1]! * inner * LEVEL_SCALE[g.level - 1]!;
        const h = Math.min(fit * 0.6, crate.height / 2);
        const c = Math.cos(crate.yaw), s = Math.sin(crate.yaw);
        const lx = (ox * inner) / 2, lz = (oz * inner) / 2;
        dummy.position.set(cx + lx * c + lz * s, base + crate.height * 0.92 - h * (0.75 + LEVEL_SINK[g.level - 1]!), cz - lx * s + lz * c);
        dummy.rotation.set(0, crate.yaw + k * 1.3, 0);
        dummy.scale.set(fit, h, fit);
        dummy.updateMatrix();
        heaps.setMatrixAt(goods, dummy.matrix);
        heaps.setColorAt(goods, colour.set(GOOD_COLOURS[g.good] ?? 0xa08a6a));
        goods++;
      });
    });
    for (const [m, n] of [[body, crates], [bins, binCount], [lid, lids], [heaps, goods]] as const) {
      m.count = n;
      m.instanceMatrix.needsUpdate = true;
      if (m.instanceColor) m.instanceColor.needsUpdate = true;
    }
    counts = { ...counts, crates: all.length, lids, goods };
  };

  const layBeds = (beds: readonly BedRecord[]): void => {
    const mats = ensure('mat', beds.length);
    const bolsters = ensure('bolster', beds.length);
    beds.forEach((bed, i) => {
      const m = bedMat(bed.x, bed.y, bed.orientation as Facing);
      const cx = originX + (m.x0 + m.w / 2) * TILE, cz = originZ + (m.y0 + m.d / 2) * TILE;
      dummy.position.set(cx, topAt(bed.x, bed.y), cz);
      dummy.rotation.set(0, facingTurn(bed.orientation as Facing), 0);
      dummy.scale.set(1, 1, 1);
      dummy.updateMatrix();
      mats.setMatrixAt(i, dummy.matrix);
      bolsters.setMatrixAt(i, dummy.matrix);
    });
    for (const m of [mats, bolsters]) {
      m.count = beds.length;
      m.instanceMatrix.needsUpdate = true;
    }
    counts = { ...counts, beds: beds.length };
  };

  return {
    group,
    update() {
      const zones = source.zones();
      // The colony facade hands out a new list only when its zones version moved.
      if (zones !== zonesRef) {
        zonesRef = zones;
        layCrates(zones);
      }
      const beds = source.beds();
      if (beds !== bedsRef) {
        bedsRef = beds;
        layBeds(beds);
      }
    },
    prewarm(renderer, scene, camera) {
      prewarmMaterials(renderer, scene, camera, [{ material, instanced: true, coloured: true }, { material, instanced: true }]);
    },
    readout() {
      const drawCalls = Object.values(meshes).filter((m) => m && m.count > 0).length;
      return { ...counts, drawCalls };
    },
    dispose() {
      for (const m of Object.values(meshes)) m?.dispose();
      for (const g of Object.values(geometries)) g.dispose();
      material.dispose();
      group.removeFromParent();
    },
  };
}

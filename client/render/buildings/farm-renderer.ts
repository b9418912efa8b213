// Farm plots on screen: soil beds merged per group of touching plots (cached by the group's key), ghost
// beds for planned plots, and the grain of every plot as two instanced meshes (blades and heads), posed
// from the plot rows each frame so growth and harvests show as they happen. A plot being worked is asked
// for by `cropObjectAt`: its clumps move out of the shared meshes into a standalone group of their own
// (which the work wiggle shakes), and back at the first update after nobody asked for it.

import { Color, DoubleSide, Group, InstancedMesh, Matrix4, Mesh, Object3D, type BufferGeometry, type Camera, type Scene, type WebGLRenderer } from 'three';
import { prewarmMaterials } from './prewarm';
import type { PlotRows } from '../../engine/farming';
import { buildGrassTuft } from '../flora/flora-shapes';
import { makeLitMaterial } from '../lit-material';
import { CLUMPS, CROP_COLOURS, SOIL_HEIGHT, clumpLooks, cropClumps, type Clump } from './crop-layout';
import { valueNoise } from './floor-geometry';
import { ghostMaterial } from './ghost-material';
import { createMeshBuilder, scaleRgb, type MeshBuilder, type Vec3 } from './mesh-builder';
import { geometryOf } from './structure-renderer';
import { TILE, linearRgb, tileHash } from './structure-tone';

export interface FarmSource {
  readonly span: number;
  readonly plotStates: readonly string[];
  plots(): PlotRows;
}

export interface FarmRenderer {
  readonly group: Group;
  update(): void;
  /**
   * The crop of the plot covering a tile as a standalone group (its clumps leave the shared meshes), or
   * null where no grain stands. Kept while asked for every frame; set back at the first update after.
   */
  cropObjectAt(x: number, y: number): Group | null;
  /** `clumps` counts every clump drawn; `shared` those in the shared meshes, `promoted` the plots standing alone. */
  readout(): { plots: number; beds: number; clumps: number; cut: number; shared: number; promoted: number };
  prewarm(renderer: WebGLRenderer, scene: Scene, camera: Camera): void;
  dispose(): void;
}

interface PlotRow {
  x: number;
  y: number;
  state: string;
  stage: number;
  growth: number;
  pendingHarvest: number;
  harvestTotal: number;
}

/** A soil bed over the tiles of touching plots: furrows along its longer side, lips down to the ground. */
export function buildSoilBed(plots: ReadonlyArray<{ x: number; y: number }>, span: number, seed: number, originX: number, originZ: number, heightAt: (x: number, y: number) => number): MeshBuilder {
  const b = createMeshBuilder();
  const soil = linearRgb(CROP_COLOURS.soil);
  const tiles = new Set<string>();
  let minX = Infinity, maxX = -Infinity, minY = Infinity, maxY = -Infinity;
  for (const p of plots) {
    for (let dy = 0; dy < span; dy++) for (let dx = 0; dx < span; dx++) tiles.add(`${p.x + dx},${p.y + dy}`);
    minX = Math.min(minX, p.x); maxX = Math.max(maxX, p.x + span - 1);
    minY = Math.min(minY, p.y); maxY = Math.max(maxY, p.y + span - 1);
  }
  const alongX = maxX - minX >= maxY - minY;
  const phase = tileHash(seed, minX, minY, 71) * Math.PI * 2;
  const base = (heightAt(plots[0]!.x, plots[0]!.y) + 1) * TILE;
  const top = base + SOIL_HEIGHT;
  const furrow = (sx: number, sz: number): number => Math.sin((2 * Math.PI * (alongX ? sz : sx)) / 0.21 + phase);
  const point = (sx: number, sz: number): Vec3 => [sx, top + 0.018 * furrow(sx, sz), sz];
  const tone = (sx: number, sz: number): number => (1 + 0.1 * furrow(sx, sz)) * (1 + 0.13 * (2 * valueNoise(seed, (sx / TILE) * 1.4, (sz / TILE) * 1.4, 11) - 1));
  const n = 5;
  for (const key of tiles) {
    const [tx, ty] = key.split(',').map(Number) as [number, number];
    const x0 = originX + tx * TILE, z0 = originZ + ty * TILE;
    for (let j = 0; j < n; j++) {
      for (let i = 0; i < n; i++) {
        const ax = x0 + (i / n) * TILE, bx = x0 + ((i + 1) / n) * TILE;
        const az = z0 + (j / n) * TILE, bz = z0 + ((j + 1) / n) * TILE;
        b.quad(point(ax, az), point(bx, az), point(bx, bz), point(ax, bz), scaleRgb(soil, tone((ax + bx) / 2, (az + bz) / 2)), [0, 1, 0]);
      }
    }
    // Lips on the outer edges, sloping from the bed top to the ground just outside.
    for (const [dx, dy, side] of [[0, -1, 'n'], [1, 0, 'e'], [0, 1, 's'], [-1, 0, 'w']] as const) {
      if (tiles.has(`${tx + dx},${ty + dy}`)) continue;
      const outsideDrop = base - (heightAt(tx + dx, ty + dy) + 1) * TILE;
      for (let k = 0; k < n; k++) {
        const f0 = k / n, f1 = (k + 1) / n;
        const push = outsideDrop > 0.26 ? 0.02 : 0.05 + 0.07 * valueNoise(seed, (tx + f0) * 2.4, (ty + f0) * 2.4, 5);
        const lipLow = outsideDrop > 0.26 ? top - 0.26 : base;
        const edge = (f: number): [Vec3, Vec3] => {
          if (side === 'n') return [point(x0 + f * TILE, z0), [x0 + f * TILE, lipLow, z0 - push]];
          if (side === 's') return [point(x0 + f * TILE, z0 + TILE), [x0 + f * TILE, lipLow, z0 + TILE + push]];
          if (side === 'w') return [point(x0, z0 + f * TILE), [x0 - push, lipLow, z0 + f * TILE]];
          return [point(x0 + TILE, z0 + f * TILE), [x0 + TILE + push, lipLow, z0 + f * TILE]];
        };
        const [a0, a1] = edge(f0), [b0, b1] = edge(f1);
        b.quad(a0, b0, b1, a1, scaleRgb(soil, 0.8), [dx, 0.6, dy]);
      }
    }
  }
  return b;
}

/** Five grain ears around the tip of a clump, as one geometry (unit head height). */
function buildHead(): MeshBuilder {
  const b = createMeshBuilder();
  const white: Vec3 = [1, 1, 1];
  for (let k = 0; k < 5; k++) {
    const a = (k / 5) * Math.PI * 2;
    const cx = Math.cos(a) * 0.08, cz = Math.sin(a) * 0.08;
    b.box([cx - 0.025, 0, cz - 0.025], [cx + 0.025, 0.22, cz + 0.025], white);
  }
  return b;
}

export function createFarmRenderer(source: FarmSource, world: { seed: number; width: number; height: number; heightAt(x: number, y: number): number }): FarmRenderer {
  const group = new Group();
  group.name = 'farms';
  const originX = -(world.width * TILE) / 2;
  const originZ = -(world.height * TILE) / 2;
  const soilMaterial = makeLitMaterial({ vertexColors: true, flatShading: true });
  const bladeMaterial = makeLitMaterial({ vertexColors: true, side: DoubleSide, flatShading: true });
  const headMaterial = makeLitMaterial({ vertexColors: true, flatShading: true });
  const bladeGeometry: BufferGeometry = buildGrassTuft({ blades: 12, spread: 0.3, lean: 0.07, bend: 0.16 });
  const headGeometry = geometryOf(buildHead());
  let capacity = 0;
  let blades: InstancedMesh | null = null;
  let heads: InstancedMesh | null = null;
  const beds = new Map<string, Mesh>();
  const clumpCache = new Map<string, Clump[]>();
  const colours = {
    crop: new Color(CROP_COLOURS.crop),
    ripe: new Color(CROP_COLOURS.ripe),
    grain: new Color(CROP_COLOURS.grain),
    withered: new Color(CROP_COLOURS.withered),
  };
  const dummy = new Object3D();
  const head = new Matrix4();
  const colour = new Color();
  let stats = { plots: 0, beds: 0, clumps: 0, cut: 0, shared: 0, promoted: 0 };
  let rows: PlotRow[] = [];
  // Plots standing alone (being worked), by "x,y" of the plot; those asked for since the last update.
  const promoted = new Map<string, { group: Group; blades: InstancedMesh; heads: InstancedMesh }>();
  const touched = new Set<string>();

  const ensure = (needed: number): void => {
    if (needed <= capacity && blades && heads) return;
    capacity = Math.max(needed, capacity * 2, 64);
    for (const m of [blades, heads]) {
      if (!m) continue;
      group.remove(m);
      m.dispose();
    }
    blades = new InstancedMesh(bladeGeometry, bladeMaterial, capacity);
    heads = new InstancedMesh(headGeometry, headMaterial, capacity);
    for (const m of [blades, heads]) {
      m.castShadow = true;
      m.receiveShadow = true;
      m.frustumCulled = false;
      m.count = 0;
      group.add(m);
    }
  };

  const readRows = (): PlotRow[] => {
    const { values, stride, fields } = source.plots();
    const out: PlotRow[] = [];
    for (let at = 0; at + stride <= values.length; at += stride) {
      out.push({
        x: values[at + fields.x]!,
        y: values[at + fields.y]!,
        state: source.plotStates[values[at + fields.state]!] ?? 'planned',
        stage: values[at + fields.stage]!,
        growth: values[at + fields.growth]!,
        pendingHarvest: values[at + fields.pendingHarvest]!,
        harvestTotal: values[at + fields.harvestTotal]!,
      });
    }
    return out;
  };

  const updateBeds = (rows: readonly PlotRow[]): void => {
    const span = source.span;
    // Groups of edge-adjacent plots of equal height (adjacent by their span); planned plots stand alone as ghosts.
    const laid = rows.filter((r) => r.state !== 'planned');
    const byKey = new Map(laid.map((r, i) => [`${r.x},${r.y}`, i]));
    const seen = new Set<number>();
    const keys = new Set<string>();
    for (let i = 0; i < laid.length; i++) {
      if (seen.has(i)) continue;
      seen.add(i);
      const members = [laid[i]!];
      const h = world.heightAt(laid[i]!.x, laid[i]!.y);
      for (let q = 0; q < members.length; q++) {
        const m = members[q]!;
        for (const [dx, dy] of [[span, 0], [-span, 0], [0, span], [0, -span]] as const) {
          const j = byKey.get(`${m.x + dx},${m.y + dy}`);
          if (j === undefined || seen.has(j) || world.heightAt(laid[j]!.x, laid[j]!.y) !== h) continue;
          seen.add(j);
          members.push(laid[j]!);
        }
      }
      members.sort((a, b) => a.y - b.y || a.x - b.x);
      keys.add('b:' + h + ':' + members.map((m) => `${m.x},${m.y}`).join(';'));
    }
    for (const r of rows) if (r.state === 'planned') keys.add(`p:${world.heightAt(r.x, r.y)}:${r.x},${r.y}`);
    for (const [key, mesh] of beds) {
      if (keys.has(key)) continue;
      group.remove(mesh);
      mesh.geometry.dispose();
      beds.delete(key);
    }
    for (const key of keys) {
      if (beds.has(key)) continue;
      const [kind, , list] = key.split(':') as [string, string, string];
      const plots = list.split(';').map((p) => {
        const [x, y] = p.split(',').map(Number) as [number, number];
        return { x, y };
      });
      const builder = buildSoilBed(plots, span, world.seed, originX, originZ, world.heightAt);
      const mesh = new Mesh(geometryOf(builder), kind === 'p' ? ghostMaterial() : soilMaterial);
      mesh.receiveShadow = kind !== 'p';
      mesh.name = kind === 'p' ? 'planned-plot' : 'soil-bed';
      group.add(mesh);
      beds.set(key, mesh);
    }
  };

  const plotPlace = (r: PlotRow): { cx: number; cz: number; ground: number } => ({
    cx: originX + (r.x + (source.span - 1) / 2 + 0.5) * TILE,
    cz: originZ + (r.y + (source.span - 1) / 2 + 0.5) * TILE,
    ground: (world.heightAt(r.x, r.y) + 1) * TILE + SOIL_HEIGHT,
  });

  const dropPromoted = (key: string, entry: { group: Group; blades: InstancedMesh; heads: InstancedMesh }): void => {
    group.remove(entry.group);
    entry.blades.dispose();
    entry.heads.dispose();
    promoted.delete(key);
  };

  /** Poses every clump: a promoted plot's in its own meshes (about its centre), the rest in the shared ones. */
  const lay = (): void => {
    ensure(rows.length * 7);
    let n = 0;
    let all = 0;
    let cutTotal = 0;
    const span = source.span;
    const scale = span * TILE;
    for (const r of rows) {
      const key = `${r.x},${r.y}`;
      let clumps = clumpCache.get(key);
      if (!clumps) clumpCache.set(key, (clumps = cropClumps(world.seed, r.x, r.y)));
      const looks = clumpLooks(r, clumps);
      const alone = promoted.get(key);
      const place = plotPlace(r);
      // Alone, the plot's own group stands at its centre on the soil.
      const cx = alone ? 0 : place.cx, cz = alone ? 0 : place.cz, ground = alone ? 0 : place.ground;
      const bladeMesh = alone ? alone.blades : blades!;
      const headMesh = alone ? alone.heads : heads!;
      let k = alone ? 0 : n;
      clumps.forEach((c, i) => {
        const look = looks[i]!;
        if (!look.visible) return;
        if (look.cut) cutTotal++;
        dummy.position.set(cx + c.x * scale, ground, cz + c.z * scale);
        dummy.rotation.set(0, c.yaw, 0);
        dummy.scale.set(look.blade[0] * scale, look.blade[1] * scale, look.blade[2] * scale);
        dummy.updateMatrix();
        bladeMesh.setMatrixAt(k, dummy.matrix);
        const blade = look.withered ? colours.withered : colour.copy(colours.crop).lerp(colours.ripe, look.ripeness);
        bladeMesh.setColorAt(k, blade);
        // The head rides on the blades' tips, its height by the head factor (0 hides it).
        const headHeight = look.head > 0 ? look.head * c.rest * 0.42 : 0;
        dummy.position.y = ground + look.blade[1] * scale * 0.85;
        dummy.scale.set(c.size * scale * 0.4, Math.max(headHeight, 1e-4) * scale, c.size * scale * 0.4);
        if (look.head <= 0) dummy.scale.setScalar(0);
        dummy.updateMatrix();
        head.copy(dummy.matrix);
        headMesh.setMatrixAt(k, head);
        headMesh.setColorAt(k, look.withered ? colours.withered : colour.copy(colours.crop).lerp(colours.grain, look.ripeness));
        k++;
        all++;
      });
      if (alone) {
        for (const m of [alone.blades, alone.heads]) {
          m.count = k;
          m.instanceMatrix.needsUpdate = true;
          if (m.instanceColor) m.instanceColor.needsUpdate = true;
        }
      } else {
        n = k;
      }
    }
    for (const m of [blades!, heads!]) {
      m.count = n;
      m.instanceMatrix.needsUpdate = true;
      if (m.instanceColor) m.instanceColor.needsUpdate = true;
    }
    stats = { plots: rows.length, beds: beds.size, clumps: all, cut: cutTotal, shared: n, promoted: promoted.size };
  };

  return {
    group,
    update() {
      rows = readRows();
      updateBeds(rows);
      // Plots nobody worked on since the last update go back into the shared meshes.
      for (const [key, entry] of promoted) {
        if (touched.has(key) && rows.some((r) => `${r.x},${r.y}` === key)) continue;
        dropPromoted(key, entry);
      }
      touched.clear();
      lay();
    },
    cropObjectAt(x, y) {
      const span = source.span;
      const r = rows.find((p) => x >= p.x && x < p.x + span && y >= p.y && y < p.y + span);
      if (!r || !(r.state === 'growing' || r.state === 'mature' || r.state === 'withered')) return null;
      const key = `${r.x},${r.y}`;
      touched.add(key);
      const existing = promoted.get(key);
      if (existing) return existing.group;
      const alone = new Group();
      alone.name = 'crop-plot';
      const place = plotPlace(r);
      alone.position.set(place.cx, place.ground, place.cz);
      const make = (geometry: BufferGeometry, material: typeof bladeMaterial): InstancedMesh => {
        const mesh = new InstancedMesh(geometry, material, CLUMPS);
        mesh.castShadow = true;
        mesh.receiveShadow = true;
        mesh.frustumCulled = false;
        mesh.count = 0;
        alone.add(mesh);
        return mesh;
      };
      const entry = { group: alone, blades: make(bladeGeometry, bladeMaterial), heads: make(headGeometry, headMaterial) };
      promoted.set(key, entry);
      group.add(alone);
      // Out of the shared meshes at once, so the plot is never drawn twice.
      lay();
      return alone;
    },
    readout: () => ({ ...stats }),
    prewarm(renderer, scene, camera) {
      prewarmMaterials(renderer, scene, camera, [
        { material: soilMaterial },
        { material: ghostMaterial() },
        { material: bladeMaterial, instanced: true, coloured: true },
        { material: headMaterial, instanced: true, coloured: true },
      ]);
    },
    dispose() {
      for (const mesh of beds.values()) mesh.geometry.dispose();
      beds.clear();
      for (const [key, entry] of promoted) dropPromoted(key, entry);
      for (const m of [blades, heads]) m?.dispose();
      bladeGeometry.dispose();
      headGeometry.dispose();
      soilMaterial.dispose();
      bladeMaterial.dispose();
      headMaterial.dispose();
      group.removeFromParent();
    },
  };
}

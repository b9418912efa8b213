// Farm plots on screen: soil beds merged per group of touching plots (cached by the group's key), ghost
// beds for planned plots, and the grain of every plot as two instanced meshes (blades and heads), posed
// from the plot rows each frame so growth and harvests show as they happen.

import { Color, DoubleSide, Group, InstancedMesh, Matrix4, Mesh, Object3D, type BufferGeometry, type Camera, type Scene, type WebGLRenderer } from 'three';
import { prewarmMaterials } from './prewarm';
import type { PlotRows } from '../../engine/farming';
import { buildGrassTuft } from '../flora/flora-shapes';
import { makeLitMaterial } from '../lit-material';
import { CROP_COLOURS, SOIL_HEIGHT, clumpLooks, cropClumps, type Clump } from './crop-layout';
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
  readout(): { plots: number; beds: number; clumps: number; cut: number };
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
  let stats = { plots: 0, beds: 0, clumps: 0, cut: 0 };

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

  return {
    group,
    update() {
      const rows = readRows();
      updateBeds(rows);
      ensure(rows.length * 7);
      let n = 0;
      let cutTotal = 0;
      const span = source.span;
      for (const r of rows) {
        const key = `${r.x},${r.y}`;
        let clumps = clumpCache.get(key);
        if (!clumps) clumpCache.set(key, (clumps = cropClumps(world.seed, r.x, r.y)));
        const looks = clumpLooks(r, clumps);
        const scale = span * TILE;
        const cx = originX + (r.x + (span - 1) / 2 + 0.5) * TILE;
        const cz = originZ + (r.y + (span - 1) / 2 + 0.5) * TILE;
        const ground = (world.heightAt(r.x, r.y) + 1) * TILE + SOIL_HEIGHT;
        clumps.forEach((c, i) => {
          const look = looks[i]!;
          if (!look.visible) return;
          if (look.cut) cutTotal++;
          dummy.position.set(cx + c.x * scale, ground, cz + c.z * scale);
          dummy.rotation.set(0, c.yaw, 0);
          dummy.scale.set(look.blade[0] * scale, look.blade[1] * scale, look.blade[2] * scale);
          dummy.updateMatrix();
          blades!.setMatrixAt(n, dummy.matrix);
          const blade = look.withered ? colours.withered : colour.copy(colours.crop).lerp(colours.ripe, look.ripeness);
          blades!.setColorAt(n, blade);
          // The head rides on the blades' tips, its height by the head factor (0 hides it).
          const headHeight = look.head > 0 ? look.head * c.rest * 0.42 : 0;
          dummy.position.y = ground + look.blade[1] * scale * 0.85;
          dummy.scale.set(c.size * scale * 0.4, Math.max(headHeight, 1e-4) * scale, c.size * scale * 0.4);
          if (look.head <= 0) dummy.scale.setScalar(0);
          dummy.updateMatrix();
          head.copy(dummy.matrix);
          heads!.setMatrixAt(n, head);
          heads!.setColorAt(n, look.withered ? colours.withered : colour.copy(colours.crop).lerp(colours.grain, look.ripeness));
          n++;
        });
      }
      for (const m of [blades!, heads!]) {
        m.count = n;
        m.instanceMatrix.needsUpdate = true;
        if (m.instanceColor) m.instanceColor.needsUpdate = true;
      }
      stats = { plots: rows.length, beds: beds.size, clumps: n, cut: cutTotal };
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

// Crafting stations (bench, forge), weapon racks, and the weapons and tools lying on the ground, before a
// station, on a rack's slots or in a scrap bin. Everything is instanced per model: one draw per station
// type and for the racks, and per item model (type and broken state) one draw for its wood-like parts and
// one for its steel (standard material, so it keeps its sheen under the lambert model). Wear tints each
// item through its instance colour. The item models are the colonists' own (client/render/items/
// item-models.ts), shown whole; items in a colonist's hands are the colonist renderer's.

import { BufferGeometry, Color, Euler, Group, Matrix4, MeshBasicMaterial, Quaternion, Vector3, type Material } from 'three';
import type { EquipmentItems, ItemRecord, RackRecord, StationRecord } from '../../engine/equipment';
import type { ZoneRecord } from '../../engine/colony';
import { createInstanceBatch, type InstanceBatch } from '../effects/instance-batch';
import { makeLitMaterial, makeStandardMaterial } from '../lit-material';
import { itemGeometries, itemModel, wearTint } from '../items/item-models';

type ItemKind = 'weapon' | 'tool';
import { createMeshBuilder, type MeshBuilder, type Rgb } from './mesh-builder';
import { geometryOf } from './structure-renderer';
import type { WarmEntry } from './prewarm';
import { FLOOR_THICKNESS, TILE, linearRgb } from './structure-tone';
import { crateLayout, type Facing } from './storage-layout';
import {
  RACK_ACROSS, RACK_HIGH, RACK_LEAN, RACK_LENGTH, RACK_LOW, groundItemPlace, rackCentre, rackSlotOffset, scrapOrder, scrapSlot,
  stationItemOffset, stationTurn, type ScrapEntry,
} from './furniture-layout';

const c = (hex: number): Rgb => linearRgb(hex);

/** The bench, scaled 1.5 whole, built facing north (−z): legs, shelf, top, workpiece and vise. */
export function benchGeometry(): BufferGeometry {
  const b = createMeshBuilder();
  const s = 1.5, legs = c(0x6b4a2c);
  const box = (min: [number, number, number], max: [number, number, number], colour: Rgb): void =>
    b.box([min[0] * s, min[1] * s, min[2] * s], [max[0] * s, max[1] * s, max[2] * s], colour);
  for (const x of [-0.225, 0.225]) for (const z of [-0.105, 0.105]) box([x - 0.025, 0, z - 0.025], [x + 0.025, 0.21, z + 0.025], legs);
  box([-0.23, 0.21 * 0.32 - 0.015, -0.11], [0.23, 0.21 * 0.32 + 0.015, 0.11], legs);
  box([-0.25, 0.21, -0.13], [0.25, 0.26, 0.13], c(0xc2a877));
  box([-0.2, 0.26, -0.044], [0.15, 0.295, 0.044], c(0xd8c197));
  box([0.18, 0.26, -0.07], [0.25, 0.36, 0.07], c(0x4a4a4e));
  return geometryOf(b);
}

/** The forge without its coals: stone base, hood and chimney at the back, a stump and a three-block anvil. */
export function forgeGeometry(): BufferGeometry {
  const b = createMeshBuilder();
  const stone = c(0x73695f), hood = c(0x4f463d), anvil = c(0x33363b);
  b.box([-0.12 - 0.17, 0, -0.18], [-0.12 + 0.17, 0.3, 0.18], stone);
  b.box([-0.12 - 0.136, 0.3, 0.08], [-0.12 + 0.136, 0.64, 0.18], hood);
  b.box([-0.17, 0.64, 0.08], [-0.07, 0.76, 0.18], hood);
  b.box([0.24 - 0.085, 0, -0.085], [0.24 + 0.085, 0.2, 0.085], c(0x6b4a2c));
  b.box([0.24 - 0.075, 0.2, -0.06], [0.24 + 0.075, 0.26, 0.06], anvil);
  b.box([0.24 - 0.13, 0.26, -0.06], [0.24 + 0.13, 0.32, 0.06], anvil);
  b.box([0.24 + 0.13, 0.275, -0.035], [0.24 + 0.22, 0.32, 0.035], anvil);
  return geometryOf(b);
}

export function coalsGeometry(): BufferGeometry {
  const b = createMeshBuilder();
  b.box([-0.12 - 0.119, 0.3, -0.126], [-0.12 + 0.119, 0.35, 0.126], c(0xff5a1e), { bottom: true });
  return geometryOf(b);
}

/** A rack built along z (its length) with the low rail at −x and the high rail at +x; pegs on the high rail. */
export function rackGeometry(): BufferGeometry {
  const b: MeshBuilder = createMeshBuilder();
  const frame = c(0x6b4a2c), rails = c(0x8a6233), pegs = c(0x5f4424);
  const half = RACK_LENGTH / 2;
  for (const [x, top] of [[-RACK_ACROSS, RACK_LOW], [RACK_ACROSS, RACK_HIGH]] as const) {
    b.box([x - 0.015, top - 0.03, -half], [x + 0.015, top, half], rails);
    for (const z of [-half + 0.02, half - 0.02]) b.box([x - 0.02, 0, z - 0.02], [x + 0.02, top, z + 0.02], frame);
  }
  for (const z of [-half + 0.02, half - 0.02]) b.box([-RACK_ACROSS - 0.04, 0, z - 0.025], [RACK_ACROSS + 0.04, 0.02, z + 0.025], frame);
  for (let i = 0; i <= 6; i++) {
    const z = -0.325 + (i * 0.65) / 6;
    b.box([RACK_ACROSS - 0.008, RACK_HIGH, z - 0.008], [RACK_ACROSS + 0.008, RACK_HIGH + 0.04, z + 0.008], pegs);
  }
  return geometryOf(b);
}

interface ItemModel {
  solid: InstanceBatch | null;
  metal: InstanceBatch | null;
  bottom: number;
  geometries: BufferGeometry[];
}

export interface FurnitureSource {
  items: () => EquipmentItems;
  stations: () => readonly StationRecord[];
  racks: () => readonly RackRecord[];
  /** Stockpiles: broken items on a scrap zone's tiles go into its bins. */
  zones?: () => readonly ZoneRecord[];
}

export interface FurnitureReadout {
  benches: number;
  forges: number;
  racks: number;
  /** Items drawn by place. */
  ground: number;
  station: number;
  rack: number;
  scrap: number;
  /** Item models in use (type and broken state). */
  models: number;
  drawCalls: number;
}

export interface FurnitureRenderer {
  readonly group: Group;
  update(x: number, z: number, radius: number): void;
  readout(): FurnitureReadout;
  /** Its materials as drawn, for compiling at start (the first station or item then compiles no shader). */
  warm(): WarmEntry[];
  dispose(): void;
}

export function createFurnitureRenderer(
  source: FurnitureSource,
  world: { seed: number; width: number; height: number; heightAt(x: number, y: number): number; hasFloor(x: number, y: number): boolean },
): FurnitureRenderer {
  const group = new Group();
  group.name = 'furniture';
  const originX = -(world.width * TILE) / 2, originZ = -(world.height * TILE) / 2;
  const lit = makeLitMaterial({ vertexColors: true, flatShading: true });
  const steel = makeStandardMaterial({ vertexColors: true, flatShading: true, metalness: 0.6, roughness: 0.35 });
  const coalMaterial = new MeshBasicMaterial({ vertexColors: true });
  const geometries = { bench: benchGeometry(), forge: forgeGeometry(), coals: coalsGeometry(), rack: rackGeometry() };
  const batch = (geometry: BufferGeometry, material: Material, name: string, colours = false): InstanceBatch =>
    createInstanceBatch(group, geometry, material, { castShadow: true, receiveShadow: true, capacity: 8, name, colours });
  const benches = batch(geometries.bench, lit, 'benches');
  const forges = batch(geometries.forge, lit, 'forges');
  const coals = batch(geometries.coals, coalMaterial, 'forge-coals');
  const racks = batch(geometries.rack, lit, 'racks');
  const models = new Map<string, ItemModel>();
  const modelOf = (kind: ItemKind, type: string, broken: boolean): ItemModel => {
    const key = `${kind}:${type}:${broken ? 1 : 0}`;
    let model = models.get(key);
    if (!model) {
      const baked = itemGeometries(itemModel(kind, type, broken), false);
      model = {
        solid: baked.solid ? createInstanceBatch(group, baked.solid, lit, { castShadow: true, colours: true, capacity: 8, name: `item:${key}` }) : null,
        metal: baked.metal ? createInstanceBatch(group, baked.metal, steel, { castShadow: true, colours: true, capacity: 8, name: `item:${key}:steel` }) : null,
        bottom: baked.bottom,
        geometries: [baked.solid, baked.metal].filter((g): g is BufferGeometry => g !== null),
      };
      models.set(key, model);
    }
    return model;
  };

  const topAt = (x: number, y: number): number =>
    (world.heightAt(x, y) + 1) * TILE + (world.hasFloor(x, y) ? FLOOR_THICKNESS : 0);
  const sceneX = (x: number): number => originX + (x + 0.5) * TILE;
  const sceneZ = (y: number): number => originZ + (y + 0.5) * TILE;

  const m = new Matrix4();
  const local = new Matrix4();
  const q = new Quaternion();
  const e = new Euler();
  const at = new Vector3();
  const one = new Vector3(1, 1, 1);
  const tint = new Color();
  let seen: unknown[] = [];
  let lastTarget = { x: NaN, z: NaN, radius: NaN };
  let counts: FurnitureReadout = { benches: 0, forges: 0, racks: 0, ground: 0, station: 0, rack: 0, scrap: 0, models: 0, drawCalls: 0 };

  const put = (item: ItemRecord, kind: ItemKind, matrix: Matrix4): void => {
    const broken = !(item.durability > 0);
    const model = modelOf(kind, item.type, broken);
    const k = wearTint(item.durability, item.maximum);
    tint.setRGB(k, k, k);
    model.solid?.add(matrix, tint);
    model.metal?.add(matrix, tint);
  };

  const layout = (x: number, z: number, radius: number): void => {
    const reach = (sx: number, sz: number, margin: number): boolean =>
      !Number.isFinite(radius) || Math.hypot(sx - x, sz - z) <= radius + margin;
    for (const b of [benches, forges, coals, racks]) b.begin();
    for (const model of models.values()) {
      model.solid?.begin();
      model.metal?.begin();
    }
    const next: FurnitureReadout = { benches: 0, forges: 0, racks: 0, ground: 0, station: 0, rack: 0, scrap: 0, models: 0, drawCalls: 0 };
    const stations = new Map<number, StationRecord>();
    for (const s of source.stations()) {
      stations.set(s.id, s);
      const sx = sceneX(s.x), sz = sceneZ(s.y);
      if (!reach(sx, sz, 1)) continue;
      m.compose(at.set(sx, topAt(s.x, s.y), sz), q.setFromEuler(e.set(0, stationTurn(s.orientation as Facing), 0)), one);
      if (s.type === 'forge') {
        forges.add(m);
        coals.add(m);
        next.forges++;
      } else {
        benches.add(m);
        next.benches++;
      }
    }
    const rackById = new Map<number, RackRecord>();
    for (const r of source.racks()) {
      rackById.set(r.id, r);
      const centre = rackCentre(r as { x: number; y: number; orientation: Facing });
      const sx = sceneX(centre.x), sz = sceneZ(centre.y);
      if (!reach(sx, sz, 1)) continue;
      m.compose(at.set(sx, topAt(centre.x, centre.y), sz), q.setFromEuler(e.set(0, stationTurn(r.orientation as Facing), 0)), one);
      racks.add(m);
      next.racks++;
    }
    // Scrap bins: the bins of every scrap zone, found by tile.
    const bins = new Map<number, { sx: number; sz: number; base: number; yaw: number; width: number; height: number; entries: ScrapEntry[] }>();
    const binOfTile = new Map<number, number>();
    const binList: Array<{ sx: number; sz: number; base: number; yaw: number; width: number; height: number; entries: ScrapEntry[] }> = [];
    for (const zone of source.zones?.() ?? []) {
      if (zone.filter['scrap'] !== true) continue;
      for (const crate of crateLayout(world.seed, zone.tiles, {}, { scrap: true })) {
        const bin = {
          sx: originX + (crate.x + 0.5 + crate.offsetX) * TILE,
          sz: originZ + (crate.y + 0.5 + crate.offsetY) * TILE,
          base: Math.min(...crate.tiles.map(([tx, ty]) => topAt(tx, ty))),
          yaw: crate.yaw,
          width: crate.width,
          height: crate.height,
          entries: [] as ScrapEntry[],
        };
        for (const [tx, ty] of crate.tiles) binOfTile.set(ty * world.width + tx, binList.length);
        binList.push(bin);
      }
    }
    binList.forEach((b, i) => bins.set(i, b));
    const byStation = new Map<number, Array<{ item: ItemRecord; kind: ItemKind }>>();
    const all = source.items();
    const lists: Array<[ItemKind, readonly ItemRecord[]]> = [['weapon', all.weapons], ['tool', all.tools]];
    const byId = { weapon: new Map<number, ItemRecord>(), tool: new Map<number, ItemRecord>() };
    for (const [kind, list] of lists) {
      for (const item of list) {
        byId[kind].set(item.id, item);
        const where = item.location;
        if (!where) continue;
        if (where.kind === 'ground') {
          const bin = binOfTile.get(where.y * world.width + where.x);
          if (bin !== undefined && !(item.durability > 0)) {
            bins.get(bin)!.entries.push({ kind, id: item.id });
            continue;
          }
          const sx = sceneX(where.x), sz = sceneZ(where.y);
          if (!reach(sx, sz, 1)) continue;
          const place = groundItemPlace(kind, item.id);
          const model = modelOf(kind, item.type, !(item.durability > 0));
          m.compose(at.set(sx + place.dx, topAt(where.x, where.y) + 0.01 - model.bottom, sz + place.dz), q.setFromEuler(e.set(0, place.yaw, 0)), one);
          put(item, kind, m);
          next.ground++;
        } else if (where.kind === 'station') {
          let l = byStation.get(where.id);
          if (!l) byStation.set(where.id, (l = []));
          l.push({ item, kind });
        } else if (where.kind === 'rack' && kind === 'weapon') {
          const rack = rackById.get(where.id);
          if (!rack) continue;
          const centre = rackCentre(rack as { x: number; y: number; orientation: Facing });
          const sx = sceneX(centre.x), sz = sceneZ(centre.y);
          if (!reach(sx, sz, 1)) continue;
          // In the rack's frame: at the slot, leaning from the low rail up to the high one; bows upright.
          m.compose(at.set(sx, topAt(centre.x, centre.y), sz), q.setFromEuler(e.set(0, stationTurn(rack.orientation as Facing), 0)), one);
          local.compose(
            at.set(0, (RACK_LOW + RACK_HIGH) / 2 + 0.02, rackSlotOffset(where.slot)),
            q.setFromEuler(e.set(item.type === 'bow' ? Math.PI / 2 : 0, 0, RACK_LEAN, 'ZYX')),
            one,
          );
          m.multiply(local);
          put(item, kind, m);
          next.rack++;
        }
      }
    }
    for (const [id, list] of byStation) {
      const s = stations.get(id);
      if (!s) continue;
      const sx = sceneX(s.x), sz = sceneZ(s.y);
      if (!reach(sx, sz, 1)) continue;
      const turn = stationTurn(s.orientation as Facing);
      for (const kind of ['weapon', 'tool'] as const) {
        const mine = list.filter((l) => l.kind === kind).sort((a, b) => a.item.id - b.item.id);
        mine.forEach(({ item }, k) => {
          const off = stationItemOffset(kind, k, mine.length);
          // The model's front is −z; items lie pointing out from it, side by side.
          const lx = off.side, lz = -off.out;
          const cos = Math.cos(turn), sin = Math.sin(turn);
          const model = modelOf(kind, item.type, !(item.durability > 0));
          m.compose(
            at.set(sx + lx * cos + lz * sin, topAt(s.x, s.y) + 0.01 - model.bottom, sz - lx * sin + lz * cos),
            q.setFromEuler(e.set(0, turn + Math.PI / 2, 0)),
            one,
          );
          put(item, kind, m);
          next.station++;
        });
      }
    }
    for (const bin of bins.values()) {
      if (!reach(bin.sx, bin.sz, 1)) continue;
      scrapOrder(bin.entries).forEach((entry, i) => {
        const item = byId[entry.kind].get(entry.id)!;
        const slot = scrapSlot(i, bin.width, bin.height);
        m.compose(at.set(bin.sx, bin.base, bin.sz), q.setFromEuler(e.set(0, bin.yaw, 0)), one);
        local.compose(at.set(slot.x, slot.y, slot.z), q.setFromEuler(e.set(slot.roll, slot.yaw, slot.pitch, 'YXZ')), one);
        m.multiply(local);
        put(item, entry.kind, m);
        next.scrap++;
      });
    }
    let calls = 0;
    for (const b of [benches, forges, coals, racks]) {
      b.finish();
      if (b.count > 0) calls++;
    }
    for (const model of models.values()) {
      model.solid?.finish();
      model.metal?.finish();
      const used = (model.solid?.count ?? 0) + (model.metal?.count ?? 0) > 0;
      if (used) next.models++;
      if ((model.solid?.count ?? 0) > 0) calls++;
      if ((model.metal?.count ?? 0) > 0) calls++;
    }
    next.drawCalls = calls;
    counts = next;
  };

  return {
    group,
    update(x, z, radius) {
      // Re-laid only when a list changed (the facades hand out a new one) or the view moved a tile.
      const lists = [source.items(), source.stations(), source.racks(), source.zones?.() ?? null];
      const moved = !(Math.abs(x - lastTarget.x) < TILE && Math.abs(z - lastTarget.z) < TILE && radius === lastTarget.radius);
      if (!moved && lists.every((l, i) => l === seen[i])) return;
      seen = lists;
      lastTarget = { x, z, radius };
      layout(x, z, radius);
    },
    readout: () => counts,
    warm: () => [
      { material: lit, instanced: true },
      { material: lit, instanced: true, coloured: true },
      { material: steel, instanced: true, coloured: true },
      { material: coalMaterial, instanced: true },
    ],
    dispose() {
      for (const b of [benches, forges, coals, racks]) b.dispose();
      for (const model of models.values()) {
        model.solid?.dispose();
        model.metal?.dispose();
        for (const g of model.geometries) g.dispose();
      }
      for (const g of Object.values(geometries)) g.dispose();
      lit.dispose();
      steel.dispose();
      coalMaterial.dispose();
      group.removeFromParent();
    },
  };
}


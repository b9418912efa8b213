// Buildings on hand-made tiles over the running game's land: the browser tests and a developer use it to
// look at walls, floors, doors, palisades, gates and roofs up close without building them in the game.
// Heights come from the world; everything else from the layout given. Updated only when asked.

import type { Camera, Scene, WebGLRenderer } from 'three';
import type { EngineWorld } from '../../engine/world';
import { createSessionBuildings, type SessionBuildings } from './session-buildings';
import type { FloorName, GateRecord, LineRecord, StructureName, StructureSource } from './structure-source';
import type { BedRecord } from '../../engine/hearth';
import type { BlueprintRecord } from '../../engine/building';
import type { PileRecord, ZoneRecord } from '../../engine/colony';
import type { EquipmentItems, ItemRecord, RackRecord, StationRecord } from '../../engine/equipment';
import type { WallTorchView } from './wall-torch-renderer';
import { PLOT_ROW_FIELDS, type PlotRows } from '../../engine/farming';

/** A plot as the showcase lays it: its anchor and the state the plot rows would carry. */
export interface ShowcasePlot {
  x: number;
  y: number;
  state: 'planned' | 'tilled' | 'growing' | 'mature' | 'withered';
  stage?: number;
  growth?: number;
  pendingHarvest?: number;
  harvestTotal?: number;
}

const PLOT_STATES = ['planned', 'tilled', 'growing', 'mature', 'withered'];
const PLOT_SPAN = 3;

export interface ShowcaseLayout {
  walls?: Array<[number, number]>;
  floors?: Array<[number, number, FloorName]>;
  palisades?: Array<[number, number]>;
  doors?: LineRecord[];
  gates?: GateRecord[];
  roofs?: Array<[number, number]>;
  plots?: ShowcasePlot[];
  /** Stockpiles: tiles [x, y, section] and whole goods. */
  zones?: Array<{ tiles: Array<[number, number, number]>; goods: Record<string, number>; scrap?: boolean }>;
  beds?: Array<{ x: number; y: number; orientation: 'n' | 'e' | 's' | 'w' }>;
  piles?: Array<{ x: number; y: number; material: string; qty: number }>;
  /** Crafting stations, racks and the weapons and tools lying about, as the equipment facade lists them. */
  stations?: StationRecord[];
  racks?: RackRecord[];
  weapons?: ItemRecord[];
  tools?: ItemRecord[];
  /** The home flag's tile, and whether the colony is rallying to it. */
  flag?: { x: number; y: number; rallying?: boolean };
  /** Torches on wall tiles, by the face they hang on; lit with full fuel unless told otherwise. */
  wallTorches?: Array<{ x: number; y: number; face: 'n' | 'e' | 's' | 'w'; lit?: boolean; fuel?: number }>;
  /** Blueprints as the building facade lists them. */
  blueprints?: BlueprintRecord[];
  roofBlueprints?: BlueprintRecord[];
}

export interface BuildingShowcase {
  readonly buildings: SessionBuildings;
  set(layout: ShowcaseLayout): void;
  /** One entry per door (1: to open), then per gate (1: open). */
  setOpenings(openings: number[]): void;
  update(x: number, z: number, radius: number, dt?: number): void;
  dispose(): void;
}

function lineCells(l: LineRecord): Array<[number, number]> {
  const out: Array<[number, number]> = [];
  const n = Math.max(Math.abs(l.lastX - l.firstX), Math.abs(l.lastY - l.firstY)) + 1;
  const dx = Math.sign(l.lastX - l.firstX), dy = Math.sign(l.lastY - l.firstY);
  for (let i = 0; i < n; i++) out.push([l.firstX + dx * i, l.firstY + dy * i]);
  return out;
}

export function createBuildingShowcase(world: EngineWorld, scene: Scene, renderer?: WebGLRenderer, camera?: Camera): BuildingShowcase {
  const { width, height } = world;
  const structures = new Map<number, StructureName>();
  const floors = new Map<number, FloorName>();
  const roofs = new Set<number>();
  let doors: LineRecord[] = [];
  let gates: GateRecord[] = [];
  let openings: number[] = [];
  let version = 0;
  let plots: ShowcasePlot[] = [];
  let zones: ZoneRecord[] = [];
  let beds: BedRecord[] = [];
  let blueprints: BlueprintRecord[] = [];
  let piles: PileRecord[] = [];
  let roofBlueprints: BlueprintRecord[] = [];
  let wallTorches: WallTorchView[] = [];
  let stations: StationRecord[] = [];
  let flag: { x: number; y: number; rallyRemaining: number } | null = null;
  let racks: RackRecord[] = [];
  let items: EquipmentItems = { weapons: [], tools: [] };
  const inBounds = (x: number, y: number): boolean => Number.isInteger(x) && Number.isInteger(y) && x >= 0 && y >= 0 && x < width && y < height;
  const source: StructureSource = {
    width,
    height,
    seed: world.seed,
    inBounds,
    heightAt: (x, y) => (inBounds(x, y) ? world.views().heights[y * width + x]! : 0),
    structureAt: (x, y) => (inBounds(x, y) ? structures.get(y * width + x) ?? null : null),
    floorAt: (x, y) => (inBounds(x, y) ? floors.get(y * width + x) ?? null : null),
    roofedAt: (x, y) => inBounds(x, y) && roofs.has(y * width + x),
    version: () => version,
    doors: () => doors,
    gates: () => gates,
    openings: () => openings,
  };
  const fields = Object.fromEntries(PLOT_ROW_FIELDS.map((name, i) => [name, i])) as PlotRows['fields'];
  const buildings = createSessionBuildings({
    scene,
    source,
    renderer,
    camera,
    farming: {
      span: PLOT_SPAN,
      plotStates: PLOT_STATES,
      plots: () => {
        const values = new Float64Array(plots.length * PLOT_ROW_FIELDS.length);
        plots.forEach((p, i) => {
          const at = i * PLOT_ROW_FIELDS.length;
          values.set([p.x, p.y, PLOT_STATES.indexOf(p.state), p.stage ?? 3, p.growth ?? 1, p.pendingHarvest ?? -1, p.harvestTotal ?? 0], at);
        });
        return { values, count: plots.length, stride: PLOT_ROW_FIELDS.length, fields };
      },
    },
    storage: { zones: () => zones, beds: () => beds },
    blueprints: () => blueprints,
    piles: () => piles,
    roofBlueprints: () => roofBlueprints,
    wallTorches: () => wallTorches,
    equipment: { items: () => items, stations: () => stations, racks: () => racks },
    homeFlag: () => flag,
  });
  return {
    buildings,
    set(layout) {
      structures.clear();
      floors.clear();
      roofs.clear();
      for (const [x, y] of layout.walls ?? []) structures.set(y * width + x, 'wall');
      for (const [x, y] of layout.palisades ?? []) structures.set(y * width + x, 'palisade');
      for (const [x, y, m] of layout.floors ?? []) {
        structures.set(y * width + x, 'floor');
        floors.set(y * width + x, m);
      }
      for (const [x, y] of layout.roofs ?? []) roofs.add(y * width + x);
      doors = layout.doors ?? [];
      gates = layout.gates ?? [];
      for (const d of doors) for (const [x, y] of lineCells(d)) structures.set(y * width + x, 'door');
      for (const g of gates) for (const [x, y] of lineCells(g)) structures.set(y * width + x, 'gate');
      openings = [...doors.map(() => 0), ...gates.map(() => 0)];
      plots = layout.plots ?? [];
      wallTorches = (layout.wallTorches ?? []).map((t, i) => ({ id: i + 1, x: t.x, y: t.y, face: t.face, lit: t.lit ?? true, fuel: t.fuel ?? 12 }));
      stations = layout.stations ?? [];
      flag = layout.flag ? { x: layout.flag.x, y: layout.flag.y, rallyRemaining: layout.flag.rallying ? 30 : 0 } : null;
      racks = layout.racks ?? [];
      items = { weapons: layout.weapons ?? [], tools: layout.tools ?? [] };
      piles = (layout.piles ?? []).map((p, i) => ({ id: i + 1, ...p }));
      blueprints = (layout.blueprints ?? []).map((b) => ({ ...b, cells: Int32Array.from(b.cells) }));
      roofBlueprints = (layout.roofBlueprints ?? []).map((b) => ({ ...b, cells: Int32Array.from(b.cells) }));
      zones = (layout.zones ?? []).map((z, i) => ({
        id: i + 1,
        tiles: z.tiles,
        filter: { scrap: z.scrap === true },
        roofed: false,
        capacity: z.tiles.length * 25,
        stored: Object.values(z.goods).reduce((a, b) => a + b, 0),
        goods: z.goods,
      }));
      beds = (layout.beds ?? []).map((b, i) => ({ id: i + 1, x: b.x, y: b.y, orientation: b.orientation, owner: null, claimedBy: null, centerX: b.x, centerY: b.y }));
      version++;
      buildings.rescan();
    },
    setOpenings(next) {
      openings = [...next];
    },
    update(x, z, radius, dt = 1 / 60) {
      buildings.update({ x, z }, radius, dt);
    },
    dispose() {
      buildings.dispose();
    },
  };
}

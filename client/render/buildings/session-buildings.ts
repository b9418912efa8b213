// The session's buildings on screen: structures (walls, floors, paths, doors, palisades, gates) and, as
// they arrive, roofs, crops, piles and furniture. Built with the session, updated every frame with the
// camera target and stream radius, disposed with it.

import { DoubleSide, type Camera, type Scene, type WebGLRenderer } from 'three';
import { makeLitMaterial } from '../lit-material';
import type { EngineWorld } from '../../engine/world';
import { engineStructureSource, type StructureSource } from './structure-source';
import { createStructureRenderer, type StructureRenderer } from './structure-renderer';
import { createRoofRenderer, type RoofRenderer } from './roof-renderer';
import { createFarmRenderer, type FarmRenderer, type FarmSource } from './farm-renderer';
import { createStorageRenderer, type StorageRenderer, type StorageSource } from './storage-renderer';
import { createGhostRenderer, createStockpilePreview, type GhostRenderer, type StockpilePreview } from './ghost-renderer';
import type { BlueprintRecord } from '../../engine/building';
import { prewarmMaterials } from './prewarm';
import { createPileRenderer, type PileRenderer } from './pile-renderer';
import type { PileRecord } from '../../engine/colony';
import { ghostMaterial } from './ghost-material';
import { createFurnitureRenderer, type FurnitureRenderer, type FurnitureSource } from './furniture-renderer';
import { createHomeFlagRenderer, type HomeFlagRenderer } from './home-flag';
import { createWallTorchRenderer, type WallTorchRenderer, type WallTorchView } from './wall-torch-renderer';

export interface SessionBuildings {
  readonly source: StructureSource;
  readonly structures: StructureRenderer;
  readonly roofs: RoofRenderer;
  readonly farms: FarmRenderer | null;
  readonly storage: StorageRenderer | null;
  readonly ghosts: GhostRenderer | null;
  /** The stockpile tool's crate preview. */
  readonly stockpilePreview: StockpilePreview;
  readonly piles: PileRenderer | null;
  /** Torches on walls; their lights go to the shared pool through `torches.lightSources`. */
  readonly torches: WallTorchRenderer | null;
  /** Stations, racks and the weapons and tools not in anyone's hands. */
  readonly furniture: FurnitureRenderer | null;
  readonly flag: HomeFlagRenderer | null;
  update(target: { x: number; z: number }, radius: number, dt: number): void;
  /** A tile's structure (or the column under one) changed. */
  onStructureChanged(x: number, y: number): void;
  /** A tile's roof flag changed. */
  onRoofChanged(x: number, y: number): void;
  /** Every tile read afresh (a showcase that replaced its layout). */
  rescan(): void;
  dispose(): void;
}

export interface SessionBuildingsOptions {
  scene: Scene;
  world?: EngineWorld;
  /** A hand-made world instead of the engine's (showcases). */
  source?: StructureSource;
  /** For `prewarm`: compiled once at start so the first structure compiles no shader. */
  renderer?: WebGLRenderer;
  camera?: Camera;
  /** The farm plots' rows; no crops without it. */
  farming?: FarmSource;
  /** Zones (crates) and beds; none drawn without it. */
  storage?: Omit<StorageSource, 'heightAt' | 'hasFloor'>;
  /** Loose piles of goods; none drawn without it. */
  piles?: () => readonly PileRecord[];
  /** Structure and roof blueprints (the building facade's version-gated lists); no ghosts without them. */
  blueprints?: () => readonly BlueprintRecord[];
  roofBlueprints?: () => readonly BlueprintRecord[];
  /** The wall-mounted torches (the hearth's torch rows); none drawn without it. */
  wallTorches?: () => readonly WallTorchView[];
  /** Tools, weapons, stations and racks (the equipment facade's version-gated lists); scrap bins from `storage`. */
  equipment?: Omit<FurnitureSource, 'zones'>;
  /** The home flag's point and the rally's seconds left (read every frame); no flag without it. */
  homeFlag?: () => { x: number; y: number; rallyRemaining: number } | null;
  /** The placement tools' refusal colour, for the stockpile crate preview that cannot be placed. */
  blockedColour?: number;
  /** Where R (roofs) is heard; the page's window by default. */
  keyTarget?: EventTarget | null;
}

export function createSessionBuildings(options: SessionBuildingsOptions): SessionBuildings {
  const source = options.source ?? engineStructureSource(options.world!);
  const structures = createStructureRenderer(source);
  options.scene.add(structures.group);
  const canvas = options.renderer?.domElement ?? null;
  // Roof blueprint tiles as keys, re-made only when the facade hands out a new list.
  let roofList: readonly BlueprintRecord[] | null = null;
  let roofTiles = new Set<string>();
  const pendingRoofs = (): ReadonlySet<string> => {
    const list = options.roofBlueprints?.() ?? null;
    if (list !== roofList) {
      roofList = list;
      roofTiles = new Set<string>();
      for (const b of list ?? []) {
        if (b.cells.length === 0) roofTiles.add(`${b.x},${b.y}`);
        for (let i = 0; i + 1 < b.cells.length; i += 2) roofTiles.add(`${b.cells[i]},${b.cells[i + 1]}`);
      }
    }
    return roofTiles;
  };
  const roofs = createRoofRenderer(source, {
    pendingTiles: options.roofBlueprints ? pendingRoofs : undefined,
    camera: options.camera,
    viewSize: () => ({ width: canvas?.clientWidth ?? 0, height: canvas?.clientHeight ?? 0 }),
    keyTarget: options.keyTarget,
  });
  options.scene.add(roofs.group);
  const land = { seed: source.seed, width: source.width, height: source.height, heightAt: (x: number, y: number) => source.heightAt(x, y) };
  const farms = options.farming ? createFarmRenderer(options.farming, land) : null;
  if (farms) options.scene.add(farms.group);
  const storage = options.storage
    ? createStorageRenderer({
        zones: () => options.storage!.zones(),
        beds: () => options.storage!.beds(),
        heightAt: (x, y) => source.heightAt(x, y),
        hasFloor: (x, y) => source.structureAt(x, y) === 'floor',
      }, land)
    : null;
  if (storage) options.scene.add(storage.group);
  const standing = { ...land, hasFloor: (x: number, y: number) => source.structureAt(x, y) === 'floor' };
  const ghosts = options.blueprints ? createGhostRenderer(options.blueprints, { ...standing, isRoofed: (x, y) => source.roofedAt(x, y) }) : null;
  const stockpilePreview = createStockpilePreview(standing, options.blockedColour ?? 0xcc4b3a);
  options.scene.add(stockpilePreview.group);
  const piles = options.piles
    ? createPileRenderer(options.piles, { ...land, hasFloor: (x, y) => source.structureAt(x, y) === 'floor' })
    : null;
  if (piles) options.scene.add(piles.group);
  const torches = options.wallTorches ? createWallTorchRenderer({ torches: options.wallTorches, world: land }) : null;
  if (torches) options.scene.add(torches.group);
  const furniture = options.equipment
    ? createFurnitureRenderer(
        { ...options.equipment, zones: options.storage ? () => options.storage!.zones() : undefined },
        { ...land, hasFloor: (x, y) => source.structureAt(x, y) === 'floor' },
      )
    : null;
  if (furniture) options.scene.add(furniture.group);
  const flag = options.homeFlag
    ? createHomeFlagRenderer(options.homeFlag, { ...land, hasFloor: (x, y) => source.structureAt(x, y) === 'floor' })
    : null;
  if (flag) options.scene.add(flag.group);
  if (ghosts) options.scene.add(ghosts.group);
  // The pointer's place over the canvas fades the roof under it.
  const onPointer = (event: PointerEvent): void => {
    const rect = canvas!.getBoundingClientRect();
    roofs.setPointer(event.clientX - rect.left, event.clientY - rect.top);
  };
  const onLeave = (): void => roofs.setPointer(null);
  canvas?.addEventListener('pointermove', onPointer);
  canvas?.addEventListener('pointerleave', onLeave);
  if (options.renderer && options.camera) {
    structures.prewarm(options.renderer, options.scene, options.camera);
    roofs.prewarm(options.renderer, options.scene, options.camera);
    farms?.prewarm(options.renderer, options.scene, options.camera);
    storage?.prewarm(options.renderer, options.scene, options.camera);
    // The ghosts (instanced, and the crate preview alone), torches, stations, racks, items and the flag;
    // then one frame for the shadow pass's programs of every kind of caster here (roof-like and grain-like
    // double-sided ones among them: roofs, the banner and the crops cast shadows from both sides).
    const doubleSided = makeLitMaterial({ vertexColors: true, flatShading: true, transparent: true, side: DoubleSide, forceSinglePass: true });
    // And the grain's: instanced, coloured, double-sided.
    const blades = makeLitMaterial({ vertexColors: true, side: DoubleSide, flatShading: true });
    prewarmMaterials(options.renderer, options.scene, options.camera, [
      { material: ghostMaterial(), instanced: true },
      { material: ghostMaterial() },
      ...(torches?.warm() ?? []),
      ...(furniture?.warm() ?? []),
      ...(flag?.warm() ?? []),
      { material: doubleSided },
      { material: blades, instanced: true, coloured: true },
    ], { shadows: true });
    doubleSided.dispose();
    blades.dispose();
  }
  return {
    source,
    structures,
    roofs,
    farms,
    storage,
    ghosts,
    stockpilePreview,
    piles,
    torches,
    furniture,
    flag,
    update(target, radius, dt) {
      structures.update(target.x, target.z, radius);
      roofs.update(target.x, target.z, radius);
      farms?.update();
      storage?.update();
      ghosts?.update();
      piles?.update();
      torches?.update(dt, target, radius);
      furniture?.update(target.x, target.z, radius);
      flag?.update(target.x, target.z, radius, dt);
    },
    onStructureChanged(x, y) {
      structures.onStructureChanged(x, y);
    },
    onRoofChanged(x, y) {
      roofs.onRoofChanged(x, y);
    },
    rescan() {
      structures.rescan();
      roofs.rescan();
    },
    dispose() {
      canvas?.removeEventListener('pointermove', onPointer);
      canvas?.removeEventListener('pointerleave', onLeave);
      structures.dispose();
      roofs.dispose();
      farms?.dispose();
      storage?.dispose();
      ghosts?.dispose();
      stockpilePreview.dispose();
      piles?.dispose();
      torches?.dispose();
      furniture?.dispose();
      flag?.dispose();
    },
  };
}

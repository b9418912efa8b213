// Roofs: each 4-connected group of roofed tiles (and roof blueprints) becomes one thatch mesh (and a ghost
// mesh for its blueprint tiles), built near the camera target. A roof fades to 0.12 while the target is
// under it or the pointer is near its anchor, so colonists inside stay visible; R hides and shows them all.

import { BufferAttribute, BufferGeometry, DoubleSide, Group, Mesh, Vector3, type Camera, type Material, type Scene, type WebGLRenderer } from 'three';
import { makeLitMaterial } from '../lit-material';
import { ghostMaterial } from './ghost-material';
import { geometryOf } from './structure-renderer';
import { buildRoofGroup } from './roof-geometry';
import { roofTune, type RoofTune } from './roof-field';
import type { StructureSource } from './structure-source';
import { groupInReach } from './structure-groups';
import { TILE } from './structure-tone';

export const ROOF_FADED = 0.12;
export const ROOF_FADE_RATE = 0.18;
export const POINTER_FADE_PX = 150;

/** Moves an opacity 18 % of the way toward its target; depth writes only when near opaque. */
export function fadeStep(opacity: number, target: number): number {
  return opacity + (target - opacity) * ROOF_FADE_RATE;
}

export interface RoofGroup {
  key: string;
  tiles: Array<[number, number]>;
  pending: Set<string>;
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
  cx: number;
  cz: number;
  radius: number;
  anchorY: number;
}

export interface RoofRenderer {
  readonly group: Group;
  update(x: number, z: number, radius: number): void;
  onRoofChanged(x: number, y: number): void;
  rescan(): void;
  /** Hides or shows every roof; true when they are now hidden. */
  toggleRoofs(): boolean;
  /** Where the pointer is, in canvas pixels (null when it left the canvas). */
  setPointer(px: number | null, py?: number): void;
  readout(): { groups: number; built: number; hidden: boolean; opacities: number[] };
  /** Compiles the thatch and ghost materials once at start, so the first roof compiles no shader. */
  prewarm(renderer: WebGLRenderer, scene: Scene, camera: Camera): void;
  dispose(): void;
}

export interface RoofRendererOptions {
  camera?: Camera;
  /** Canvas size in pixels, for the pointer fade. */
  viewSize?: () => { width: number; height: number };
  /** Roof blueprint tiles as "x,y" keys (from the building facade once it is wired). */
  pendingTiles?: () => ReadonlySet<string>;
  /** Where R is heard; the page's window by default (none in node tests). */
  keyTarget?: EventTarget | null;
}

/** Whether a key event is the roof toggle: R without modifiers, not typed into a text field. */
export function isRoofToggleKey(event: Pick<KeyboardEvent, 'key' | 'shiftKey' | 'ctrlKey' | 'altKey' | 'metaKey' | 'target'>): boolean {
  if (event.key !== 'r' && event.key !== 'R') return false;
  if (event.shiftKey || event.ctrlKey || event.altKey || event.metaKey) return false;
  const target = event.target as { tagName?: string; isContentEditable?: boolean } | null;
  const tag = target?.tagName?.toUpperCase();
  return !(tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || target?.isContentEditable === true);
}

export function createRoofRenderer(source: StructureSource, options: RoofRendererOptions = {}): RoofRenderer {
  const group = new Group();
  group.name = 'roofs';
  const originX = -(source.width * TILE) / 2;
  const originZ = -(source.height * TILE) / 2;
  const roofed = new Set<number>();
  const scan = (): void => {
    roofed.clear();
    for (let y = 0; y < source.height; y++) for (let x = 0; x < source.width; x++) if (source.roofedAt(x, y)) roofed.add(y * source.width + x);
  };
  scan();
  let dirty = true;
  let hidden = false;
  let pendingKey = '';
  let pointer: { x: number; y: number } | null = null;
  interface Entry {
    group: RoofGroup;
    mesh: Mesh | null;
    ghost: Mesh | null;
    material: Material & { opacity: number; depthWrite: boolean };
    opacity: number;
  }
  let entries = new Map<string, Entry>();
  // Live-tunable on the page as window.roofTune; a change to any number rebuilds every roof.
  (globalThis as { roofTune?: RoofTune }).roofTune = roofTune;
  let tuneKey = JSON.stringify(roofTune);
  let warmMaterial = null as Material | null;

  const regroup = (): void => {
    const pending = options.pendingTiles?.() ?? new Set<string>();
    const all = new Set<number>(roofed);
    for (const key of pending) {
      const [x, y] = key.split(',').map(Number) as [number, number];
      if (source.inBounds(x, y)) all.add(y * source.width + x);
    }
    const seen = new Set<number>();
    const next = new Map<string, Entry>();
    for (const start of [...all].sort((a, b) => a - b)) {
      if (seen.has(start)) continue;
      seen.add(start);
      const tiles: Array<[number, number]> = [];
      const stack = [start];
      while (stack.length) {
        const i = stack.pop()!;
        const x = i % source.width, y = Math.floor(i / source.width);
        tiles.push([x, y]);
        for (const [dx, dy] of [[1, 0], [-1, 0], [0, 1], [0, -1]] as const) {
          if (!source.inBounds(x + dx, y + dy)) continue;
          const j = (y + dy) * source.width + x + dx;
          if (all.has(j) && !seen.has(j)) {
            seen.add(j);
            stack.push(j);
          }
        }
      }
      tiles.sort((a, b) => a[1] - b[1] || a[0] - b[0]);
      const groupPending = new Set(tiles.filter(([x, y]) => !roofed.has(y * source.width + x)).map(([x, y]) => `${x},${y}`));
      const key = tiles.map(([x, y]) => `${x},${y},${source.heightAt(x, y)}${groupPending.has(`${x},${y}`) ? 'p' : ''}`).join(';');
      const old = entries.get(key);
      if (old) {
        next.set(key, old);
        continue;
      }
      let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity, top = 0;
      for (const [x, y] of tiles) {
        minX = Math.min(minX, x); maxX = Math.max(maxX, x);
        minY = Math.min(minY, y); maxY = Math.max(maxY, y);
        top = Math.max(top, (source.heightAt(x, y) + 1) * TILE);
      }
      const g: RoofGroup = {
        key,
        tiles,
        pending: groupPending,
        minX, minY, maxX, maxY,
        cx: originX + ((minX + maxX + 1) / 2) * TILE,
        cz: originZ + ((minY + maxY + 1) / 2) * TILE,
        radius: Math.hypot((maxX - minX + 1) * TILE, (maxY - minY + 1) * TILE) / 2 + TILE,
        anchorY: top + 1.25 + 0.6,
      };
      // One pass for both sides: a see-through double-sided surface is otherwise drawn twice (back, then front).
      const material = makeLitMaterial({ vertexColors: true, flatShading: true, transparent: true, side: DoubleSide, forceSinglePass: true });
      // A roof over the same tiles as before keeps its fade.
      const overlapping = [...entries.values()].find((e) => e.group.tiles.some(([x, y]) => x === tiles[0]![0] && y === tiles[0]![1]));
      next.set(key, { group: g, mesh: null, ghost: null, material, opacity: overlapping?.opacity ?? 1 });
    }
    for (const [key, e] of entries) {
      if (next.has(key)) continue;
      drop(e);
      e.material.dispose();
    }
    entries = next;
  };

  const drop = (e: Entry): void => {
    for (const m of [e.mesh, e.ghost]) {
      if (!m) continue;
      group.remove(m);
      m.geometry.dispose();
    }
    e.mesh = null;
    e.ghost = null;
  };

  const build = (e: Entry): void => {
    const meshes = buildRoofGroup(e.group.tiles, e.group.pending, { seed: source.seed, originX, originZ, heightAt: (x, y) => source.heightAt(x, y) });
    if (meshes.built.count > 0) {
      e.mesh = new Mesh(geometryOf(meshes.built), e.material);
      e.mesh.castShadow = true;
      e.mesh.receiveShadow = true;
      e.mesh.name = 'roof';
      group.add(e.mesh);
    }
    if (meshes.pending.count > 0) {
      e.ghost = new Mesh(geometryOf(meshes.pending), ghostMaterial());
      e.ghost.name = 'roof-ghost';
      e.ghost.renderOrder = 2;
      group.add(e.ghost);
    }
  };

  const anchor = new Vector3();
  const nearPointer = (g: RoofGroup): boolean => {
    if (!pointer || !options.camera || !options.viewSize) return false;
    anchor.set(g.cx, g.anchorY, g.cz).project(options.camera);
    const { width, height } = options.viewSize();
    const px = ((anchor.x + 1) / 2) * width, py = ((1 - anchor.y) / 2) * height;
    return anchor.z < 1 && Math.hypot(px - pointer.x, py - pointer.y) <= POINTER_FADE_PX;
  };

  const onKey = (event: Event): void => {
    if (isRoofToggleKey(event as KeyboardEvent)) renderer.toggleRoofs();
  };
  const keyTarget = options.keyTarget === undefined ? (typeof window === 'undefined' ? null : window) : options.keyTarget;
  keyTarget?.addEventListener('keydown', onKey);

  const renderer: RoofRenderer = {
    group,
    update(x, z, radius) {
      const nextTune = JSON.stringify(roofTune);
      if (nextTune !== tuneKey) {
        // Any change to the live settings rebuilds every roof.
        tuneKey = nextTune;
        for (const e of entries.values()) drop(e);
      }
      const pending = options.pendingTiles?.();
      const pk = pending ? [...pending].sort().join(';') : '';
      if (pk !== pendingKey) {
        pendingKey = pk;
        dirty = true;
      }
      if (dirty) {
        dirty = false;
        regroup();
      }
      const tx = (x - originX) / TILE, tz = (z - originZ) / TILE;
      for (const e of entries.values()) {
        const inReach = groupInReach(e.group, x, z, radius, e.mesh !== null || e.ghost !== null);
        if (inReach && !e.mesh && !e.ghost) build(e);
        else if (!inReach) drop(e);
        if (!e.mesh) continue;
        e.mesh.visible = !hidden;
        let target = 1;
        if (!hidden && Number.isFinite(radius) && e.group.pending.size === 0) {
          const g = e.group;
          const under = tx >= g.minX - 0.5 && tx <= g.maxX + 1.5 && tz >= g.minY - 0.5 && tz <= g.maxY + 1.5;
          if (under || nearPointer(g)) target = ROOF_FADED;
        }
        e.opacity = fadeStep(e.opacity, target);
        e.material.opacity = e.opacity;
        e.material.depthWrite = e.opacity >= 0.99;
        e.mesh.castShadow = e.opacity > 0.5;
      }
      for (const e of entries.values()) if (e.ghost) e.ghost.visible = !hidden;
    },
    onRoofChanged(x, y) {
      if (!source.inBounds(x, y)) return;
      if (source.roofedAt(x, y)) roofed.add(y * source.width + x);
      else roofed.delete(y * source.width + x);
      dirty = true;
    },
    rescan() {
      scan();
      dirty = true;
    },
    toggleRoofs() {
      hidden = !hidden;
      for (const e of entries.values()) {
        if (e.mesh) e.mesh.visible = !hidden;
        if (e.ghost) e.ghost.visible = !hidden;
      }
      return hidden;
    },
    setPointer(px, py) {
      pointer = px === null || py === undefined ? null : { x: px, y: py };
    },
    prewarm(r, scene, camera) {
      const tri = new BufferGeometry();
      tri.setAttribute('position', new BufferAttribute(new Float32Array([0, -1000, 0, 0.01, -1000, 0, 0, -1000, 0.01]), 3));
      tri.setAttribute('color', new BufferAttribute(new Float32Array(9).fill(1), 3));
      tri.computeVertexNormals();
      const material = makeLitMaterial({ vertexColors: true, flatShading: true, transparent: true, side: DoubleSide, forceSinglePass: true });
      const holder = new Group();
      const thatch = new Mesh(tri, material);
      thatch.castShadow = true;
      thatch.receiveShadow = true;
      holder.add(thatch, new Mesh(tri, ghostMaterial()));
      scene.add(holder);
      r.compile(scene, camera);
      scene.remove(holder);
      tri.dispose();
    },
    readout() {
      const list = [...entries.values()];
      return { groups: list.length, built: list.filter((e) => e.mesh || e.ghost).length, hidden, opacities: list.map((e) => e.opacity) };
    },
    dispose() {
      keyTarget?.removeEventListener('keydown', onKey);
      warmMaterial?.dispose();
      for (const e of entries.values()) {
        drop(e);
        e.material.dispose();
      }
      entries.clear();
      group.removeFromParent();
    },
  };
  return renderer;
}

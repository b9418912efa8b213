// The wall-and-floor renderer with the doors, the palisade renderer and the gate renderer in one
// component: each wall/floor group in reach is built on its own (a change rebuilds only its group, and a
// long road only the pieces near the view), then the built groups of one material are drawn as one merged
// mesh, so a village of many houses costs one draw for its walls and one per floor material. One merged
// palisade mesh; doors and gates drawn instanced with their leaves swinging as colonists pass. Regroups
// when the source's version moves.

import {
  BufferAttribute,
  BufferGeometry,
  Color,
  DataTexture,
  Group,
  InstancedMesh,
  LinearMipmapLinearFilter,
  Matrix4,
  Mesh,
  RedFormat,
  RepeatWrapping,
  UnsignedByteType,
  type Camera,
  type Material,
  type Object3D,
  type Raycaster,
  type Scene,
  type WebGLRenderer,
} from 'three';
import { mergeGeometries } from 'three/examples/jsm/utils/BufferGeometryUtils.js';
import { makeLitMaterial } from '../lit-material';
import {
  DOOR_GHOST_ANGLE,
  DOOR_HINGE_X,
  DOOR_OPEN_ANGLE,
  DOOR_SNAP,
  GATE_LEAF_WIDTH,
  GATE_OPEN_ANGLE,
  GATE_POST,
  GATE_SNAP,
  buildDoorFrame,
  buildDoorLeaf,
  buildGateLeaf,
  buildGatePosts,
  easeSwing,
} from './door-models';
import { buildBoardGroup, buildGravelGroup, type FloorContext } from './floor-geometry';
import { gravelTexture } from './gravel-texture';
import type { MeshBuilder } from './mesh-builder';
import { buildPalisades } from './palisade-geometry';
import type { LineRecord, StructureSource } from './structure-source';
import { groupInReach, groupTiles, type StructureGroup } from './structure-groups';
import type { StructureName } from './structure-source';
import { TILE } from './structure-tone';
import { buildWallGroup } from './wall-geometry';

export { DOOR_GHOST_ANGLE };

/** Gates and doors farther than the stream radius + this from the target are not drawn. */
const LINE_REACH = 1.5;

export interface StructureRenderer {
  readonly group: Group;
  update(x: number, z: number, radius: number): void;
  /** A tile's structure, floor or column changed: its groups are recomputed at the next update. */
  onStructureChanged(x: number, y: number): void;
  /** Reads every tile afresh (a showcase that replaced its whole layout). */
  rescan(): void;
  /** The tile under a ray over the built meshes, or null. */
  pickTile(raycaster: Raycaster): { x: number; y: number } | null;
  /** Compiles the materials once at start so the first structure does not stall a frame. */
  prewarm(renderer: WebGLRenderer, scene: Scene, camera: Camera): void;
  readout(): StructureReadout;
  dispose(): void;
}

export interface StructureReadout {
  groups: number;
  builtGroups: number;
  /** Merged meshes drawn for the built groups: one per wall or floor material in reach. */
  batches: number;
  doors: number;
  gates: number;
  /** Current door and gate angles, in the source's order. */
  doorAngles: number[];
  gateAngles: number[];
  palisadeTiles: number;
  drawCalls: number;
}

export function geometryOf(b: MeshBuilder): BufferGeometry {
  const g = new BufferGeometry();
  g.setAttribute('position', new BufferAttribute(new Float32Array(b.positions), 3));
  g.setAttribute('color', new BufferAttribute(new Float32Array(b.colours), 3));
  if (b.uvs) g.setAttribute('uv', new BufferAttribute(new Float32Array(b.uvs), 2));
  g.computeVertexNormals();
  g.computeBoundingSphere();
  return g;
}

interface InstancedSet {
  mesh: InstancedMesh;
  geometry: BufferGeometry;
}

/** The merged mesh a group is drawn in: walls together, floors by material. */
type BatchName = 'wall' | 'timber' | 'flagstone' | 'gravel';
const BATCHES: readonly BatchName[] = ['wall', 'timber', 'flagstone', 'gravel'];
const batchOf = (g: StructureGroup): BatchName => (g.kind === 'wall' ? 'wall' : g.material ?? 'timber');

interface GroupEntry {
  group: StructureGroup;
  /** The group's own geometry while it is in reach (never drawn itself: its batch's merge is). */
  geometry: BufferGeometry | null;
}

export function createStructureRenderer(source: StructureSource): StructureRenderer {
  const group = new Group();
  group.name = 'structures';
  const originX = -(source.width * TILE) / 2;
  const originZ = -(source.height * TILE) / 2;
  const wallMaterial = makeLitMaterial({ vertexColors: true, flatShading: true });
  const floorMaterial = makeLitMaterial({ vertexColors: true, flatShading: true });
  const texture = gravelTexture(source.seed);
  const bytes = new Uint8Array(texture.values.length);
  for (let i = 0; i < bytes.length; i++) bytes[i] = Math.round(Math.min(1, texture.values[i]!) * 255);
  const gravelMap = new DataTexture(bytes, 512, 512, RedFormat, UnsignedByteType);
  gravelMap.wrapS = gravelMap.wrapT = RepeatWrapping;
  gravelMap.anisotropy = 4;
  gravelMap.minFilter = LinearMipmapLinearFilter;
  gravelMap.generateMipmaps = true;
  gravelMap.needsUpdate = true;
  // The red channel alone carries the grey value; a swizzle-free way to use it is the map's red times a
  // colour of 1 ÷ mean in every channel would tint, so the texture is expanded to grey RGBA.
  const grey = new Uint8Array(bytes.length * 4);
  for (let i = 0; i < bytes.length; i++) {
    grey[i * 4] = grey[i * 4 + 1] = grey[i * 4 + 2] = bytes[i]!;
    grey[i * 4 + 3] = 255;
  }
  const gravelRgba = new DataTexture(grey, 512, 512);
  gravelRgba.wrapS = gravelRgba.wrapT = RepeatWrapping;
  gravelRgba.anisotropy = 4;
  gravelRgba.minFilter = LinearMipmapLinearFilter;
  gravelRgba.generateMipmaps = true;
  gravelRgba.needsUpdate = true;
  gravelMap.dispose();
  const gravelMaterial = makeLitMaterial({ vertexColors: true, flatShading: true, map: gravelRgba, color: new Color(1 / texture.mean, 1 / texture.mean, 1 / texture.mean) });
  const partMaterial = makeLitMaterial({ vertexColors: true, flatShading: true });

  const floorCtx: FloorContext = {
    seed: source.seed,
    originX,
    originZ,
    heightAt: (x, y) => source.heightAt(x, y),
    floorAt: (x, y) => (source.structureAt(x, y) === 'floor' ? source.floorAt(x, y) : null),
  };

  // The structure of every built tile, kept from one scan at creation and the changes reported since,
  // so a regroup never walks the whole world.
  const tiles = new Map<number, StructureName>();
  const scan = (): void => {
    tiles.clear();
    for (let y = 0; y < source.height; y++) {
      for (let x = 0; x < source.width; x++) {
        const s = source.structureAt(x, y);
        if (s) tiles.set(y * source.width + x, s);
      }
    }
  };
  scan();
  let seenVersion: number | null = null;
  let dirty = true;
  let groups = new Map<string, GroupEntry>();
  const batches = new Map<BatchName, Mesh>();
  const staleBatches = new Set<BatchName>();
  let palisadeKey = '';
  let palisadeMesh: Mesh | null = null;
  let palisadeTiles = 0;
  let doors: readonly LineRecord[] = [];
  let gates: readonly LineRecord[] = [];
  let doorAngles: number[] = [];
  let gateAngles: number[] = [];
  let doorKeys: string[] = [];
  let gateKeys: string[] = [];

  const makeInstanced = (b: MeshBuilder, capacity: number): InstancedSet => {
    const geometry = geometryOf(b);
    const mesh = new InstancedMesh(geometry, partMaterial, capacity);
    mesh.castShadow = true;
    mesh.receiveShadow = true;
    mesh.count = 0;
    mesh.frustumCulled = false;
    group.add(mesh);
    return { mesh, geometry };
  };
  const builders = { doorFrame: buildDoorFrame(), doorLeaf: buildDoorLeaf(), gatePosts: buildGatePosts(), gateLeaf: buildGateLeaf() };
  const sets = {
    doorFrame: makeInstanced(builders.doorFrame, 16),
    doorLeaf: makeInstanced(builders.doorLeaf, 16),
    gatePosts: makeInstanced(builders.gatePosts, 8),
    gateLeaf: makeInstanced(builders.gateLeaf, 16),
  };
  const ensureCapacity = (name: keyof typeof sets, needed: number): InstancedSet => {
    const set = sets[name];
    if (set.mesh.instanceMatrix.count >= needed) return set;
    group.remove(set.mesh);
    set.mesh.dispose();
    const mesh = new InstancedMesh(set.geometry, partMaterial, Math.max(needed, set.mesh.instanceMatrix.count * 2));
    mesh.castShadow = true;
    mesh.receiveShadow = true;
    mesh.count = 0;
    mesh.frustumCulled = false;
    group.add(mesh);
    set.mesh = mesh;
    return set;
  };

  const lineKey = (l: LineRecord): string => `${l.firstX},${l.firstY},${l.lastX},${l.lastY},${l.orientation}`;
  const keepAngles = (oldKeys: string[], oldAngles: number[], lines: readonly LineRecord[]): [string[], number[]] => {
    const byKey = new Map(oldKeys.map((k, i) => [k, oldAngles[i]!]));
    const keys = lines.map(lineKey);
    return [keys, keys.map((k) => byKey.get(k) ?? 0)];
  };

  const regroup = (): void => {
    const next = new Map<string, GroupEntry>();
    const walls: Array<[number, number]> = [];
    const floors: Array<[number, number]> = [];
    const palisades: Array<[number, number]> = [];
    for (const index of [...tiles.keys()].sort((a, b) => a - b)) {
      const kind = tiles.get(index);
      const t: [number, number] = [index % source.width, Math.floor(index / source.width)];
      if (kind === 'wall') walls.push(t);
      else if (kind === 'floor' && source.floorAt(t[0], t[1]) !== null) floors.push(t);
      else if (kind === 'palisade') palisades.push(t);
    }
    for (const g of groupTiles(source, walls, floors)) {
      const old = groups.get(g.key);
      next.set(g.key, old ?? { group: g, geometry: null });
    }
    for (const [key, entry] of groups) {
      if (!next.has(key) && entry.geometry) {
        entry.geometry.dispose();
        staleBatches.add(batchOf(entry.group));
      }
    }
    groups = next;
    // Palisades: the whole set as one mesh, rebuilt only when the set changes.
    const key = palisades.map(([x, y]) => `${x},${y},${source.heightAt(x, y)}`).join(';');
    if (key !== palisadeKey) {
      palisadeKey = key;
      if (palisadeMesh) dropMesh(palisadeMesh);
      palisadeMesh = null;
      palisadeTiles = palisades.length;
      if (palisades.length > 0) {
        const b = buildPalisades(palisades, {
          seed: source.seed,
          originX,
          originZ,
          heightAt: (x, y) => source.heightAt(x, y),
          isPalisade: (x, y) => source.structureAt(x, y) === 'palisade',
        });
        palisadeMesh = new Mesh(geometryOf(b), wallMaterial);
        palisadeMesh.castShadow = true;
        palisadeMesh.receiveShadow = true;
        palisadeMesh.name = 'palisades';
        group.add(palisadeMesh);
      }
    }
  };

  const readLines = (): void => {
    doors = source.doors();
    gates = source.gates();
    [doorKeys, doorAngles] = keepAngles(doorKeys, doorAngles, doors);
    [gateKeys, gateAngles] = keepAngles(gateKeys, gateAngles, gates);
  };

  const dropMesh = (mesh: Mesh): void => {
    group.remove(mesh);
    mesh.geometry.dispose();
  };

  const buildGroup = (g: StructureGroup): BufferGeometry => {
    if (g.kind === 'wall') {
      return geometryOf(buildWallGroup(g.tiles, {
        seed: source.seed,
        originX,
        originZ,
        heightAt: (x, y) => source.heightAt(x, y),
        inGroup: (x, y) => source.structureAt(x, y) === 'wall',
      }));
    }
    if (g.material === 'gravel') return geometryOf(buildGravelGroup(g.tiles, floorCtx));
    return geometryOf(buildBoardGroup(g.tiles, g.material === 'flagstone' ? 'flagstone' : 'timber', g.dir, floorCtx));
  };

  /** Re-merges a material's built groups into its one mesh (a copy of their buffers, no rebuild). */
  const mergeBatch = (name: BatchName): void => {
    const old = batches.get(name);
    if (old) {
      dropMesh(old);
      batches.delete(name);
    }
    const parts: BufferGeometry[] = [];
    let tiles = 0;
    for (const entry of groups.values()) {
      if (entry.geometry && batchOf(entry.group) === name) {
        parts.push(entry.geometry);
        tiles += entry.group.tiles.length;
      }
    }
    if (parts.length === 0) return;
    const merged = parts.length === 1 ? parts[0]!.clone() : mergeGeometries(parts);
    if (!merged) throw new Error(`the ${name} groups' geometries do not merge`);
    merged.computeBoundingSphere();
    const material = name === 'wall' ? wallMaterial : name === 'gravel' ? gravelMaterial : floorMaterial;
    const mesh = new Mesh(merged, material);
    mesh.castShadow = name === 'wall';
    mesh.receiveShadow = true;
    mesh.name = name === 'wall' ? 'wall' : 'floor';
    mesh.userData['tiles'] = tiles;
    group.add(mesh);
    batches.set(name, mesh);
  };

  const matrix = new Matrix4();
  const part = new Matrix4();
  const lineMatrix = (l: LineRecord, out: Matrix4): { sx: number; sz: number } => {
    const mx = (l.firstX + l.lastX) / 2, my = (l.firstY + l.lastY) / 2;
    const sx = originX + (mx + 0.5) * TILE, sz = originZ + (my + 0.5) * TILE;
    const y = (source.heightAt(l.firstX, l.firstY) + 1) * TILE;
    out.makeRotationY(l.orientation === 'ns' ? Math.PI / 2 : 0);
    out.setPosition(sx, y, sz);
    return { sx, sz };
  };

  const updateLines = (x: number, z: number, radius: number): void => {
    const openings = source.openings();
    const reach = radius + LINE_REACH;
    let frames = 0;
    const doorFrames = ensureCapacity('doorFrame', doors.length);
    const doorLeaves = ensureCapacity('doorLeaf', doors.length);
    doors.forEach((d, i) => {
      doorAngles[i] = easeSwing(doorAngles[i]!, openings[i] === 1 ? DOOR_OPEN_ANGLE : 0, DOOR_SNAP);
      const { sx, sz } = lineMatrix(d, matrix);
      if (Number.isFinite(radius) && Math.hypot(sx - x, sz - z) > reach) return;
      doorFrames.mesh.setMatrixAt(frames, matrix);
      const sign = d.swing === 'negative' ? -1 : 1;
      part.makeRotationY(sign * doorAngles[i]!);
      part.setPosition(DOOR_HINGE_X, 0, 0);
      doorLeaves.mesh.setMatrixAt(frames, matrix.clone().multiply(part));
      frames++;
    });
    doorFrames.mesh.count = frames;
    doorLeaves.mesh.count = frames;
    doorFrames.mesh.instanceMatrix.needsUpdate = true;
    doorLeaves.mesh.instanceMatrix.needsUpdate = true;
    let shown = 0;
    const posts = ensureCapacity('gatePosts', gates.length);
    const leaves = ensureCapacity('gateLeaf', gates.length * 2);
    gates.forEach((g, i) => {
      gateAngles[i] = easeSwing(gateAngles[i]!, openings[doors.length + i] === 1 ? GATE_OPEN_ANGLE : 0, GATE_SNAP);
      const { sx, sz } = lineMatrix(g, matrix);
      if (Number.isFinite(radius) && Math.hypot(sx - x, sz - z) > reach) return;
      posts.mesh.setMatrixAt(shown, matrix);
      const sign = g.swing === 'negative' ? -1 : 1;
      const hinge = GATE_POST.offset - GATE_POST.size / 2;
      part.makeRotationY(sign * gateAngles[i]!);
      part.setPosition(-hinge, 0, 0);
      leaves.mesh.setMatrixAt(shown * 2, matrix.clone().multiply(part));
      part.makeRotationY(Math.PI - sign * gateAngles[i]!);
      part.setPosition(hinge, 0, 0);
      leaves.mesh.setMatrixAt(shown * 2 + 1, matrix.clone().multiply(part));
      shown++;
    });
    posts.mesh.count = shown;
    leaves.mesh.count = shown * 2;
    posts.mesh.instanceMatrix.needsUpdate = true;
    leaves.mesh.instanceMatrix.needsUpdate = true;
    void GATE_LEAF_WIDTH;
  };

  return {
    group,
    update(x, z, radius) {
      if (dirty) {
        dirty = false;
        regroup();
      }
      // The doors' and gates' lists are re-read only when the world's version moved.
      const version = source.version();
      if (version !== seenVersion) {
        seenVersion = version;
        readLines();
      }
      for (const entry of groups.values()) {
        const inReach = groupInReach(entry.group, x, z, radius, entry.geometry !== null);
        if (inReach && !entry.geometry) {
          entry.geometry = buildGroup(entry.group);
          staleBatches.add(batchOf(entry.group));
        } else if (!inReach && entry.geometry) {
          entry.geometry.dispose();
          entry.geometry = null;
          staleBatches.add(batchOf(entry.group));
        }
      }
      if (staleBatches.size > 0) {
        for (const name of BATCHES) if (staleBatches.has(name)) mergeBatch(name);
        staleBatches.clear();
      }
      updateLines(x, z, radius);
    },
    onStructureChanged(x, y) {
      if (!source.inBounds(x, y)) return;
      const index = y * source.width + x;
      const kind = source.structureAt(x, y);
      const had = tiles.delete(index);
      if (kind) tiles.set(index, kind);
      // A change away from every structure (a tree felled, a pit dug) leaves the groups as they are.
      let near = had || kind !== null;
      for (let dy = -1; dy <= 1 && !near; dy++) {
        for (let dx = -1; dx <= 1 && !near; dx++) near = tiles.has((y + dy) * source.width + x + dx) && source.inBounds(x + dx, y + dy);
      }
      if (near) dirty = true;
    },
    rescan() {
      scan();
      dirty = true;
    },
    pickTile(raycaster) {
      const targets: Object3D[] = [];
      for (const mesh of batches.values()) targets.push(mesh);
      if (palisadeMesh) targets.push(palisadeMesh);
      const hit = raycaster.intersectObjects(targets, false)[0];
      if (!hit || !hit.face) return null;
      const p = hit.point.clone().addScaledVector(hit.face.normal, -TILE / 4);
      const tx = Math.floor((p.x - originX) / TILE), ty = Math.floor((p.z - originZ) / TILE);
      return source.inBounds(tx, ty) ? { x: tx, y: ty } : null;
    },
    prewarm(renderer, scene, camera) {
      const tri = new BufferGeometry();
      tri.setAttribute('position', new BufferAttribute(new Float32Array([0, -1000, 0, 0.01, -1000, 0, 0, -1000, 0.01]), 3));
      tri.setAttribute('color', new BufferAttribute(new Float32Array(9).fill(1), 3));
      tri.setAttribute('uv', new BufferAttribute(new Float32Array(6), 2));
      tri.computeVertexNormals();
      const dummies: Object3D[] = [wallMaterial, floorMaterial, gravelMaterial].map((m: Material) => {
        const mesh = new Mesh(tri, m);
        mesh.castShadow = true;
        mesh.receiveShadow = true;
        return mesh;
      });
      const instanced = new InstancedMesh(tri, partMaterial, 1);
      instanced.castShadow = true;
      instanced.receiveShadow = true;
      dummies.push(instanced);
      const holder = new Group();
      for (const d of dummies) holder.add(d);
      scene.add(holder);
      renderer.compile(scene, camera);
      renderer.initTexture(gravelRgba);
      scene.remove(holder);
      instanced.dispose();
      tri.dispose();
    },
    readout() {
      let built = 0;
      for (const e of groups.values()) if (e.geometry) built++;
      const instancedDraws = Object.values(sets).filter((s) => s.mesh.count > 0).length;
      return {
        groups: groups.size,
        builtGroups: built,
        batches: batches.size,
        doors: doors.length,
        gates: gates.length,
        doorAngles: [...doorAngles],
        gateAngles: [...gateAngles],
        palisadeTiles,
        drawCalls: batches.size + (palisadeMesh ? 1 : 0) + instancedDraws,
      };
    },
    dispose() {
      for (const e of groups.values()) e.geometry?.dispose();
      groups.clear();
      for (const mesh of batches.values()) dropMesh(mesh);
      batches.clear();
      if (palisadeMesh) dropMesh(palisadeMesh);
      for (const s of Object.values(sets)) {
        group.remove(s.mesh);
        s.mesh.dispose();
        s.geometry.dispose();
      }
      wallMaterial.dispose();
      floorMaterial.dispose();
      gravelMaterial.dispose();
      partMaterial.dispose();
      gravelRgba.dispose();
      group.removeFromParent();
    },
  };
}

// Torches mounted on walls: a bracket leaning out from the wall face, a spent head or a two-part flame,
// drawn instanced for every torch in reach (one lit batch for brackets and spent heads, one glowing batch
// for flames). Their light goes through the scene's shared light pool; only the ten lit torches nearest the
// camera target shine, so the lit-fragment cost stays bounded however many torches a village hangs.

import { Color, Euler, Group, Matrix4, MeshBasicMaterial, Quaternion, Vector3, BoxGeometry } from 'three';
import type { LightSource } from '../effects/light-pool';
import { createInstanceBatch } from '../effects/instance-batch';
import { makeLitMaterial } from '../lit-material';
import { TILE } from './structure-tone';
import type { WarmEntry } from './prewarm';
import { TORCH_PARTS } from '../items/item-models';

/** Lit wall torches that shine; the rest still burn but give no light. */
export const WALL_TORCH_LIGHTS = 10;
/** The torch stands this far from the wall tile's centre toward the face, this high above its top. */
export const WALL_TORCH_PUSH = 0.115;
export const WALL_TORCH_HEIGHT = 0.625;
/** The bracket leans out from the wall by this much (radians about x, before the turn). */
export const WALL_TORCH_LEAN = 0.6;
const LIGHT_DISTANCE = 4.5;

/** A wall torch as the renderer reads it (the engine's torch rows, wall mounts only). */
export interface WallTorchView {
  id: number;
  x: number;
  y: number;
  /** The wall face it hangs on: "n" (−y), "e", "s" (+y), "w". */
  face: string;
  fuel: number;
  lit: boolean;
}

const FACES: Record<string, { dx: number; dz: number; turn: number }> = {
  s: { dx: 0, dz: 1, turn: 0 },
  e: { dx: 1, dz: 0, turn: Math.PI / 2 },
  n: { dx: 0, dz: -1, turn: Math.PI },
  w: { dx: -1, dz: 0, turn: -Math.PI / 2 },
};

export interface WallTorchPlacement {
  x: number;
  y: number;
  z: number;
  turn: number;
}

/** Where a torch on a wall tile stands: pushed toward its face, 0.625 above the tile's top (scene units). */
export function wallTorchPlacement(
  torch: Pick<WallTorchView, 'x' | 'y' | 'face'>,
  world: { width: number; height: number; heightAt(x: number, y: number): number },
): WallTorchPlacement | null {
  const face = FACES[torch.face];
  if (!face) return null;
  const originX = -(world.width * TILE) / 2, originZ = -(world.height * TILE) / 2;
  return {
    x: originX + (torch.x + 0.5) * TILE + face.dx * WALL_TORCH_PUSH,
    y: (world.heightAt(torch.x, torch.y) + 1) * TILE + WALL_TORCH_HEIGHT,
    z: originZ + (torch.y + 0.5) * TILE + face.dz * WALL_TORCH_PUSH,
    turn: face.turn,
  };
}

/** 0.85 + 0.15 sin(11 t + 2.3 id) + (random − 0.5) × 0.06. */
export function torchFlicker(time: number, id: number, random: number): number {
  return 0.85 + 0.15 * Math.sin(11 * time + 2.3 * id) + (random - 0.5) * 0.06;
}

/** (0.4 + 1.2 × fuel ÷ 12) × flicker for a lit torch, else 0. */
export function torchIntensity(lit: boolean, fuel: number, flicker: number): number {
  return lit ? (0.4 + 1.2 * Math.min(1, Math.max(0, fuel / 12))) * flicker : 0;
}

export interface WallTorchReadout {
  torches: number;
  flames: number;
  /** Torches giving light this frame (≤ 10). */
  shining: number;
  drawCalls: number;
}

export interface WallTorchRenderer {
  readonly group: Group;
  /** dt game seconds; torches within radius + 0.5 of the target (scene units) are drawn. */
  update(dt: number, target: { x: number; z: number }, radius: number): void;
  /** This frame's torch lights for the shared pool (reused objects; unlit and far ones at 0). */
  lightSources(): readonly LightSource[];
  readout(): WallTorchReadout;
  /** Its materials as drawn, for compiling at start (the first torch then compiles no shader). */
  warm(): WarmEntry[];
  dispose(): void;
}

export interface WallTorchOptions {
  torches: () => readonly WallTorchView[];
  world: { width: number; height: number; heightAt(x: number, y: number): number };
  random?: () => number;
}

export function createWallTorchRenderer(options: WallTorchOptions): WallTorchRenderer {
  const group = new Group();
  group.name = 'wall-torches';
  const random = options.random ?? Math.random;
  const box = new BoxGeometry(1, 1, 1);
  const solidMaterial = makeLitMaterial({ flatShading: true, roughness: 0.9, metalness: 0 });
  const flameMaterial = new MeshBasicMaterial({ transparent: true, opacity: 0.92, depthWrite: false });
  const solid = createInstanceBatch(group, box, solidMaterial, { colours: true, castShadow: true, capacity: 16, name: 'wall-torch' });
  const flames = createInstanceBatch(group, box, flameMaterial, { colours: true, capacity: 16, name: 'wall-torch-flames' });
  // The torch model colonists carry too, leaned out from the wall.
  const T = TORCH_PARTS;
  const colours = {
    bracket: new Color(T.bracket.colour),
    spent: new Color(T.spent.colour),
    flame: new Color(T.flame.colour).multiplyScalar(T.flame.intensity),
    hot: new Color(T.hotFlame.colour).multiplyScalar(T.hotFlame.intensity),
  };
  const lights: LightSource[] = [];
  const lightPool: LightSource[] = [];
  const far: number[] = [];
  const order: number[] = [];
  const torchMatrix = new Matrix4();
  const partMatrix = new Matrix4();
  const outMatrix = new Matrix4();
  const at = new Vector3();
  const size = new Vector3();
  const lightAt = new Vector3();
  const noTurn = new Quaternion();
  const turn = new Quaternion();
  const euler = new Euler(0, 0, 0, 'YXZ');
  let time = 0;
  let torches = 0;
  let flameCount = 0;
  let shining = 0;

  const part = (batch: typeof solid, y: number, w: number, h: number, colour: Color): void => {
    partMatrix.compose(at.set(0, y, 0), noTurn, size.set(w, h, w));
    outMatrix.multiplyMatrices(torchMatrix, partMatrix);
    batch.add(outMatrix, colour);
  };

  return {
    group,
    update(dt, target, radius) {
      if (dt > 0 && Number.isFinite(dt)) time += dt;
      solid.begin();
      flames.begin();
      lights.length = 0;
      far.length = 0;
      torches = 0;
      flameCount = 0;
      const reach = radius + 0.5;
      for (const torch of options.torches()) {
        const place = wallTorchPlacement(torch, options.world);
        if (!place) continue;
        if (Number.isFinite(radius) && Math.hypot(place.x - target.x, place.z - target.z) > reach) continue;
        torches++;
        // Turned to its face, then leaned out about its own x.
        euler.set(WALL_TORCH_LEAN, place.turn, 0);
        turn.setFromEuler(euler);
        torchMatrix.compose(at.set(place.x, place.y, place.z), turn, size.set(1, 1, 1));
        part(solid, T.bracket.y, T.bracket.width, T.bracket.height, colours.bracket);
        if (torch.lit) {
          part(flames, T.flame.y, T.flame.width, T.flame.height, colours.flame);
          part(flames, T.hotFlame.y, T.hotFlame.width, T.hotFlame.height, colours.hot);
          flameCount++;
        } else {
          part(solid, T.spent.y, T.spent.width, T.spent.height, colours.spent);
        }
        if (!torch.lit) continue;
        const light = (lightPool[lights.length] ??= { x: 0, y: 0, z: 0, intensity: 0, distance: LIGHT_DISTANCE, decay: 2 });
        lightAt.set(0, T.lightY, 0).applyMatrix4(torchMatrix);
        light.x = lightAt.x;
        light.y = lightAt.y;
        light.z = lightAt.z;
        light.intensity = torchIntensity(true, torch.fuel, torchFlicker(time, torch.id, random()));
        lights.push(light);
        far.push((place.x - target.x) ** 2 + (place.z - target.z) ** 2);
      }
      solid.finish();
      flames.finish();
      // All but the ten nearest lit torches go dark (ties keep the list's order).
      order.length = 0;
      for (let i = 0; i < lights.length; i++) order.push(i);
      order.sort((a, b) => far[a]! - far[b]! || a - b);
      shining = Math.min(WALL_TORCH_LIGHTS, order.length);
      for (let k = WALL_TORCH_LIGHTS; k < order.length; k++) lights[order[k]!]!.intensity = 0;
    },
    lightSources: () => lights,
    warm: () => [{ material: solidMaterial, instanced: true, coloured: true }, { material: flameMaterial, instanced: true, coloured: true }],
    readout() {
      return {
        torches,
        flames: flameCount,
        shining,
        drawCalls: (solid.count > 0 ? 1 : 0) + (flames.count > 0 ? 1 : 0),
      };
    },
    dispose() {
      solid.dispose();
      flames.dispose();
      box.dispose();
      solidMaterial.dispose();
      flameMaterial.dispose();
      group.removeFromParent();
    },
  };
}

/** The wall-mounted torches of the engine's torch rows, as reused views. */
export function wallTorchesReader(
  rows: () => { values: Float64Array; count: number; stride: number; fields: Readonly<Record<'id' | 'mount' | 'x' | 'y' | 'face' | 'fuel' | 'lit', number>> },
  tables: { torchMounts: readonly string[]; facings: readonly string[] },
): () => readonly WallTorchView[] {
  const views: WallTorchView[] = [];
  const wall = tables.torchMounts.indexOf('wall');
  return () => {
    const { values, count, stride, fields } = rows();
    let n = 0;
    for (let i = 0; i < count; i++) {
      const at = i * stride;
      if (values[at + fields.mount] !== wall) continue;
      const face = tables.facings[values[at + fields.face]!];
      if (face === undefined) continue;
      const view = (views[n++] ??= { id: 0, x: 0, y: 0, face: 's', fuel: 0, lit: false });
      view.id = values[at + fields.id]!;
      view.x = values[at + fields.x]!;
      view.y = values[at + fields.y]!;
      view.face = face;
      view.fuel = values[at + fields.fuel]!;
      view.lit = values[at + fields.lit] === 1;
    }
    views.length = n;
    return views;
  };
}

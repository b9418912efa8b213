// The session's fires on screen: the fire models, their ground glow at night and the scene's one pool of
// warm point lights, fed from the engine's fire rows (read once a frame into reused views by the session).
// Other burning things (carried torches, wall torches) register a light provider with `addLights`, so all
// of them share the one pool.

import type { Group, Scene } from 'three';
import type { EngineHearth } from '../../engine/hearth';
import type { EngineWorld } from '../../engine/world';
import type { CarriedTorchView } from '../colonists/colonist-renderer';
import type { WorldGround } from '../world-ground';
import { createFireGlow, type FireGlow } from './fire-glow';
import { createFireRenderer, type Facing, type FireKind, type FireRenderer, type FireView } from './fire-renderer';
import { createLightPool, type LightPool, type LightSource } from './light-pool';

export interface SessionFires {
  readonly renderer: FireRenderer;
  readonly glow: FireGlow;
  readonly lights: LightPool;
  /** Fires, glow and the light pool for this frame; `darkness` is the engine's darkness factor for the glow. */
  update(dt: number, target: { x: number; z: number }, radius: number, darkness: number): void;
  /**
   * Another renderer's burning things (carried torches, wall torches), asked once a frame after every
   * renderer has drawn; returns the call that takes the provider away again.
   */
  addLights(provider: () => readonly LightSource[]): () => void;
  /** A tile changed: glows whose square holds it are worked out again. */
  tileChanged(x: number, y: number): void;
  dispose(): void;
}

/** The engine's fire rows as views, one reused object per row. */
export function fireViewsReader(hearth: EngineHearth): () => readonly FireView[] {
  const views: FireView[] = [];
  const kinds = hearth.tables.fireKinds;
  const facings = hearth.tables.facings;
  return () => {
    const rows = hearth.fires();
    const { values, stride, fields } = rows;
    views.length = rows.count;
    for (let i = 0; i < rows.count; i++) {
      const at = i * stride;
      const view = (views[i] ??= { id: 0, kind: 'campfire', x: 0, y: 0, orientation: null, fuel: 0 });
      view.id = values[at + fields.id]!;
      view.kind = (kinds[values[at + fields.kind]!] === 'fireplace' ? 'fireplace' : 'campfire') as FireKind;
      view.x = values[at + fields.x]!;
      view.y = values[at + fields.y]!;
      const facing = facings[values[at + fields.orientation]!];
      view.orientation = facing === 'n' || facing === 'e' || facing === 's' || facing === 'w' ? (facing as Facing) : null;
      view.fuel = values[at + fields.fuel]!;
    }
    return views;
  };
}

/** The engine's carried torches (torch rows mounted "carried"), one reused object per torch. */
export function carriedTorchesReader(hearth: EngineHearth): () => readonly CarriedTorchView[] {
  const views: CarriedTorchView[] = [];
  const carried = hearth.tables.torchMounts.indexOf('carried');
  return () => {
    const rows = hearth.torches();
    const { values, stride, fields } = rows;
    let n = 0;
    for (let i = 0; i < rows.count; i++) {
      const at = i * stride;
      if (values[at + fields.mount] !== carried) continue;
      const view = (views[n++] ??= { owner: 0, fuel: 0, lit: false });
      view.owner = values[at + fields.owner]!;
      view.fuel = values[at + fields.fuel]!;
      view.lit = values[at + fields.lit] === 1;
    }
    views.length = n;
    return views;
  };
}

/** Walls and palisades stop light; a gate does where it cannot be walked through (closed, or an end post). */
export function lightBlocker(world: EngineWorld, isWalkable: (x: number, y: number) => boolean): (x: number, y: number) => boolean {
  const structures = world.tables.structures;
  const wall = structures.indexOf('wall');
  const palisade = structures.indexOf('palisade');
  const gate = structures.indexOf('gate');
  return (x, y) => {
    if (x < 0 || y < 0 || x >= world.width || y >= world.height) return false;
    const code = world.views().structures[y * world.width + x] ?? 0;
    if (code === 0) return false;
    if (code === wall || code === palisade) return true;
    return code === gate && !isWalkable(x, y);
  };
}

export function createSessionFires(
  scene: Scene | Group,
  ground: WorldGround,
  world: EngineWorld,
  /** This frame's fires (the session reads the engine's rows once a frame). */
  read: () => readonly FireView[],
  isWalkable: (x: number, y: number) => boolean,
): SessionFires {
  const isRoofed = (x: number, y: number): boolean =>
    ground.inBounds(x, y) && ((world.views().flags[y * world.width + x] ?? 0) & 2) !== 0;
  const renderer = createFireRenderer({ ground, fires: read, isRoofed });
  const glow = createFireGlow({ ground, fires: read, blocksLight: lightBlocker(world, isWalkable) });
  const lights = createLightPool(scene);
  scene.add(renderer.group, glow.mesh);
  const sources: LightSource[] = [];
  const providers = new Set<() => readonly LightSource[]>();
  return {
    renderer,
    glow,
    lights,
    update(dt, target, radius, darkness) {
      renderer.update(dt, target, radius);
      glow.update(target, radius, darkness, dt);
      sources.length = 0;
      for (const s of renderer.lightSources()) sources.push(s);
      for (const provider of providers) for (const s of provider()) sources.push(s);
      lights.assign(sources, target);
    },
    addLights(provider) {
      providers.add(provider);
      return () => void providers.delete(provider);
    },
    tileChanged: (x, y) => glow.invalidate(x, y),
    dispose() {
      renderer.dispose();
      glow.dispose();
      lights.dispose();
      providers.clear();
    },
  };
}

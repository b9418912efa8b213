// The session's buildings on screen: structures (walls, floors, paths, doors, palisades, gates) and, as
// they arrive, roofs, crops, piles and furniture. Built with the session, updated every frame with the
// camera target and stream radius, disposed with it.

import type { Camera, Scene, WebGLRenderer } from 'three';
import type { EngineWorld } from '../../engine/world';
import { engineStructureSource, type StructureSource } from './structure-source';
import { createStructureRenderer, type StructureRenderer } from './structure-renderer';

export interface SessionBuildings {
  readonly source: StructureSource;
  readonly structures: StructureRenderer;
  update(target: { x: number; z: number }, radius: number, dt: number): void;
  onStructureChanged(x: number, y: number): void;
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
}

export function createSessionBuildings(options: SessionBuildingsOptions): SessionBuildings {
  const source = options.source ?? engineStructureSource(options.world!);
  const structures = createStructureRenderer(source);
  options.scene.add(structures.group);
  if (options.renderer && options.camera) structures.prewarm(options.renderer, options.scene, options.camera);
  return {
    source,
    structures,
    update(target, radius) {
      structures.update(target.x, target.z, radius);
    },
    onStructureChanged(x, y) {
      structures.onStructureChanged(x, y);
    },
    dispose() {
      structures.dispose();
    },
  };
}

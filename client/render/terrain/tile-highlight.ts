// The tools' two highlight overlays: flat tinted quads over tiles, and a glow on the content standing on a
// tile. Promoted content objects are released when nobody asks for them, so the glow is shown every frame
// while it is wanted.

import {
  BufferAttribute,
  BufferGeometry,
  Color,
  DoubleSide,
  Mesh,
  MeshBasicMaterial,
  type Material,
  type Object3D,
  type Scene,
} from 'three';
import type { TerrainRenderer } from './terrain-renderer';

export interface Tile {
  x: number;
  y: number;
}

/** Whether a tile has a floor, and how thick floors are drawn (the structures' own figure). */
export interface FloorSource {
  inBounds(x: number, y: number): boolean;
  hasFloor(x: number, y: number): boolean;
  floorThickness: number;
}

export interface TileHighlight {
  readonly mesh: Mesh;
  show(tiles: readonly Tile[], colour?: Color | number | string | null, lift?: number): void;
  hide(): void;
  dispose(): void;
}

const HALF = 0.125;

export function createTileHighlight(
  scene: Scene | Object3D,
  terrain: Pick<TerrainRenderer, 'columnTopY' | 'originX' | 'originZ'>,
  world: FloorSource,
  opacity = 0.32,
  depthTest = true,
): TileHighlight {
  const material = new MeshBasicMaterial({
    color: 0xffffff, transparent: true, opacity, depthWrite: false, depthTest, side: DoubleSide,
  });
  const geometry = new BufferGeometry();
  const mesh = new Mesh(geometry, material);
  mesh.name = 'tile-highlight';
  mesh.renderOrder = 10;
  mesh.visible = false;
  mesh.frustumCulled = false;
  scene.add(mesh);
  return {
    mesh,
    show(tiles, colour, lift = 0) {
      const positions: number[] = [];
      for (const { x, y } of tiles) {
        if (!world.inBounds(x, y)) continue;
        const top = terrain.columnTopY(x, y) + (world.hasFloor(x, y) ? world.floorThickness : 0) + 0.02 + lift;
        const cx = terrain.originX + (x + 0.5) * 0.25;
        const cz = terrain.originZ + (y + 0.5) * 0.25;
        const x0 = cx - HALF;
        const x1 = cx + HALF;
        const z0 = cz - HALF;
        const z1 = cz + HALF;
        positions.push(x0, top, z0, x0, top, z1, x1, top, z1, x0, top, z0, x1, top, z1, x1, top, z0);
      }
      if (colour !== undefined && colour !== null) material.color.set(colour);
      geometry.setAttribute('position', new BufferAttribute(new Float32Array(positions), 3));
      geometry.computeBoundingSphere();
      mesh.visible = positions.length > 0;
    },
    hide() {
      mesh.visible = false;
    },
    dispose() {
      mesh.removeFromParent();
      geometry.dispose();
      material.dispose();
    },
  };
}

export interface ContentHighlight {
  /** Lights the content of each tile; returns the tiles that have no content object to light. */
  show(tiles: readonly Tile[], colour: Color | number | string): Tile[];
  hide(): void;
}

export function createContentHighlight(terrain: Pick<TerrainRenderer, 'contentObjectAt'>): ContentHighlight {
  let lit: Material[] = [];
  const clear = (): void => {
    for (const material of lit) {
      const emissive = (material as Material & { emissive?: Color }).emissive;
      emissive?.setRGB(0, 0, 0);
    }
    lit = [];
  };
  return {
    show(tiles, colour) {
      clear();
      const glow = new Color(colour);
      const bare: Tile[] = [];
      for (const tile of tiles) {
        const object = terrain.contentObjectAt(tile.x, tile.y);
        if (!object) {
          bare.push(tile);
          continue;
        }
        object.traverse((child) => {
          if (!(child instanceof Mesh)) return;
          const materials = Array.isArray(child.material) ? child.material : [child.material];
          for (const material of materials as (Material & { emissive?: Color })[]) {
            if (!material.emissive) continue;
            material.emissive.copy(glow);
            lit.push(material);
          }
        });
      }
      return bare;
    },
    hide: clear,
  };
}

// A flat meadow with a few stone blocks, shown until the terrain renderer draws
// the real world, so that the daylight cycle and the sun's shadows can be seen.

import { BoxGeometry, Color, Group, Mesh, PlaneGeometry, type Material, type Scene } from 'three';
import { LAYER_HEIGHT, TILE_SIZE } from './camera-math';
import { makeLitMaterial } from './lit-material';

export interface StandInGround {
  readonly group: Group;
  dispose(): void;
}

const GRASS_HEX = 0x6f9b4a;
const STONE_HEX = 0x9a9288;
const TIMBER_HEX = 0x8a6238;

// Tile offsets from the centre and heights in layers: a small cluster the
// opening view looks at, so the sun's shadows have something to fall from.
const BLOCKS: readonly { tx: number; ty: number; layers: number; timber: boolean }[] = [
  { tx: -6, ty: -4, layers: 4, timber: false },
  { tx: -3, ty: 3, layers: 2, timber: true },
  { tx: 0, ty: -7, layers: 6, timber: false },
  { tx: 4, ty: 2, layers: 3, timber: true },
  { tx: 7, ty: -2, layers: 5, timber: false },
  { tx: 2, ty: 8, layers: 2, timber: false },
  { tx: -9, ty: 6, layers: 3, timber: true },
  { tx: 9, ty: 7, layers: 4, timber: false },
];

export function createStandInGround(
  scene: Scene,
  worldWidth: number,
  worldHeight: number,
  groundLayers = 0,
): StandInGround {
  const group = new Group();
  group.name = 'stand-in-ground';
  const top = (groundLayers + 1) * LAYER_HEIGHT;

  const materials: Material[] = [];
  const grass = makeLitMaterial({ color: new Color(GRASS_HEX), flatShading: true });
  const stone = makeLitMaterial({ color: new Color(STONE_HEX), flatShading: true });
  const timber = makeLitMaterial({ color: new Color(TIMBER_HEX), flatShading: true });
  materials.push(grass, stone, timber);

  const planeGeometry = new PlaneGeometry(worldWidth * TILE_SIZE, worldHeight * TILE_SIZE);
  planeGeometry.rotateX(-Math.PI / 2);
  const plane = new Mesh(planeGeometry, grass);
  plane.position.y = top;
  plane.receiveShadow = true;
  group.add(plane);

  const boxGeometry = new BoxGeometry(TILE_SIZE * 2, 1, TILE_SIZE * 2);
  for (const block of BLOCKS) {
    const mesh = new Mesh(boxGeometry, block.timber ? timber : stone);
    const tall = block.layers * LAYER_HEIGHT;
    mesh.scale.y = tall;
    mesh.position.set(block.tx * TILE_SIZE * 2, top + tall / 2, block.ty * TILE_SIZE * 2);
    mesh.castShadow = true;
    mesh.receiveShadow = true;
    group.add(mesh);
  }

  scene.add(group);
  return {
    group,
    dispose() {
      scene.remove(group);
      planeGeometry.dispose();
      boxGeometry.dispose();
      for (const material of materials) material.dispose();
    },
  };
}

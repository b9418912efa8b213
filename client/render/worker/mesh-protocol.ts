// The messages between the page and the mesh worker. A request carries a snapshot of the chunk's
// neighbourhood (margin 3, clipped to the world); its heights and dry buffers are transferred. The worker
// answers with four Float32Arrays (transferred) or with the error's text.

import { WORLD_TABLES } from '../../engine/world-tables';

export const MESH_SNAPSHOT_MARGIN = 3;
export const CHUNK_SIZE = 16;

/** Terrain materials in their saved order; the engine's material views hold these indexes. */
export const TERRAIN_MATERIALS = WORLD_TABLES.materials;
/** Floor materials by their saved index (0 is none). */
export const FLOOR_MATERIALS: readonly (string | null)[] = WORLD_TABLES.floorMaterials.map((name) => (name === '' ? null : name));
/** The mesher's code for a material name the game does not know (drawn magenta): the first code past the table. */
export const UNKNOWN_MATERIAL_CODE = TERRAIN_MATERIALS.length;

export interface MeshSnapshot {
  gx0: number;
  gy0: number;
  w: number;
  h: number;
  worldWidth: number;
  worldHeight: number;
  seed: number;
  heights: Int16Array;
  materials: string[];
  floorMats: (string | null)[];
  dry: Uint8Array;
  wearShades: Float64Array | null;
}

export interface MeshRequest {
  jobId: number;
  chunkCol: number;
  chunkRow: number;
  epoch: number;
  lod: number;
  colorsBake: boolean;
  snowAccum: number;
  snap: MeshSnapshot;
}

export interface MeshResult {
  jobId: number;
  chunkCol: number;
  chunkRow: number;
  epoch: number;
  lod: number;
  pos: Float32Array;
  norm: Float32Array;
  col: Float32Array;
  water: Float32Array;
}

export interface MeshFailure {
  jobId: number;
  chunkCol: number;
  chunkRow: number;
  error: string;
}

export type MeshReply = MeshResult | MeshFailure;

export function isMeshFailure(reply: MeshReply): reply is MeshFailure {
  return typeof (reply as MeshFailure).error === 'string';
}

const materialCodes = new Map<string, number>(TERRAIN_MATERIALS.map((name, index) => [name, index]));

/** Top material names as the mesher's codes; unknown names get the magenta code. */
export function materialCodesOf(names: readonly string[]): Uint8Array {
  const codes = new Uint8Array(names.length);
  names.forEach((name, i) => {
    codes[i] = materialCodes.get(name) ?? UNKNOWN_MATERIAL_CODE;
  });
  return codes;
}

/** Floors as codes: 0 none; any named floor counts as a floor (only presence matters to the mesher). */
export function floorCodesOf(names: readonly (string | null)[]): Uint8Array {
  const codes = new Uint8Array(names.length);
  names.forEach((name, i) => {
    if (name === null || name === undefined) return;
    const index = FLOOR_MATERIALS.indexOf(name);
    codes[i] = index > 0 ? index : 1;
  });
  return codes;
}

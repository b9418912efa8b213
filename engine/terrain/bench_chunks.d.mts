import type { MeshSnapshot } from '../../client/render/worker/mesh-protocol';

export const WORLD_SIZE: number;
export const SEED: number;
export const KINDS: string[];
export function heightAt(kind: number, x: number, z: number): number;
export function chunkCol(kind: number): number;
export function chunkRow(): number;
export function benchSnapshot(kind: number): MeshSnapshot;
export function meshDigest(
  mesh: { pos: Float32Array; norm: Float32Array; col: Float32Array; water: Float32Array },
  h?: number,
): number;

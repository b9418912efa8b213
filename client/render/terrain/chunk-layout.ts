// Where chunks lie: 16 × 16-tile squares over a world centred on the scene origin, one tile 0.25 units.

export const CHUNK_SIZE = 16;
export const TILE = 0.25;

export interface ChunkLayout {
  readonly width: number;
  readonly height: number;
  readonly cols: number;
  readonly rows: number;
  readonly count: number;
  /** Scene x and z of the world's (0, 0) corner. */
  readonly originX: number;
  readonly originZ: number;
  chunkIndexOf(x: number, z: number): number;
  /** Centre of chunk `index` in scene units (a clipped edge chunk's centre is that of its tiles). */
  centreX(index: number): number;
  centreZ(index: number): number;
  /** The tile under a scene point, or null outside the world. */
  tileAt(sceneX: number, sceneZ: number): { x: number; y: number } | null;
}

export function createChunkLayout(width: number, height: number): ChunkLayout {
  const cols = Math.ceil(width / CHUNK_SIZE);
  const rows = Math.ceil(height / CHUNK_SIZE);
  const originX = -(width * TILE) / 2;
  const originZ = -(height * TILE) / 2;
  const cx = new Float64Array(cols * rows);
  const cz = new Float64Array(cols * rows);
  for (let row = 0; row < rows; row++) {
    for (let col = 0; col < cols; col++) {
      const x0 = col * CHUNK_SIZE;
      const z0 = row * CHUNK_SIZE;
      cx[row * cols + col] = originX + (x0 + Math.min(CHUNK_SIZE, width - x0) / 2) * TILE;
      cz[row * cols + col] = originZ + (z0 + Math.min(CHUNK_SIZE, height - z0) / 2) * TILE;
    }
  }
  return {
    width,
    height,
    cols,
    rows,
    count: cols * rows,
    originX,
    originZ,
    chunkIndexOf: (x, z) => Math.floor(z / CHUNK_SIZE) * cols + Math.floor(x / CHUNK_SIZE),
    centreX: (index) => cx[index] ?? 0,
    centreZ: (index) => cz[index] ?? 0,
    tileAt(sceneX, sceneZ) {
      const x = Math.floor((sceneX - originX) / TILE);
      const y = Math.floor((sceneZ - originZ) / TILE);
      return x >= 0 && y >= 0 && x < width && y < height ? { x, y } : null;
    },
  };
}

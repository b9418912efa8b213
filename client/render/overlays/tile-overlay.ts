// The planning overlays' common body: flat tile quads 0.015 above the ground (or a floor's top), unlit and
// transparent, one instanced draw with a colour and an opacity per tile, drawn after ordinary objects. An
// overlay is hidden until shown; while shown it lays only the tiles around the camera target and lays them
// again only when its data moved (re-read on invalidate, or every `pollFrames` frames), the target left the
// laid square's margin, or the stream radius changed. Nothing is read or laid while hidden.

import { Color, Group, Matrix4, MeshBasicMaterial, PlaneGeometry } from 'three';
import { createInstanceBatch, type InstanceBatch } from '../effects/instance-batch';
import { withInstanceOpacity } from '../effects/instanced-opacity';
import { FLOOR_LIFT, TILE, type WorldGround } from '../world-ground';

/** A band's look: an sRGB hex colour and its opacity. */
export interface OverlayStyle {
  readonly colour: number;
  readonly opacity: number;
}

/** Height of the quads above the ground or floor top. */
export const OVERLAY_LIFT = 0.015;
/** Tiles are laid this far beyond the stream radius, so the target may wander this far before a re-lay. */
const VIEW_MARGIN = 1;
/** Drawn after the ground glow and ghost previews, before the tile highlights. */
const OVERLAY_RENDER_ORDER = 3;
const FIRST_CAPACITY = 64;

export interface TileOverlayOptions<D> {
  name: string;
  ground: WorldGround;
  /** The overlay's tiles, asked only while shown, when stale. */
  read(): D;
  /** Calls `tile` for each tile of the data with its band's look (skipping tiles without one). */
  visit(data: D, tile: (x: number, y: number, style: OverlayStyle) => void): void;
  /** Frames between re-reads while shown; 0 re-reads only after `invalidate`. */
  pollFrames: number;
  /** Whether two reads hold the same tiles (a fresh read equal to the last lays nothing); identity by default. */
  same?(a: D, b: D): boolean;
  capacity?: number;
}

export interface TileOverlayReadout {
  shown: boolean;
  /** Quads laid now. */
  instances: number;
  /** Quads the current mesh can hold. */
  capacity: number;
  /** Times the quads were laid since the overlay was made. */
  lays: number;
  /** Times the data was read. */
  reads: number;
}

export interface TileOverlay {
  readonly group: Group;
  readonly shown: boolean;
  setShown(on: boolean): void;
  /** The camera target (scene x, z) and stream radius; lays the quads when needed. */
  update(x: number, z: number, radius: number): void;
  /** The data (or the ground under it) changed: read again at the next shown update. */
  invalidate(): void;
  readout(): TileOverlayReadout;
  dispose(): void;
}

export function createTileOverlay<D>(options: TileOverlayOptions<D>): TileOverlay {
  const { ground } = options;
  const group = new Group();
  group.name = options.name;
  group.visible = false;
  const geometry = new PlaneGeometry(TILE, TILE).rotateX(-Math.PI / 2);
  const material = withInstanceOpacity(new MeshBasicMaterial({ color: 0xffffff, depthWrite: false }));
  const batch: InstanceBatch = createInstanceBatch(group, geometry, material, {
    capacity: options.capacity ?? FIRST_CAPACITY,
    colours: true,
    opacity: true,
    renderOrder: OVERLAY_RENDER_ORDER,
    name: options.name,
  });
  const same = options.same ?? ((a: D, b: D) => a === b);
  const colours = new Map<number, Color>();
  const colourOf = (hex: number): Color => {
    let colour = colours.get(hex);
    if (!colour) {
      // Three takes hex as sRGB and keeps the linear value.
      colour = new Color().setHex(hex);
      colours.set(hex, colour);
    }
    return colour;
  };
  const matrix = new Matrix4();

  let shown = false;
  let data: { value: D } | null = null;
  let stale = true;
  let framesSinceRead = 0;
  let laid: { x: number; z: number; radius: number } | null = null;
  let lays = 0;
  let reads = 0;

  const lay = (x: number, z: number, radius: number): void => {
    batch.begin();
    const reach = radius + VIEW_MARGIN;
    const reach2 = reach * reach;
    if (data) {
      options.visit(data.value, (tx, ty, style) => {
        if (!ground.inBounds(tx, ty)) return;
        const sx = ground.sceneX(tx);
        const sz = ground.sceneZ(ty);
        if ((sx - x) ** 2 + (sz - z) ** 2 > reach2) return;
        const top = ground.columnTopY(tx, ty) + (ground.hasFloor(tx, ty) ? FLOOR_LIFT : 0);
        matrix.makeTranslation(sx, top + OVERLAY_LIFT, sz);
        batch.add(matrix, colourOf(style.colour), style.opacity);
      });
    }
    batch.finish();
    laid = { x, z, radius };
    lays++;
  };

  return {
    group,
    get shown() { return shown; },
    setShown(on) {
      shown = on;
      group.visible = on;
    },
    update(x, z, radius) {
      if (!shown) return;
      framesSinceRead++;
      let relay = laid === null
        || Math.abs(radius - laid.radius) > 0.5
        || (x - laid.x) ** 2 + (z - laid.z) ** 2 > VIEW_MARGIN * VIEW_MARGIN;
      if (stale || data === null || (options.pollFrames > 0 && framesSinceRead >= options.pollFrames)) {
        const next = options.read();
        reads++;
        framesSinceRead = 0;
        if (stale || data === null || !same(data.value, next)) relay = true;
        data = { value: next };
        stale = false;
      }
      if (relay) lay(x, z, radius);
    },
    invalidate() {
      stale = true;
    },
    readout: () => ({ shown, instances: batch.count, capacity: batch.mesh.instanceMatrix.count, lays, reads }),
    dispose() {
      batch.dispose();
      geometry.dispose();
      material.dispose();
      group.removeFromParent();
    },
  };
}

import { Color, Matrix4, Vector3, type InstancedMesh } from 'three';
import { describe, expect, it } from 'vitest';
import type { WornTile } from '../../engine/world';
import { INSTANCE_OPACITY } from '../effects/instanced-opacity';
import type { WorldGround } from '../world-ground';
import { createLightOverlay, LIGHT_POLL_FRAMES, type LitTiles } from './light-overlay';
import type { TileOverlay } from './tile-overlay';
import { createWarmthOverlay, type WarmthTiles } from './warmth-overlay';
import { createWornOverlay } from './worn-overlay';

/** A 200 × 200 meadow at layer 7 (top 2.0); floors on x = 5. Scene x of tile x is (x + 0.5) / 4. */
const ground: WorldGround = {
  width: 200,
  height: 200,
  originX: 0,
  originZ: 0,
  inBounds: (x, y) => Number.isInteger(x) && Number.isInteger(y) && x >= 0 && y >= 0 && x < 200 && y < 200,
  columnTopY: () => 2,
  hasFloor: (x) => x === 5,
  isWater: () => false,
  sceneX: (x) => (x + 0.5) * 0.25,
  sceneZ: (y) => (y + 0.5) * 0.25,
};

const meshOf = (overlay: Pick<TileOverlay, 'group'>): InstancedMesh => overlay.group.children[0] as InstancedMesh;

/** Each drawn quad: tile, height, linear colour and opacity. */
function quads(overlay: Pick<TileOverlay, 'group'>): Array<{ x: number; y: number; top: number; colour: Color; opacity: number }> {
  const mesh = meshOf(overlay);
  const opacity = mesh.geometry.getAttribute(INSTANCE_OPACITY);
  const out = [];
  const m = new Matrix4();
  const at = new Vector3();
  for (let i = 0; i < mesh.count; i++) {
    mesh.getMatrixAt(i, m);
    at.setFromMatrixPosition(m);
    const colour = new Color();
    mesh.getColorAt(i, colour);
    out.push({ x: Math.round(at.x * 4 - 0.5), y: Math.round(at.z * 4 - 0.5), top: at.y, colour, opacity: Math.round(opacity.getX(i) * 1e6) / 1e6 });
  }
  return out;
}

const srgb = (hex: number): Color => new Color().setHex(hex);

describe('planning overlays', () => {
  it('paint each band in its colour and opacity, 0.015 over the ground or a floor, hidden until shown', () => {
    const warmth = createWarmthOverlay(ground, () => [[4, 4, 1], [5, 4, 0]]);
    warmth.update(1, 1, 10);
    expect(warmth.group.visible).toBe(false);
    expect(warmth.readout().reads).toBe(0);
    expect(warmth.toggle()).toBe(true);
    warmth.update(1, 1, 10);
    const [room, ring] = quads(warmth);
    expect(room).toMatchObject({ x: 4, y: 4, opacity: 0.26 });
    expect(room!.top).toBeCloseTo(2.015, 6);
    expect(room!.colour.getHex()).toBe(0xff7a32);
    expect(ring).toMatchObject({ x: 5, y: 4, opacity: 0.18 });
    expect(ring!.top).toBeCloseTo(2.07, 6);
    expect(ring!.colour.getHex()).toBe(0xf0b35a);
    // Hex colours are sRGB: the stored linear value is darker than the hex's own share.
    expect(room!.colour.g).toBeCloseTo(srgb(0xff7a32).g, 6);
    expect(room!.colour.g).toBeLessThan(0x7a / 255 - 0.1);
    expect(warmth.toggle()).toBe(false);
    expect(warmth.group.visible).toBe(false);

    const worn: WornTile[] = [{ x: 1, y: 1, band: 'trodden' }, { x: 2, y: 1, band: 'worn' }, { x: 3, y: 1, band: 'hardpacked' }];
    const wear = createWornOverlay(ground, () => worn);
    wear.update(1, 1, 10);
    expect(wear.readout().shown).toBe(false);
    wear.setToolActive(true);
    wear.update(1, 1, 10);
    expect(quads(wear).map((q) => [q.opacity, q.colour.getHex()])).toEqual([
      [0.24, 0xc9a25e],
      [0.32, 0xc97b3d],
      [0.4, 0xb5522e],
    ]);
    // Toggled off it hides even with the tool in hand; back on, it shows only while the tool is.
    wear.toggle();
    expect(wear.shown).toBe(false);
    wear.toggle();
    expect(wear.shown).toBe(true);
    wear.setToolActive(false);
    expect(wear.group.visible).toBe(false);
  });

  it('lays only the tiles in view and grows by half again when they do not fit', () => {
    // A 60 × 60 block of lit tiles; the view (radius 2 at scene (5, 5)) covers only those within 3 units.
    const tiles: Array<[number, number]> = [];
    for (let y = 0; y < 60; y++) for (let x = 0; x < 60; x++) tiles.push([x, y]);
    const light = createLightOverlay(ground, () => tiles);
    light.toggle();
    light.update(5, 5, 2);
    const inView = tiles.filter(([x, y]) => ((x + 0.5) / 4 - 5) ** 2 + ((y + 0.5) / 4 - 5) ** 2 <= 9).length;
    expect(light.readout().instances).toBe(inView);
    expect(inView).toBeGreaterThan(64);
    // Grown from 64 in steps of 1.5: 96, 144, 216, …
    let capacity = 64;
    while (capacity < inView) capacity = Math.ceil(capacity * 1.5);
    expect(light.readout().capacity).toBe(capacity);
    expect(light.group.children).toHaveLength(1);
  });

  it('read and lay again only when the data or the view moved', () => {
    let warm: WarmthTiles = [[10, 10, 0]];
    const warmth = createWarmthOverlay(ground, () => warm);
    warmth.toggle();
    for (let i = 0; i < 5; i++) warmth.update(2.6, 2.6, 4);
    expect(warmth.readout()).toMatchObject({ lays: 1, instances: 1 });
    // A small step of the target lays nothing; a long one does.
    warmth.update(3, 2.6, 4);
    expect(warmth.readout().lays).toBe(1);
    warmth.update(6, 2.6, 4);
    expect(warmth.readout().lays).toBe(2);
    // A new list from the engine (the fires changed) is laid.
    warm = [[10, 10, 0], [11, 10, 1]];
    warmth.update(6, 2.6, 4);
    expect(warmth.readout()).toMatchObject({ lays: 3, instances: 2 });

    let reads = 0;
    const light = createLightOverlay(ground, (): LitTiles => {
      reads++;
      return [[10, 10]];
    });
    light.toggle();
    for (let i = 0; i < LIGHT_POLL_FRAMES * 3; i++) light.update(2.6, 2.6, 4);
    // Read every LIGHT_POLL_FRAMES frames, never laid again for the same tiles.
    expect(reads).toBe(3);
    expect(light.readout().lays).toBe(1);

    let wornReads = 0;
    const wear = createWornOverlay(ground, () => {
      wornReads++;
      return [{ x: 10, y: 10, band: 'worn' }];
    });
    wear.invalidate();
    expect(wornReads).toBe(0);
    wear.setToolActive(true);
    for (let i = 0; i < 100; i++) wear.update(2.6, 2.6, 4);
    expect(wornReads).toBe(1);
    wear.invalidate();
    wear.update(2.6, 2.6, 4);
    expect(wornReads).toBe(2);
  });
});

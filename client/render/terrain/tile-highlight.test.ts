import { Color, Group, Mesh, MeshLambertMaterial } from 'three';
import { describe, expect, it } from 'vitest';
import { createContentHighlight, createTileHighlight } from './tile-highlight';

const terrain = { columnTopY: (x: number, z: number) => (x + z + 1) * 0.25, originX: -2, originZ: -2 };
const floors = { inBounds: (x: number, y: number) => x >= 0 && y >= 0 && x < 16 && y < 16, hasFloor: (x: number) => x === 3, floorThickness: 0.06 };

describe('tile highlight', () => {
  it('lays one quad per in-bounds tile over its top (and floor), and shows only when it made one', () => {
    const scene = new Group();
    const highlight = createTileHighlight(scene, terrain, floors, 0.5, false);
    highlight.show([{ x: 1, y: 1 }, { x: 3, y: 0 }, { x: -1, y: 0 }, { x: 16, y: 2 }], 0xff0000, 0.1);
    const pos = highlight.mesh.geometry.getAttribute('position').array;
    expect(pos.length).toBe(2 * 6 * 3);
    expect(pos[1]).toBeCloseTo(0.75 + 0.02 + 0.1, 6);
    expect(pos[18 + 1]).toBeCloseTo(1 + 0.06 + 0.02 + 0.1, 6);
    expect(highlight.mesh.visible).toBe(true);
    expect((highlight.mesh.material as unknown as { color: Color }).color.getHex()).toBe(0xff0000);
    highlight.show([{ x: 99, y: 99 }]);
    expect(highlight.mesh.visible).toBe(false);
    highlight.dispose();
    expect(scene.children).toHaveLength(0);
  });

  it('lights content objects and hands back the tiles without one; hide clears the glow', () => {
    const material = new MeshLambertMaterial();
    const tree = new Group().add(new Mesh(undefined, material));
    const glow = createContentHighlight({ contentObjectAt: (x) => (x === 1 ? tree : null) });
    expect(glow.show([{ x: 1, y: 0 }, { x: 2, y: 0 }], 0x49b4ff)).toEqual([{ x: 2, y: 0 }]);
    expect(material.emissive.getHex()).toBe(0x49b4ff);
    glow.hide();
    expect(material.emissive.getHex()).toBe(0);
  });
});

// Emoji badges over tiles (a demolition mark, the demolish tool's pick): one cached canvas texture per
// emoji, a small sprite per entry, matched by key so an entry's emoji is swapped in place and entries no
// longer listed go away.

import { CanvasTexture, Group, Sprite, SpriteMaterial } from 'three';
import { FLOOR_LIFT, type WorldGround } from '../world-ground';

const EMOJI_FONT = '96px "Apple Color Emoji", "Segoe UI Emoji", "Noto Color Emoji"';
const CANVAS_PX = 128;
const SIZE = 0.24;
const LIFT = 0.8;

export interface TileBadge {
  key: string;
  emoji: string;
  x: number;
  y: number;
}

export interface TileBadges {
  readonly group: Group;
  update(badges: readonly TileBadge[]): void;
  /** Badges shown and emoji textures made. */
  counts(): { badges: number; textures: number };
  dispose(): void;
}

export function createTileBadges(ground: WorldGround, makeCanvas: () => HTMLCanvasElement = () => document.createElement('canvas')): TileBadges {
  const group = new Group();
  group.name = 'tile-badges';
  const textures = new Map<string, { texture: CanvasTexture; material: SpriteMaterial }>();
  const shown = new Map<string, { sprite: Sprite; emoji: string }>();

  function materialFor(emoji: string): SpriteMaterial {
    let entry = textures.get(emoji);
    if (!entry) {
      const canvas = makeCanvas();
      canvas.width = CANVAS_PX;
      canvas.height = CANVAS_PX;
      const context = canvas.getContext('2d');
      if (context) {
        context.font = EMOJI_FONT;
        context.textAlign = 'center';
        context.textBaseline = 'middle';
        context.fillText(emoji, CANVAS_PX / 2, CANVAS_PX / 2 + 6);
      }
      const texture = new CanvasTexture(canvas);
      const material = new SpriteMaterial({ map: texture, depthTest: false, depthWrite: false, transparent: true });
      entry = { texture, material };
      textures.set(emoji, entry);
    }
    return entry.material;
  }

  const listed = new Set<string>();
  return {
    group,
    update(badges) {
      listed.clear();
      for (const badge of badges) {
        listed.add(badge.key);
        let entry = shown.get(badge.key);
        if (!entry) {
          const sprite = new Sprite(materialFor(badge.emoji));
          sprite.renderOrder = 999;
          sprite.scale.set(SIZE, SIZE, 1);
          group.add(sprite);
          entry = { sprite, emoji: badge.emoji };
          shown.set(badge.key, entry);
        } else if (entry.emoji !== badge.emoji) {
          entry.sprite.material = materialFor(badge.emoji);
          entry.emoji = badge.emoji;
        }
        const top = ground.columnTopY(badge.x, badge.y) + (ground.hasFloor(badge.x, badge.y) ? FLOOR_LIFT : 0);
        entry.sprite.position.set(ground.sceneX(badge.x), top + LIFT, ground.sceneZ(badge.y));
      }
      for (const [key, entry] of shown) {
        if (listed.has(key)) continue;
        group.remove(entry.sprite);
        shown.delete(key);
      }
    },
    counts: () => ({ badges: shown.size, textures: textures.size }),
    dispose() {
      for (const entry of shown.values()) group.remove(entry.sprite);
      shown.clear();
      for (const { texture, material } of textures.values()) {
        texture.dispose();
        material.dispose();
      }
      textures.clear();
      group.removeFromParent();
    },
  };
}

// Floating texts over tiles: yields ("+3 🌾"), skill-ups ("⬆ Novice") and damage ("-4"). Each is a canvas
// sprite that rises 0.15 over a second, holds its opacity for the first 40 % of its life and then fades.
// The canvas is 128 px high and 256 px wide (384 with an emoji beside the text), widened to the measured
// text and its outline when the text is longer, so no label is clipped; the sprite widens in proportion.

import { CanvasTexture, Group, NearestFilter, Sprite, SpriteMaterial } from 'three';
import type { WorldGround } from '../world-ground';
import { FLOOR_LIFT } from '../world-ground';

export const FLOATING_TEXT_COLOURS = {
  yield: '#f5e1a4',
  eat: '#9be36e',
  skillUp: '#ffd24a',
  damage: '#ef6e5a',
  wolfDamage: '#dfe7ec',
} as const;
const OUTLINE = 'rgba(8,10,14,0.9)';
const TEXT_FONT = 'bold 88px system-ui, sans-serif';
const EMOJI_FONT = '92px "Apple Color Emoji", "Segoe UI Emoji", "Noto Color Emoji"';
const HEIGHT_PX = 128;
const STROKE_PX = 10;
/** Room left and right of a widened text beyond its outline. */
const PADDING_PX = 12;
/** Where a widened text may start when an emoji stands before it (the emoji ends near x = 146). */
const TEXT_AFTER_EMOJI_PX = 150;
const LIFE_SECONDS = 1;
const RISE = 0.15;
const HOLD_SHARE = 0.4;

export interface TextLayout {
  width: number;
  /** Centre of the text, or null without text. */
  textX: number | null;
  /** Centre of the emoji, or null without one. */
  emojiX: number | null;
  /** The sprite's width over its ordinary width (1 unless the canvas was widened). */
  widen: number;
}

/** Lays out a label on its canvas; measure gives the text's width in the text font. */
export function floatingTextLayout(text: string, emoji: string | null, measure: (text: string) => number): TextLayout {
  const hasText = text.length > 0;
  const hasEmoji = emoji !== null && emoji.length > 0;
  const base = hasText && hasEmoji ? 384 : 256;
  if (!hasText) return { width: base, textX: null, emojiX: base / 2, widen: 1 };
  const needed = Math.ceil(measure(text)) + STROKE_PX + 2 * PADDING_PX;
  if (hasEmoji) {
    if (TEXT_AFTER_EMOJI_PX + needed <= base) return { width: base, textX: 250, emojiX: 100, widen: 1 };
    const width = TEXT_AFTER_EMOJI_PX + needed;
    return { width, textX: TEXT_AFTER_EMOJI_PX + needed / 2, emojiX: 100, widen: width / base };
  }
  if (needed <= base) return { width: base, textX: base / 2, emojiX: null, widen: 1 };
  return { width: needed, textX: needed / 2, emojiX: null, widen: needed / base };
}

interface Floater {
  sprite: Sprite;
  material: SpriteMaterial;
  texture: CanvasTexture;
  age: number;
  baseY: number;
}

export interface FloatingText {
  readonly group: Group;
  spawn(tile: { x: number; y: number }, text: string, colour: string, emoji?: string | null, scale?: number): void;
  update(dt: number): void;
  /** Texts on screen. */
  count(): number;
  dispose(): void;
}

export function createFloatingText(ground: WorldGround, makeCanvas: () => HTMLCanvasElement = () => document.createElement('canvas')): FloatingText {
  const group = new Group();
  group.name = 'floating-text';
  const live: Floater[] = [];

  function remove(floater: Floater): void {
    group.remove(floater.sprite);
    floater.material.dispose();
    floater.texture.dispose();
  }

  return {
    group,
    spawn(tile, text, colour, emoji = null, scale = 1) {
      const canvas = makeCanvas();
      const context = canvas.getContext('2d');
      if (!context) return;
      context.font = TEXT_FONT;
      const layout = floatingTextLayout(text, emoji, (t) => context.measureText(t).width);
      canvas.width = layout.width;
      canvas.height = HEIGHT_PX;
      context.textAlign = 'center';
      context.textBaseline = 'middle';
      if (layout.emojiX !== null && emoji) {
        context.font = EMOJI_FONT;
        context.fillText(emoji, layout.emojiX, HEIGHT_PX / 2 + 4);
      }
      if (layout.textX !== null) {
        context.font = TEXT_FONT;
        context.lineWidth = STROKE_PX;
        context.lineJoin = 'round';
        context.strokeStyle = OUTLINE;
        context.strokeText(text, layout.textX, HEIGHT_PX / 2 + 4);
        context.fillStyle = colour;
        context.fillText(text, layout.textX, HEIGHT_PX / 2 + 4);
      }
      const texture = new CanvasTexture(canvas);
      texture.magFilter = NearestFilter;
      texture.minFilter = NearestFilter;
      texture.generateMipmaps = false;
      const material = new SpriteMaterial({ map: texture, depthTest: false, depthWrite: false, transparent: true });
      const sprite = new Sprite(material);
      sprite.renderOrder = 1000;
      const both = text.length > 0 && emoji !== null && emoji.length > 0;
      sprite.scale.set(0.45 * (both ? 1.5 : 1) * scale * layout.widen, 0.225 * scale, 1);
      // A text may stand off a tile's centre (a cue's jitter): the height is its tile's.
      const tx = Math.round(tile.x);
      const ty = Math.round(tile.y);
      const top = ground.columnTopY(tx, ty) + (ground.hasFloor(tx, ty) ? FLOOR_LIFT : 0);
      const baseY = top + 0.95;
      sprite.position.set(ground.sceneX(tile.x), baseY, ground.sceneZ(tile.y));
      group.add(sprite);
      live.push({ sprite, material, texture, age: 0, baseY });
    },
    update(dt) {
      for (let i = live.length - 1; i >= 0; i--) {
        const floater = live[i]!;
        floater.age += dt;
        const p = floater.age / LIFE_SECONDS;
        if (p >= 1) {
          remove(floater);
          live.splice(i, 1);
          continue;
        }
        floater.sprite.position.y = floater.baseY + RISE * p;
        floater.material.opacity = p <= HOLD_SHARE ? 1 : 1 - (p - HOLD_SHARE) / (1 - HOLD_SHARE);
      }
    },
    count: () => live.length,
    dispose() {
      for (const floater of live) remove(floater);
      live.length = 0;
      group.removeFromParent();
    },
  };
}

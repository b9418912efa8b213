// The session's short-lived and ambient effects in one place: floating texts (the interface words and
// sends them), the tile badges, fish shoals near the camera, the winter snowfall and the rings where
// colonists fish.

import { Group, type Scene } from 'three';
import type { WorldGround } from '../world-ground';
import { createFishShoals, type FishShoals } from './fish-shoals';
import { createFloatingText, type FloatingText } from './floating-text';
import { createSnowfall, type Snowfall } from './snowfall';
import { createTileBadges, type TileBadges } from './tile-badges';
import { createWaterRings, type WaterRings } from './water-rings';

export interface SessionEffects {
  readonly texts: FloatingText;
  readonly badges: TileBadges;
  readonly fish: FishShoals;
  readonly snow: Snowfall;
  /** Ripples where colonists fish, splashes at a catch. */
  readonly rings: WaterRings;
  /** Fish and snow around the camera target (scene units), snowing or not today. */
  update(dt: number, target: { x: number; y: number; z: number }, radius: number, snowing: boolean): void;
  /** The floating texts, after the figures (texts rise in game time). */
  updateTexts(dt: number): void;
  dispose(): void;
}

export function createSessionEffects(scene: Scene, ground: WorldGround): SessionEffects {
  const group = new Group();
  group.name = 'effects';
  const texts = createFloatingText(ground);
  const badges = createTileBadges(ground);
  const fish = createFishShoals(ground);
  const snow = createSnowfall();
  const rings = createWaterRings(ground);
  group.add(texts.group, badges.group, fish.mesh, snow.group, rings.group);
  scene.add(group);
  return {
    texts,
    badges,
    fish,
    snow,
    rings,
    update(dt, target, radius, snowing) {
      fish.update(dt, target.x, target.z, radius);
      snow.update(dt, target, snowing, radius);
    },
    updateTexts: (dt) => texts.update(dt),
    dispose() {
      texts.dispose();
      badges.dispose();
      fish.dispose();
      snow.dispose();
      rings.dispose();
      group.removeFromParent();
    },
  };
}

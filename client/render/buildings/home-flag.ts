// The home flag: a six-sided pole with a round cap and the lion banner, the whole model 1.2 times its
// drawn size. The banner's free end ripples in its geometry, built once (the first 62 % by the pole stays
// flat); only the banner's group sways, harder while the colony rallies. Hidden out of the stream's reach.

import {
  CylinderGeometry, DoubleSide, Group, Mesh, PlaneGeometry, SphereGeometry, SRGBColorSpace, TextureLoader, type Material, type Texture,
} from 'three';
import type { WarmEntry } from './prewarm';
import { makeLitMaterial } from '../lit-material';
import { FLOOR_LIFT, TILE } from './structure-tone';

export const FLAG_SCALE = 1.2;
export const BANNER_WIDTH = 0.4375;
export const BANNER_HEIGHT = 0.275;
export const BANNER_AT = 1.2011;
/** The flag shows within the stream radius + this (scene units). */
export const FLAG_REACH = 0.4375;

/** Depth of the banner at fraction u across it (0 at the pole) and local height y. */
export function bannerRipple(u: number, y: number): number {
  const h = Math.max(0, (u - 0.62) / 0.38);
  return 0.03575 * h * h * Math.sin(u * Math.PI * 3.2 + y * 2.2);
}

/** The banner: 12 × 4 segments, its left edge on the pole, rippled once. */
export function bannerGeometry(): PlaneGeometry {
  const geometry = new PlaneGeometry(BANNER_WIDTH, BANNER_HEIGHT, 12, 4);
  const position = geometry.getAttribute('position');
  for (let i = 0; i < position.count; i++) {
    const x = position.getX(i), y = position.getY(i);
    position.setZ(i, bannerRipple((x + BANNER_WIDTH / 2) / BANNER_WIDTH, y));
  }
  geometry.translate(BANNER_WIDTH / 2, 0, 0);
  geometry.computeVertexNormals();
  return geometry;
}

/**
 * The banner's group turns about y and z by these; a = 0.32 while rallying, else 0.14. Written into `out`
 * when given (the renderer's per-frame call reuses one).
 */
export function flagSway(time: number, rallying: boolean, out: { y: number; z: number } = { y: 0, z: 0 }): { y: number; z: number } {
  const a = rallying ? 0.32 : 0.14;
  out.y = Math.sin(1.6 * time) * a;
  out.z = Math.sin(2.3 * time + 0.7) * a * 0.35;
  return out;
}

let bannerTexture: Texture | null = null;

/** "/flag-lion.png", sRGB, anisotropic filtering 4: loaded once and shared by every flag. */
export function lionBannerTexture(): Texture {
  if (!bannerTexture) {
    bannerTexture = new TextureLoader().load('/flag-lion.png');
    bannerTexture.colorSpace = SRGBColorSpace;
    bannerTexture.anisotropy = 4;
  }
  return bannerTexture;
}

export interface HomeFlagModel {
  readonly group: Group;
  readonly banner: Group;
  /** The pole's and the banner's materials. */
  readonly materials: readonly Material[];
  dispose(): void;
}

export function homeFlagModel(texture: Texture | null): HomeFlagModel {
  const group = new Group();
  group.name = 'home-flag';
  group.userData['homeFlag'] = true;
  group.scale.setScalar(FLAG_SCALE);
  const poleGeometry = new CylinderGeometry(0.0275, 0.0275, 1.38, 6);
  poleGeometry.translate(0, 0.69, 0);
  const capGeometry = new SphereGeometry(0.04675, 8, 6);
  const cloth = bannerGeometry();
  const poleMaterial = makeLitMaterial({ color: 0x6b4f33, flatShading: true });
  const capMaterial = makeLitMaterial({ color: 0xcdb87a, flatShading: true });
  const bannerMaterial = makeLitMaterial({ color: 0xffffff, map: texture, side: DoubleSide, roughness: 0.85 });
  const pole = new Mesh(poleGeometry, poleMaterial);
  const cap = new Mesh(capGeometry, capMaterial);
  cap.position.y = 1.3965;
  const banner = new Group();
  banner.position.y = BANNER_AT;
  const cloth3d = new Mesh(cloth, bannerMaterial);
  banner.add(cloth3d);
  for (const m of [pole, cap, cloth3d]) {
    m.castShadow = true;
    m.receiveShadow = true;
  }
  group.add(pole, cap, banner);
  return {
    group,
    banner,
    materials: [poleMaterial, bannerMaterial],
    dispose() {
      for (const g of [poleGeometry, capGeometry, cloth]) g.dispose();
      // The banner texture is shared and kept.
      for (const m of [poleMaterial, capMaterial, bannerMaterial]) m.dispose();
    },
  };
}

export interface HomeFlagRenderer {
  readonly group: Group;
  /** Target (scene units), stream radius, dt game seconds. */
  update(x: number, z: number, radius: number, dt: number): void;
  readout(): { visible: boolean; x: number; y: number; z: number; swayY: number; swayZ: number; rallying: boolean };
  /** Its materials, for compiling at start (the flag's first frame then compiles no shader). */
  warm(): WarmEntry[];
  dispose(): void;
}

export function createHomeFlagRenderer(
  /** The flag's point, read every frame: a reused record (the threats facade's `homePoint`), or null. */
  flag: () => Readonly<{ x: number; y: number; rallyRemaining: number }> | null,
  world: { width: number; height: number; heightAt(x: number, y: number): number; hasFloor(x: number, y: number): boolean },
  texture: Texture | null = lionBannerTexture(),
): HomeFlagRenderer {
  const model = homeFlagModel(texture);
  const group = model.group;
  const originX = -(world.width * TILE) / 2, originZ = -(world.height * TILE) / 2;
  let time = 0;
  let rallying = false;
  const sway = { y: 0, z: 0 };
  return {
    group,
    update(x, z, radius, dt) {
      if (dt > 0 && Number.isFinite(dt)) time += dt;
      const point = flag();
      if (!point) {
        group.visible = false;
        return;
      }
      rallying = point.rallyRemaining > 0;
      const sx = originX + (point.x + 0.5) * TILE, sz = originZ + (point.y + 0.5) * TILE;
      // On a floor the flag stands on its lift alone, not the slab.
      const top = (world.heightAt(point.x, point.y) + 1) * TILE + (world.hasFloor(point.x, point.y) ? FLOOR_LIFT : 0);
      group.position.set(sx, top, sz);
      group.visible = !(Math.hypot(sx - x, sz - z) > radius + FLAG_REACH);
      if (!group.visible) return;
      flagSway(time, rallying, sway);
      model.banner.rotation.set(0, sway.y, sway.z);
    },
    warm: () => model.materials.map((material) => ({ material })),
    readout: () => ({
      visible: group.visible,
      x: group.position.x,
      y: group.position.y,
      z: group.position.z,
      swayY: model.banner.rotation.y,
      swayZ: model.banner.rotation.z,
      rallying,
    }),
    dispose() {
      model.dispose();
      group.removeFromParent();
    },
  };
}

// The one set of small models of weapons, tools and the torch, shared by whatever shows them: colonists'
// hands, racks, stations, scrap bins and the ground; wall torches, carried torches and torch ghosts. Each
// model is a list of flat-shaded parts laid along +x at the origin, each with its colour, whether it is
// metal, and whether it is a broken item's detached piece (hidden in a hand). `itemGeometries` bakes a
// model into two vertex-coloured geometries, the wood-like parts for the lit material and the metal parts
// for the standard material (so steel keeps its sheen under the lambert model, in a hand too), so every
// item of one type and state is at most two instanced draws; the wear tint (× 0.42 broken, × 0.62 worn)
// is the instance colour, never a shared material.

import { BoxGeometry, BufferGeometry, Color, ConeGeometry, Float32BufferAttribute, TorusGeometry } from 'three';
import { mergeGeometries } from 'three/examples/jsm/utils/BufferGeometryUtils.js';

export const ITEM_COLOURS = {
  wood: 0x8a6233,
  darkWood: 0x5f4424,
  steel: 0xb9c0c9,
  guard: 0x9c7b2f,
  string: 0xe6dcc2,
  haft: 0x8a6233,
  stoneHead: 0x877f75,
  steelHead: 0xb9c0c9,
  lashing: 0x6b4f2c,
} as const;

export interface ItemPart {
  geometry: BufferGeometry;
  colour: number;
  metal: boolean;
  /** A broken item's loose piece: drawn on the ground, hidden in a hand. */
  detached: boolean;
}

export interface ItemModel {
  readonly parts: readonly ItemPart[];
}

const box = (w: number, h: number, d: number, x = 0, y = 0, z = 0): BufferGeometry => new BoxGeometry(w, h, d).translate(x, y, z);
/** A cone pointing along +x (or −x with dir −1), its base at `from`. */
const coneX = (radius: number, length: number, from: number, dir = 1): BufferGeometry =>
  new ConeGeometry(radius, length, 6).rotateZ(dir > 0 ? -Math.PI / 2 : Math.PI / 2).translate(from + (dir * length) / 2, 0, 0);
const coneZ = (radius: number, length: number, dir: number, x: number): BufferGeometry =>
  new ConeGeometry(radius, length, 6).rotateX(dir > 0 ? Math.PI / 2 : -Math.PI / 2).translate(x, 0, (dir * length) / 2);
const part = (geometry: BufferGeometry, colour: number, metal = false, detached = false): ItemPart => ({ geometry, colour, metal, detached });

/** The weapon of a type ("quarterstaff", "spear", "bow", "shortsword"; anything else a quarterstaff). */
export function weaponModel(type: string, broken: boolean): ItemModel {
  const C = ITEM_COLOURS;
  switch (type) {
    case 'spear':
      return {
        parts: broken
          ? [part(box(0.24, 0.03, 0.03, -0.09), C.wood), part(box(0.12, 0.03, 0.03, 0.15), C.wood, false, true), part(box(0.04, 0.04, 0.04, 0.21), C.steel, true, true), part(coneX(0.028, 0.13, 0.23), C.steel, true, true)]
          : [part(box(0.42, 0.03, 0.03), C.wood), part(box(0.04, 0.04, 0.04, 0.21), C.steel, true), part(coneX(0.028, 0.13, 0.23), C.steel, true)],
      };
    case 'bow': {
      // An arc of a circle about the origin in the xz plane, its middle (the grip) at z = −0.19, the ends
      // toward ±x and the string across them.
      const arc = 0.82 * Math.PI;
      const start = -Math.PI / 2 - arc / 2;
      const limb = (from: number, length: number, detached: boolean): ItemPart =>
        part(new TorusGeometry(0.19, 0.014, 4, 12, length).rotateZ(from).rotateX(Math.PI / 2), C.wood, false, detached);
      if (broken) return { parts: [limb(start, arc / 2, false), limb(-Math.PI / 2, arc / 2, true)] };
      const span = 2 * 0.19 * Math.sin(arc / 2);
      return { parts: [limb(start, arc, false), part(box(span, 0.006, 0.006, 0, 0, -0.19 * Math.cos(arc / 2)), C.string)] };
    }
    case 'shortsword': {
      const hilt = [part(box(0.08, 0.024, 0.024, -0.055), C.darkWood), part(box(0.03, 0.03, 0.03, -0.11), C.guard, true), part(box(0.022, 0.028, 0.11, -0.004), C.guard, true)];
      const blade = (from: number, to: number, detached: boolean): ItemPart => part(box(to - from, 0.014, 0.05, (from + to) / 2), C.steel, true, detached);
      const point = (at: number, detached: boolean): ItemPart => part(new ConeGeometry(0.025, 0.06, 4).rotateZ(-Math.PI / 2).scale(1, 0.28, 1).translate(at + 0.03, 0, 0), C.steel, true, detached);
      return broken
        ? { parts: [...hilt, blade(0.007, 0.1, false), point(0.1, false), blade(0.12, 0.307, true)] }
        : { parts: [...hilt, blade(0.007, 0.307, false), point(0.307, false)] };
    }
    default: {
      const bands = [part(box(0.04, 0.04, 0.04, -0.17), C.darkWood), part(box(0.04, 0.04, 0.04, 0.17), C.darkWood)];
      return broken
        ? { parts: [part(box(0.2, 0.036, 0.036, -0.12), C.wood), part(box(0.2, 0.036, 0.036, 0.12), C.wood, false, true), part(coneX(0.018, 0.03, -0.02), C.wood), ...bands.slice(0, 1), { ...bands[1]!, detached: true }] }
        : { parts: [part(box(0.46, 0.036, 0.036), C.wood), ...bands] };
    }
  }
}

/** The tool of a type: "…axe" or "…pickaxe", steel heads for types beginning "steel", stone otherwise. */
export function toolModel(type: string, broken: boolean): ItemModel {
  const C = ITEM_COLOURS;
  const steel = type.startsWith('steel');
  const head = steel ? C.steelHead : C.stoneHead;
  // The head sits 0.14 from the haft's far end (+x), the haft 0.42 long and centred.
  const headX = 0.21 - 0.14;
  const headParts: ItemPart[] = type.includes('pickaxe')
    ? [part(box(0.05, 0.05, 0.05, headX), head, steel), part(coneZ(0.022, 0.18, 1, headX), head, steel), part(coneZ(0.022, 0.18, -1, headX), head, steel)]
    : [part(box(0.05, 0.05, 0.06, headX, 0, 0.03), head, steel), part(box(0.04, 0.07, 0.04, headX, 0, 0.075), head, steel), part(box(0.02, 0.09, 0.02, headX, 0, 0.1), head, steel)];
  if (!steel) headParts.push(part(box(0.06, 0.032, 0.032, headX), C.lashing));
  if (!broken) return { parts: [part(box(0.42, 0.026, 0.026), C.haft), ...headParts] };
  return {
    parts: [part(box(0.2, 0.026, 0.026, -0.11), C.haft), part(box(0.2, 0.026, 0.026, 0.11), C.haft, false, true), ...headParts.map((p) => ({ ...p, detached: true }))],
  };
}

/** The carried and wall torch's parts (standing on its base, flame up), in a hand-sized frame. */
export const TORCH_PARTS = {
  bracket: { y: 0.1125, width: 0.05, height: 0.225, colour: 0x4a3526 },
  spent: { y: 0.275, width: 0.1, height: 0.1, colour: 0x2b2118 },
  flame: { y: 0.325, width: 0.1, height: 0.2, colour: 0xff7a26, intensity: 0.9 },
  hotFlame: { y: 0.37, width: 0.06, height: 0.12, colour: 0xffd24a, intensity: 1.1 },
  /** The light's height: 60 % up the flame. */
  lightY: 0.225 + 0.2 * 0.6,
} as const;

/** The torch as parts (lit shows the flames, unlit the spent head). */
export function torchModel(lit: boolean): ItemModel {
  const T = TORCH_PARTS;
  const block = (p: { y: number; width: number; height: number; colour: number }): ItemPart => part(box(p.width, p.height, p.width, 0, p.y), p.colour);
  return { parts: lit ? [block(T.bracket), block(T.flame), block(T.hotFlame)] : [block(T.bracket), block(T.spent)] };
}

/** The wear tint on every colour: × 0.42 broken, × 0.62 worn (below a quarter of the current maximum). */
export function wearTint(durability: number, maximum: number): number {
  if (!(durability > 0)) return 0.42;
  if (durability < 0.25 * maximum) return 0.62;
  return 1;
}

/** A model baked into one geometry per sort of part. */
export interface ItemGeometries {
  /** Wood, string, lashing and every other part for the lit material; null when there is none. */
  solid: BufferGeometry | null;
  /** Steel and guard parts for the standard material; null when there is none. */
  metal: BufferGeometry | null;
  /** Lowest y of what is drawn (an item lying on the ground is lifted by minus this). */
  bottom: number;
}

/** The parts of one sort merged with per-vertex colours (sRGB hex to linear, as three's colour does). */
function mergeParts(parts: readonly ItemPart[]): BufferGeometry | null {
  if (parts.length === 0) return null;
  const colour = new Color();
  const pieces = parts.map((p) => {
    const g = p.geometry.index ? p.geometry.toNonIndexed() : p.geometry.clone();
    g.deleteAttribute('uv');
    colour.setHex(p.colour);
    const count = g.getAttribute('position').count;
    const colours = new Float32Array(count * 3);
    for (let i = 0; i < count; i++) colours.set([colour.r, colour.g, colour.b], i * 3);
    g.setAttribute('color', new Float32BufferAttribute(colours, 3));
    return g;
  });
  const merged = mergeGeometries(pieces);
  for (const g of pieces) g.dispose();
  merged.computeBoundingBox();
  merged.computeBoundingSphere();
  return merged;
}

/**
 * A model baked for drawing, leaving out the detached pieces when carried. The model's own part
 * geometries are disposed: build a fresh model for each call.
 */
export function itemGeometries(model: ItemModel, carried: boolean): ItemGeometries {
  const shown = model.parts.filter((p) => !(carried && p.detached));
  const solid = mergeParts(shown.filter((p) => !p.metal));
  const metal = mergeParts(shown.filter((p) => p.metal));
  for (const p of model.parts) p.geometry.dispose();
  const bottom = Math.min(solid?.boundingBox?.min.y ?? 0, metal?.boundingBox?.min.y ?? 0, 0);
  return { solid, metal, bottom };
}

/** The model of an item of a kind, type and state. */
export function itemModel(kind: 'weapon' | 'tool', type: string, broken: boolean): ItemModel {
  return kind === 'weapon' ? weaponModel(type, broken) : toolModel(type, broken);
}

/** A tool type's kind for the job that needs it: "pickaxe" or "axe" (any unknown tool counts as an axe). */
export function toolKind(type: string): 'axe' | 'pickaxe' {
  return type.includes('pickaxe') ? 'pickaxe' : 'axe';
}

// Where stations, racks and the weapons and tools around them go, as plain numbers (no WebGL): turns, the
// rack's centre and slots, the line of items before a station, the scatter of items on the ground and the
// slots of a scrap bin.

import { facingTurn, type Facing } from './storage-layout';

export { facingTurn as stationTurn };

/** Rails' top heights and their offsets across the rack; the rack is 0.75 long (three tiles). */
export const RACK_LOW = 0.075;
export const RACK_HIGH = 0.28;
export const RACK_ACROSS = 0.075;
export const RACK_LENGTH = 0.75;
/** A weapon on a rack leans from the low rail to the high one. */
export const RACK_LEAN = Math.atan2(RACK_HIGH - RACK_LOW, 2 * RACK_ACROSS);

/** A rack's middle tile: its footprint runs along x from the anchor for "e" and "w", along y otherwise. */
export function rackCentre(rack: { x: number; y: number; orientation: Facing }): { x: number; y: number } {
  const alongX = rack.orientation === 'e' || rack.orientation === 'w';
  return alongX ? { x: rack.x + 1, y: rack.y } : { x: rack.x, y: rack.y + 1 };
}

/** Slot i's centre along the rack (the middle 0.65 cut into six). */
export function rackSlotOffset(slot: number): number {
  return -0.325 + ((slot + 0.5) * 0.65) / 6;
}

/** An item on the ground: jitter from its id (tools shifted 0.006 more), yaw id × 2.399963 (tools + π). */
export function groundItemPlace(kind: 'weapon' | 'tool', id: number): { dx: number; dz: number; yaw: number } {
  const extra = kind === 'tool' ? 0.006 : 0;
  return {
    dx: ((id * 53) % 7 - 3) * 0.012 + extra,
    dz: ((id * 97) % 7 - 3) * 0.012 + extra,
    yaw: id * 2.399963 + (kind === 'tool' ? Math.PI : 0),
  };
}

/** The k-th of n items lined up before a station: 0.34 out (weapons) or 0.46 (tools), 0.1 apart, centred. */
export function stationItemOffset(kind: 'weapon' | 'tool', k: number, n: number): { out: number; side: number } {
  return { out: kind === 'weapon' ? 0.34 : 0.46, side: (k - (n - 1) / 2) * 0.1 };
}

export interface ScrapEntry {
  kind: 'weapon' | 'tool';
  id: number;
}

export const SCRAP_SLOTS = 16;

/** Broken items in one bin, in slot order: by 2·id for weapons and 2·id + 1 for tools, at most 16. */
export function scrapOrder(entries: readonly ScrapEntry[]): ScrapEntry[] {
  const key = (e: ScrapEntry): number => 2 * e.id + (e.kind === 'tool' ? 1 : 0);
  return [...entries].sort((a, b) => key(a) - key(b)).slice(0, SCRAP_SLOTS);
}

function slotHash(index: number, salt: number): number {
  let h = Math.imul(index + 1, 0x9e3779b1) ^ Math.imul(salt, 0x85ebca6b);
  h = Math.imul(h ^ (h >>> 15), 0x2c1b3c6d);
  h ^= h >>> 12;
  return ((h >>> 0) % 100000) / 100000;
}

const ACROSS = [-0.62, -0.21, 0.21, 0.62] as const;

export interface ScrapSlot {
  /** In the bin's own frame (before its yaw), from its centre and base. */
  x: number;
  y: number;
  z: number;
  yaw: number;
  pitch: number;
  roll: number;
}

/**
 * Slot `index` (0 to 15) of a bin: four layers of four; even layers lie along x side by side across z, odd
 * layers turned 90°; jittered by a hash of the index; stacked from 40 % to 105 % of the bin's height.
 */
export function scrapSlot(index: number, width: number, height: number): ScrapSlot {
  const layer = Math.floor(index / 4);
  const across = ACROSS[index % 4]! * 0.42 * width;
  const j = (salt: number, amount: number): number => (slotHash(index, salt) * 2 - 1) * amount;
  const even = layer % 2 === 0;
  const jx = j(1, 0.16) * 0.42 * width, jz = j(2, 0.16) * 0.42 * width;
  return {
    x: (even ? 0 : across) + jx,
    y: height * (0.4 + (0.65 * layer) / 3),
    z: (even ? across : 0) + jz,
    yaw: (even ? 0 : Math.PI / 2) + j(3, 0.28),
    pitch: j(4, 0.2),
    roll: j(5, 0.5),
  };
}

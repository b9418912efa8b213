// Things being worked on shake: a bush being picked or grass being cut shakes in bursts while the work
// goes on ("burst"); a tree or boulder knocks once at each blow of the axe or pick ("impulse", struck in
// time with the colonist's swing). Wall-clock time, so the shaking reads the same at every game speed;
// steps are capped at 0.1 s so a stalled frame does not jump. A tile that leaves the list is set straight.

export type WiggleMode = 'burst' | 'impulse';

/** What shakes: an object with a z rotation (the terrain's promoted content object, a crop). */
export interface Wobbly {
  rotation: { z: number };
}

export interface WorkWiggle {
  /** The tiles worked on now (burst mode shakes them; impulse mode keeps their knocks going). */
  update(tiles: ReadonlyArray<{ x: number; y: number }>): void;
  /** A blow at a tile (impulse mode). */
  strike(x: number, y: number): void;
  /** Sets every shaken object straight and forgets them. */
  reset(): void;
  /** Tiles shaking now. */
  count(): number;
}

const BURST_CYCLE = 1.7;
const BURST_LENGTH = 0.55;
const KNOCK_SECONDS = 0.32;

/** A tile's place in the burst cycle, in [0, 1), so neighbours do not shake in step. */
export function tilePhase(x: number, y: number): number {
  let h = Math.imul(x | 0, 374761393) ^ Math.imul(y | 0, 668265263);
  h = Math.imul(h ^ (h >>> 13), 1274126177);
  return ((h ^ (h >>> 16)) >>> 0) / 4294967296;
}

/** The burst's roll at wall time t for a tile of phase h: shaking through the first 0.55 s of every 1.7 s. */
export function burstRoll(t: number, h: number): number {
  const p = (((t / BURST_CYCLE + h) % 1) + 1) % 1;
  const into = BURST_CYCLE * p;
  if (into >= BURST_LENGTH) return 0;
  return Math.sin(Math.PI * (into / BURST_LENGTH)) * 0.13 * Math.sin(32 * t);
}

/** A knock's roll `age` seconds after the blow: a quick damped shudder, then still. */
export function knockRoll(age: number): number {
  if (age < 0 || age >= KNOCK_SECONDS) return 0;
  return Math.exp(-16 * age) * 0.16 * Math.cos(42 * age);
}

export function createWorkWiggle(
  objectAt: (x: number, y: number) => Wobbly | null,
  mode: WiggleMode = 'burst',
  now: () => number = () => performance.now(),
): WorkWiggle {
  const shaking = new Map<string, { x: number; y: number; object: Wobbly; age: number }>();
  let last: number | null = null;
  let t = 0;
  const key = (x: number, y: number): string => `${x},${y}`;

  const advance = (): number => {
    const wall = now() / 1000;
    const step = last === null ? 0 : Math.min(0.1, Math.max(0, wall - last));
    last = wall;
    t += step;
    return step;
  };

  return {
    update(tiles) {
      const step = advance();
      if (mode === 'burst') {
        const wanted = new Set<string>();
        for (const tile of tiles) {
          const k = key(tile.x, tile.y);
          wanted.add(k);
          let entry = shaking.get(k);
          const object = objectAt(tile.x, tile.y);
          if (!object) continue;
          if (!entry || entry.object !== object) {
            entry = { x: tile.x, y: tile.y, object, age: 0 };
            shaking.set(k, entry);
          }
          object.rotation.z = burstRoll(t, tilePhase(tile.x, tile.y));
        }
        for (const [k, entry] of shaking) {
          if (wanted.has(k)) continue;
          entry.object.rotation.z = 0;
          shaking.delete(k);
        }
        return;
      }
      for (const [k, entry] of shaking) {
        entry.age += step;
        entry.object.rotation.z = knockRoll(entry.age);
        if (entry.age >= KNOCK_SECONDS) shaking.delete(k);
      }
    },
    strike(x, y) {
      if (mode !== 'impulse') return;
      const object = objectAt(x, y);
      if (object) shaking.set(key(x, y), { x, y, object, age: 0 });
    },
    reset() {
      for (const entry of shaking.values()) entry.object.rotation.z = 0;
      shaking.clear();
    },
    count: () => shaking.size,
  };
}

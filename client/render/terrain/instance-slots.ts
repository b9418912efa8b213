// Bookkeeping of one instanced pool: content key ("x,y") ↔ instance index, dense from 0. Removing a key
// moves the last instance into the freed slot, so the live instances always fill 0 .. count − 1.

export interface SlotMove {
  /** The slot the last instance moved into, and where it came from; null when nothing moved. */
  from: number;
  to: number;
}

export interface InstanceSlots {
  readonly count: number;
  readonly capacity: number;
  indexOf(key: string): number | undefined;
  keyAt(index: number): string | undefined;
  /** The slot for a key: its own when it has one, else the next one (growing the capacity first). */
  claim(key: string): { index: number; grew: boolean; isNew: boolean };
  /** Frees a key's slot; returns the move that keeps the slots dense, or null. */
  release(key: string): SlotMove | null;
  has(key: string): boolean;
}

export const FIRST_CAPACITY = 64;

export function createInstanceSlots(): InstanceSlots {
  const indexByKey = new Map<string, number>();
  const keys: string[] = [];
  let capacity = 0;
  return {
    get count() { return keys.length; },
    get capacity() { return capacity; },
    indexOf: (key) => indexByKey.get(key),
    keyAt: (index) => keys[index],
    has: (key) => indexByKey.has(key),
    claim(key) {
      const existing = indexByKey.get(key);
      if (existing !== undefined) return { index: existing, grew: false, isNew: false };
      const needed = keys.length + 1;
      let grew = false;
      if (needed > capacity) {
        capacity = Math.max(needed, capacity > 0 ? capacity * 2 : FIRST_CAPACITY);
        grew = true;
      }
      const index = keys.length;
      keys.push(key);
      indexByKey.set(key, index);
      return { index, grew, isNew: true };
    },
    release(key) {
      const index = indexByKey.get(key);
      if (index === undefined) return null;
      indexByKey.delete(key);
      const last = keys.length - 1;
      const lastKey = keys.pop() as string;
      if (index === last) return null;
      keys[index] = lastKey;
      indexByKey.set(lastKey, index);
      return { from: last, to: index };
    },
  };
}

import { describe, expect, it } from 'vitest';
import { createInstanceSlots } from './instance-slots';

describe('instance slots', () => {
  it('reuses a key’s slot, moves the last instance into a freed slot and keeps both maps in step', () => {
    const slots = createInstanceSlots();
    for (const key of ['a', 'b', 'c', 'd']) slots.claim(key);
    expect(slots.claim('b')).toEqual({ index: 1, grew: false, isNew: false });
    expect(slots.release('b')).toEqual({ from: 3, to: 1 });
    expect([slots.keyAt(1), slots.indexOf('d'), slots.count, slots.has('b')]).toEqual(['d', 1, 3, false]);
    // Releasing the last slot moves nothing; releasing an unknown key changes nothing.
    expect(slots.release('c')).toBeNull();
    expect(slots.release('zz')).toBeNull();
    expect(slots.count).toBe(2);
    for (let i = 0; i < slots.count; i++) expect(slots.indexOf(slots.keyAt(i)!)).toBe(i);
    expect(slots.claim('e').index).toBe(2);
  });

  it('grows to 64 first and then doubles, only when a new key needs room', () => {
    const slots = createInstanceSlots();
    const grown: number[] = [];
    for (let i = 0; i < 130; i++) if (slots.claim(`k${i}`).grew) grown.push(slots.capacity);
    expect(grown).toEqual([64, 128, 256]);
    slots.release('k5');
    expect(slots.claim('k129').grew).toBe(false);
  });
});

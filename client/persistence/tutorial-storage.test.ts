import { describe, expect, it } from 'vitest';
import { createTutorialStorage } from './tutorial-storage';

describe('the tutorial storage adapter', () => {
  it('answers from memory, writes every change through, and knows only the tutorial key', () => {
    const written: string[] = [];
    const storage = createTutorialStorage('{"seen":[]}', async (text) => written.push(text));
    expect(storage.getItem('kelmarn.tutorial')).toBe('{"seen":[]}');
    storage.setItem('kelmarn.tutorial', '{"seen":["pan"]}');
    expect(storage.getItem('kelmarn.tutorial')).toBe('{"seen":["pan"]}');
    storage.setItem('kelmarn.music', 'muted');
    expect(storage.getItem('kelmarn.music')).toBeNull();
    expect(written).toEqual(['{"seen":["pan"]}']);
  });

  it('keeps the new progress for this run even when writing it fails', async () => {
    const storage = createTutorialStorage(null, async () => false);
    storage.setItem('kelmarn.tutorial', '{"step":4}');
    expect(storage.getItem('kelmarn.tutorial')).toBe('{"step":4}');
  });
});

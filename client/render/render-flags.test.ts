import { describe, expect, it } from 'vitest';
import {
  DEFAULT_RENDER_FLAGS,
  RENDER_FLAGS_KEY,
  readRenderFlags,
  writeRenderFlag,
  type FlagStorage,
} from './render-flags';

function memoryStorage(initial?: string): FlagStorage & { items: Map<string, string> } {
  const items = new Map<string, string>();
  if (initial !== undefined) items.set(RENDER_FLAGS_KEY, initial);
  return {
    items,
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => void items.set(key, String(value)),
    removeItem: (key) => void items.delete(key),
  };
}

function brokenStorage(): FlagStorage {
  const fail = (): never => {
    throw new Error('storage is blocked');
  };
  return { getItem: fail, setItem: fail, removeItem: fail };
}

describe('reading the render flags', () => {
  it.each([
    ['no stored key', undefined, DEFAULT_RENDER_FLAGS],
    ['bad JSON', '{lambert:', DEFAULT_RENDER_FLAGS],
    ['JSON null', 'null', DEFAULT_RENDER_FLAGS],
    ['a JSON array', '[false,false,false]', DEFAULT_RENDER_FLAGS],
    ['a JSON number', '0', DEFAULT_RENDER_FLAGS],
    [
      'a text where a boolean belongs',
      '{"antialias":"no","lambert":false}',
      { antialias: true, preserveDrawingBuffer: true, lambert: false },
    ],
    [
      'unknown names beside known ones',
      '{"shadows":false,"preserveDrawingBuffer":false}',
      { antialias: true, preserveDrawingBuffer: false, lambert: true },
    ],
  ])('with %s', (_label, stored, expected) => {
    expect(readRenderFlags(memoryStorage(stored))).toEqual(expected);
  });

  it('yields the defaults when storage is missing or throws', () => {
    expect(readRenderFlags(null)).toEqual(DEFAULT_RENDER_FLAGS);
    expect(readRenderFlags(brokenStorage())).toEqual(DEFAULT_RENDER_FLAGS);
  });

  it('hands out a fresh record each time, never the shared defaults', () => {
    const flags = readRenderFlags(memoryStorage());
    flags.lambert = false;
    expect(readRenderFlags(memoryStorage())).toEqual(DEFAULT_RENDER_FLAGS);
  });
});

describe('writing a render flag', () => {
  it('writes only the flags that differ from their defaults and removes the key when none do', () => {
    const storage = memoryStorage();
    expect(writeRenderFlag('lambert', false, storage)).toEqual({
      antialias: true,
      preserveDrawingBuffer: true,
      lambert: false,
    });
    expect(JSON.parse(storage.items.get(RENDER_FLAGS_KEY)!)).toEqual({ lambert: false });

    writeRenderFlag('antialias', false, storage);
    expect(JSON.parse(storage.items.get(RENDER_FLAGS_KEY)!)).toEqual({ lambert: false, antialias: false });

    writeRenderFlag('antialias', true, storage);
    expect(JSON.parse(storage.items.get(RENDER_FLAGS_KEY)!)).toEqual({ lambert: false });

    // lambert true was the only non-default flag left: the key goes entirely.
    expect(writeRenderFlag('lambert', true, storage)).toEqual(DEFAULT_RENDER_FLAGS);
    expect(storage.items.has(RENDER_FLAGS_KEY)).toBe(false);
  });

  it('drops unreadable stored values while writing', () => {
    const storage = memoryStorage('{"antialias":"no","preserveDrawingBuffer":false}');
    writeRenderFlag('lambert', false, storage);
    expect(JSON.parse(storage.items.get(RENDER_FLAGS_KEY)!)).toEqual({
      preserveDrawingBuffer: false,
      lambert: false,
    });
  });

  it.each([['shadows'], ['Lambert'], ['__proto__'], ['toString'], ['']])(
    'refuses the unknown name %j and leaves storage alone',
    (name) => {
      const storage = memoryStorage('{"lambert":false}');
      expect(writeRenderFlag(name, false, storage)).toBeUndefined();
      expect(storage.items.get(RENDER_FLAGS_KEY)).toBe('{"lambert":false}');
    },
  );

  it('stores the value as a boolean', () => {
    const storage = memoryStorage();
    writeRenderFlag('preserveDrawingBuffer', 0, storage);
    expect(storage.items.get(RENDER_FLAGS_KEY)).toBe('{"preserveDrawingBuffer":false}');
  });

  it('answers with the resulting flags even when storage refuses the write', () => {
    expect(writeRenderFlag('lambert', false, brokenStorage())).toEqual({
      antialias: true,
      preserveDrawingBuffer: true,
      lambert: false,
    });
    expect(writeRenderFlag('lambert', false, null)?.lambert).toBe(false);
  });
});

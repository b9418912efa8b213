// The same seed must give the same world natively (kelmarn-sim) and in WebAssembly, byte for byte of the
// saved world record: compared through the record's checksum, for the published seed and others.

import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { beforeAll, describe, expect, it } from 'vitest';
import type { EngineModule } from './engine';
import { loadEngineForNode } from './node-loader';
import { changedTiles, createEngineWorld } from './world';

const SIM_CANDIDATES = ['../../build/native/kelmarn-sim', '../../build/native-test/kelmarn-sim'].map((p) =>
  fileURLToPath(new URL(p, import.meta.url)),
);

let engine: EngineModule;
beforeAll(async () => {
  engine = await loadEngineForNode();
});

describe('generated worlds', () => {
  const sim = SIM_CANDIDATES.find((path) => existsSync(path));

  it('match the published reference in WebAssembly', () => {
    expect(engine.worldChecksum(12345)).toBe('28945a7c90a8d6ed');
  });

  it('are the same natively and in WebAssembly', { timeout: 300000 }, () => {
    expect(sim, 'build the native tools first (make build)').toBeDefined();
    // Seeds of every ocean edge, the 0 → 1 rule, the top of the unsigned range and a non-integer.
    for (const seed of [1, 0, 2, 99, 31337, 4000000000, 4294967295, 2654435769, 77.9]) {
      const run = spawnSync(sim!, ['world', '--seed', String(seed)], { encoding: 'utf8' });
      expect(run.status, run.stderr).toBe(0);
      const native = /checksum=([0-9a-f]{16})/.exec(run.stdout)?.[1];
      expect(native, run.stdout).toBeDefined();
      expect(engine.worldChecksum(seed), `seed ${seed}`).toBe(native);
    }
  });
});

describe('the world facade', () => {
  it('views the columns of a new game and answers tile queries', () => {
    const handle = engine.newGame({ seed: 12345 });
    try {
      const world = createEngineWorld(engine, handle);
      expect([world.width, world.height, world.seed, world.oceanEdge]).toEqual([1088, 1088, 12345, 'east']);
      const views = world.views();
      expect(views.heights.length).toBe(1088 * 1088);
      expect(views.contents).toBeInstanceOf(Uint16Array);
      // The east edge is open sea.
      expect(views.heights[1087]).toBe(0);
      const column = world.columnAt(0, 0);
      expect(column.height).toBe(views.heights[0]);
      expect(column.material).toBe(world.tables.materials[views.materials[0]!]);
      let trees = 0;
      for (let i = 0; i < views.contents.length; i++) if ((views.contents[i]! & 15) === 1) trees++;
      expect(trees).toBe(8891);
      expect(() => world.columnAt(1088, 0)).toThrow(RangeError);
      expect(() => world.columnAt(1088, 0)).toThrow('Column (1088, 0) out of bounds for 1088x1088 world');
      // Generation fills the grid before anything listens: no column to redraw. The flora's first ticks
      // set the plants' stages in place and leave one record of the tiles to repaint.
      expect(handle.drainEvents().map((event) => event.type)).toEqual(['contentRepaint']);
    } finally {
      handle.delete();
    }
  });

  it('merges repeated column events of one drain', () => {
    const events = [
      { type: 'column', x: 1, y: 2 },
      { type: 'roof', x: 1, y: 2 },
      { type: 'column', x: 3, y: 4 },
      { type: 'column', x: 1, y: 2 },
    ];
    expect(changedTiles(events, 'column')).toEqual([{ x: 1, y: 2 }, { x: 3, y: 4 }]);
  });
});

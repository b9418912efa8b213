// The page's one copy of the world tables must be the engine's, and the renderers' reading of the
// per-tile content codes must give the fields of the engine's own content records.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { decodeContent } from '../render/flora/content-code';
import { FLOOR_MATERIALS, TERRAIN_MATERIALS, UNKNOWN_MATERIAL_CODE } from '../render/worker/mesh-protocol';
import { createSimulation, type EngineModule, type EngineSimulation } from './engine';
import { loadEngineForNode } from './node-loader';
import { WORLD_TABLES } from './world-tables';

let engine: EngineModule;
let game: EngineSimulation;
beforeAll(async () => {
  engine = await loadEngineForNode();
  game = createSimulation(engine, { seed: 12345, width: 160, height: 160 });
});
afterAll(() => game.dispose());

describe('world tables', () => {
  it('are the engine\'s, and the mesh protocol\'s material codes follow them', () => {
    expect(WORLD_TABLES).toEqual(engine.worldTables());
    expect(TERRAIN_MATERIALS).toEqual(engine.worldTables().materials);
    expect(FLOOR_MATERIALS).toEqual(engine.worldTables().floorMaterials.map((name) => name || null));
    expect(UNKNOWN_MATERIAL_CODE).toBe(7);
  });

  it('decode every content code of a generated world into its record\'s fields', () => {
    const world = game.world;
    const { contents } = world.views();
    const seen = new Set<string>();
    const mismatches: string[] = [];
    for (let index = 0; index < contents.length; index++) {
      const x = index % world.width;
      const y = Math.floor(index / world.width);
      const record = world.contentAt(x, y);
      const decoded = decodeContent(contents[index]!);
      if (record === null || decoded === null) {
        if (record !== decoded) mismatches.push(`(${x}, ${y}): ${JSON.stringify(record)} vs ${JSON.stringify(decoded)}`);
        continue;
      }
      seen.add(record.type);
      const want: Record<string, unknown> = { type: record.type };
      const got: Record<string, unknown> = { type: decoded.type };
      if (record.type === 'tree' || record.type === 'log') Object.assign(want, { species: record.species, size: record.size }), Object.assign(got, { species: decoded.species, size: decoded.size });
      if (record.type === 'grass') Object.assign(want, { short: record.variant === 'short', dry: record.dry, dormant: record.dormant }), Object.assign(got, { short: decoded.short, dry: decoded.dry, dormant: decoded.dormant });
      if (record.type === 'flower' || record.type === 'mushroom') Object.assign(want, { stage: record.stage ?? null, variety: record.variety ?? null }), Object.assign(got, { stage: decoded.stage, variety: decoded.variety });
      if (record.type === 'berry_bush') Object.assign(want, { barren: record.barren === true, depleted: record.depleted === true }), Object.assign(got, { barren: decoded.barren, depleted: decoded.depleted });
      if (JSON.stringify(want) !== JSON.stringify(got)) mismatches.push(`(${x}, ${y}): ${JSON.stringify(want)} vs ${JSON.stringify(got)}`);
    }
    expect(mismatches.slice(0, 5)).toEqual([]);
    expect([...seen]).toEqual(expect.arrayContaining(['tree', 'grass']));
  });
});

// Farm plots as the page reads and places them: the plots' rows once per frame (fields resolved by name
// once; crops draw growth between stage events, so the rows are read fresh), the placement preview, and
// the plot commands (place, order, cancel a work group), which go through the command table like every
// other command. A change of a plot's look reaches the page as the outbox's plotChanged records.

import type { FarmingTables, EngineModule, SimulationHandle } from './types';

export type { FarmingTables } from './types';

export const PLOT_ROW_FIELDS = ['x', 'y', 'state', 'stage', 'growth', 'pendingHarvest', 'harvestTotal'] as const;
export type PlotRowField = (typeof PLOT_ROW_FIELDS)[number];
export type PlotOrder = 'sow' | 'harvest' | 'clear';

export interface PlotRows {
  readonly values: Float64Array;
  readonly count: number;
  readonly stride: number;
  readonly fields: Readonly<Record<PlotRowField, number>>;
}

export interface FarmPreview {
  /** The plot's top-left tile after snapping (a pointer inside a plot moves one plot across its nearest edge). */
  anchor: { x: number; y: number };
  ok: boolean;
}

/** One plot as the plot card reads it, on demand. */
export interface PlotRecord {
  /** The plot's anchor (its top-left tile). */
  x: number;
  y: number;
  state: string;
  stage: number;
  growth: number;
  /** The standing order, or null. */
  order: PlotOrder | null;
}

export interface EngineFarming {
  readonly tables: FarmingTables;
  plots(): PlotRows;
  preview(x: number, y: number): FarmPreview;
  /** The plot covering a tile, or null (none, or a tile outside the world). */
  plotAt(x: number, y: number): PlotRecord | null;
  /** false when the plot does not fit there (nothing is made). */
  placeFarm(x: number, y: number): boolean;
  /** false when no plot covers the tile. */
  setPlotOrder(x: number, y: number, order: PlotOrder): boolean;
  /** A work group: "farm:x,y" (a planned plot), "sow:all", "harvest:all", "clear:all", or a task id. */
  cancelGroup(id: string | number): boolean;
}

/** Throws when the engine's plot rows lack a field the page reads (a mismatched build). */
export function createEngineFarming(engine: EngineModule, handle: SimulationHandle): EngineFarming {
  const tables = engine.farmingTables();
  const index = new Map(tables.plotRowFields.map((name, i) => [name, i]));
  const fields = {} as Record<PlotRowField, number>;
  for (const name of PLOT_ROW_FIELDS) {
    const at = index.get(name);
    if (at === undefined) throw new Error(`the engine's plot rows have no field "${name}"`);
    fields[name] = at;
  }
  const stride = tables.plotRowFields.length;
  const ok = (result: Record<string, unknown>): boolean => result['ok'] === true;
  return {
    tables,
    plots() {
      const values = engine.plotRows(handle);
      return { values, count: values.length / stride, stride, fields };
    },
    preview(x, y) {
      const result = handle.runCommand('farmPreview', { x, y });
      return { anchor: { x: Number(result['x']), y: Number(result['y']) }, ok: ok(result) };
    },
    plotAt(x, y) {
      if (!Number.isInteger(x) || !Number.isInteger(y) || x < 0 || y < 0 || x > 4095 || y > 4095) return null;
      const result = handle.runCommand('plotAt', { x, y });
      if (!ok(result)) return null;
      const order = result['order'];
      return {
        x: Number(result['x']),
        y: Number(result['y']),
        state: String(result['state']),
        stage: Number(result['stage']),
        growth: Number(result['growth']),
        order: order === 'sow' || order === 'harvest' || order === 'clear' ? order : null,
      };
    },
    placeFarm: (x, y) => ok(handle.runCommand('placeFarm', { x, y })),
    setPlotOrder: (x, y, order) => ok(handle.runCommand('setPlotOrder', { x, y, order })),
    cancelGroup: (id) => ok(handle.runCommand('cancelGroup', { id: String(id) })),
  };
}

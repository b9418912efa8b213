// The work panel's wording: one engine work-group record in, one row out (label, status line, how it
// is cancelled). The engine gives the kinds and counts; every text the player reads is made here.

import type { MissingGood, WorkGroupRecord } from '../engine/types';
import { ITEM_NAMES } from './equipment-words';
import { BUILD_ITEMS } from './tools/tool-catalog';

export interface TaskRow {
  id: string;
  label: string;
  /** The status line, or null when the row shows its remaining tiles. */
  status: string | null;
  remaining: number | null;
  unreachable: boolean;
  /** No Cancel button (repair orders). */
  noCancel: boolean;
  /** The one command that cancels the row. */
  cancel: { cmd: string; args: Record<string, unknown> };
}

/** The status line's colour when a row is unreachable. */
export const UNREACHABLE_COLOUR = '#e6b800';
export const UNREACHABLE_TEXT = '⚠ Unreachable';

/** The order names of plain tasks by task type. */
const TASK_NAMES: Readonly<Record<string, string>> = {
  farm: 'Farm', forage: 'Forage', fishing: 'Fishing', chop: 'Chop', mine: 'Mine', demolish: 'Destroy',
};

/** Goods as the panel names them in "needs …" lines. */
const GOOD_WORDS: Readonly<Record<string, string>> = {
  grain: 'grain', fish: 'fish', berries: 'berries', mushroom: 'mushroom', wood: 'wood', stone: 'stone', ore: 'ore',
  timber: 'timber', 'stone-block': 'stone block', thatch: 'thatch',
};

const MATERIAL_ORDERS: Readonly<Record<string, { emoji: string; noun: string }>> = {
  TIMBER: { emoji: '🪚', noun: 'Timber' },
  BLOCK: { emoji: '🧱', noun: 'Stone Block' },
};

const FARM_ORDERS: Readonly<Record<string, string>> = { sow: '🌱 Sow', harvest: '🌾 Harvest', clear: '🥀 Clear' };

/** Floors are one blueprint kind; their material picks the build label. */
const FLOOR_ITEMS: Readonly<Record<string, string>> = { timber: 'floor', gravel: 'gravel', flagstone: 'flagstone' };

const goodWord = (good: string): string => GOOD_WORDS[good] ?? good;

/** "12 timber, 3 wood". */
export function missingText(missing: readonly MissingGood[], more: boolean): string {
  return missing.map((m) => `${m.qty}${more ? ' more ' : ' '}${goodWord(m.good)}`).join(', ');
}

/** "3 tiles remaining", "1 tile remaining". */
export function remainingText(n: number): string {
  return `${n} ${n === 1 ? 'tile' : 'tiles'} remaining`;
}

/** The status line as shown: unreachable first, then the status, else the remaining tiles. */
export function statusLine(row: Pick<TaskRow, 'status' | 'remaining' | 'unreachable'>): string {
  if (row.unreachable) return UNREACHABLE_TEXT;
  if (row.status !== null) return row.status;
  return remainingText(row.remaining ?? 0);
}

/** What a station's task stands for: a weapon or tool order, or a repair waiting there. */
export type StationTask =
  | { kind: 'order'; itemKind: 'weapon' | 'tool'; orderId: number; type: string; requested: number; made: number; lacking: readonly MissingGood[] }
  | { kind: 'repair'; type: string; repairing: boolean };

/** The inputs the stores lack for the items still to make: each input × remaining, less what is stored. */
export function lackingInputs(
  inputs: ReadonlyArray<{ good: string; qty: number }>, remaining: number, stored: (good: string) => number,
): MissingGood[] {
  return inputs.flatMap((input) => {
    const short = Math.ceil(input.qty * remaining - Math.max(0, stored(input.good) || 0));
    return short > 0 ? [{ good: input.good, qty: short }] : [];
  });
}

/** "🔱 Craft 2 Spear", "⛏️ Repair Steel Pickaxe". */
export function stationTaskRow(id: string, task: StationTask): TaskRow {
  const [emoji, noun] = ITEM_NAMES[task.type] ?? ['🛠️', task.type];
  if (task.kind === 'repair') {
    return {
      id, label: `${emoji} Repair ${noun}`, status: task.repairing ? 'repairing…' : 'queued', remaining: null,
      unreachable: false, noCancel: true, cancel: { cmd: 'cancelTask', args: { id: Number(id) } },
    };
  }
  const status = task.lacking.length > 0 ? `needs ${missingText(task.lacking, true)}` : `${task.made} / ${task.requested} done`;
  return {
    id, label: `${emoji} Craft ${task.requested} ${noun}`, status, remaining: null,
    unreachable: false, noCancel: false, cancel: { cmd: 'cancelStationOrder', args: { kind: task.itemKind, id: task.orderId } },
  };
}

export function taskRow(record: WorkGroupRecord, stationTask?: (taskId: number) => StationTask | null): TaskRow {
  const byGroup = { cmd: 'cancelGroup', args: { id: record.id } };
  switch (record.kind) {
    case 'task': {
      const station = stationTask?.(Number(record.id)) ?? null;
      if (station) return stationTaskRow(record.id, station);
      return {
        id: record.id, label: TASK_NAMES[record.type] ?? record.type, status: null, remaining: record.remaining,
        unreachable: record.unreachable, noCancel: false, cancel: { cmd: 'cancelTask', args: { id: Number(record.id) } },
      };
    }
    case 'material': {
      const order = MATERIAL_ORDERS[record.recipe] ?? { emoji: '🛠️', noun: record.recipe };
      const status = record.missing.length > 0
        ? `needs ${missingText(record.missing, true)}`
        : `${record.made} / ${record.requested} done`;
      return {
        id: record.id, label: `${order.emoji} Craft ${record.requested} ${order.noun}`, status, remaining: null,
        unreachable: false, noCancel: false, cancel: { cmd: 'cancelMaterialOrder', args: { id: record.orderId } },
      };
    }
    case 'build': {
      const itemId = record.structure === 'floor' ? FLOOR_ITEMS[record.floorMaterial ?? 'timber'] ?? 'floor' : record.structure;
      const label = BUILD_ITEMS[itemId]?.label ?? record.structure;
      const work = record.missing.length > 0 ? `needs ${missingText(record.missing, false)}` : 'building…';
      const status = record.grouped ? `${record.tiles} ${record.tiles === 1 ? 'tile' : 'tiles'} · ${work}` : work;
      return { id: record.id, label, status, remaining: null, unreachable: record.unreachable, noCancel: false, cancel: byGroup };
    }
    case 'plot':
      return {
        id: record.id, label: '🌾 Build Farm', status: record.tilling ? 'tilling…' : 'needs tilling', remaining: null,
        unreachable: false, noCancel: false, cancel: byGroup,
      };
    case 'farmOrder':
      return {
        id: record.id, label: `${FARM_ORDERS[record.order] ?? record.order} Crops`,
        status: `${record.plots} ${record.plots === 1 ? 'plot' : 'plots'}`, remaining: null, unreachable: false,
        noCancel: false, cancel: byGroup,
      };
  }
}

/**
 * The order while a row is dragged: the dragged row goes before the first other row whose vertical centre
 * lies below the pointer, or last. centres are the other rows' centres in their current order.
 */
export function dropIndex(otherCentres: readonly number[], pointerY: number): number {
  const at = otherCentres.findIndex((centre) => centre > pointerY);
  return at < 0 ? otherCentres.length : at;
}

/** The ids with one moved to an index among the others. */
export function movedOrder(ids: readonly string[], moved: string, index: number): string[] {
  const others = ids.filter((id) => id !== moved);
  others.splice(Math.max(0, Math.min(index, others.length)), 0, moved);
  return others;
}

/** The mean tile of a group, rounded, or null for none. */
export function meanTile(tiles: ReadonlyArray<readonly [number, number]>): { x: number; y: number } | null {
  if (tiles.length === 0) return null;
  let sx = 0;
  let sy = 0;
  for (const [x, y] of tiles) {
    sx += x;
    sy += y;
  }
  return { x: Math.round(sx / tiles.length), y: Math.round(sy / tiles.length) };
}

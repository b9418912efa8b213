// Tools and weapons as the page reads and gives them: the items, the stations with their orders and
// repairs, and the racks, each re-read only when its version in the frame block moves; the station orders
// and the card's "Drop" through the engine's commands.

import type { FrameBlock } from './frame-block';
import type {
  EngineModule,
  EquipmentItems,
  EquipmentRackRecord as RackRecord,
  EquipmentStationRecord as StationRecord,
  EquipmentTables,
  SimulationHandle,
} from './types';

export type {
  EquipmentItems,
  EquipmentRackRecord as RackRecord,
  EquipmentStationRecord as StationRecord,
  EquipmentTables,
  ItemRecipeRecord,
  ItemLocation,
  ItemRecord,
  StationOrderRecord,
  StationRepairRecord,
} from './types';

export type ItemKind = 'weapon' | 'tool';

export interface EngineEquipment {
  /** The weapon and tool recipes (read once). */
  readonly tables: EquipmentTables;
  /** Every weapon and tool with its numbers and place (a cached record while nothing changed). */
  items(): EquipmentItems;
  /** The crafting stations in the order built, each with its orders in queue order and its repairs. */
  stations(): readonly StationRecord[];
  racks(): readonly RackRecord[];
  /** The new order's id, or null (no such station, another station's recipe, a count that is no number ≥ 1). */
  addStationOrder(stationId: number, kind: ItemKind, type: string, count: number): number | null;
  /** False for an order that is gone. */
  cancelStationOrder(kind: ItemKind, id: number): boolean;
  /** Moves an order up (step -1) or down (step 1) among its station's orders; false at either end. */
  moveStationOrder(stationId: number, kind: ItemKind, orderId: number, step: number): boolean;
  /** Lays a held tool on the ground under its holder; false when nobody holds it. */
  dropTool(id: number): boolean;
}

/** Throws when the engine's frame block lacks a version slot the facade reads (a mismatched build). */
export function createEngineEquipment(engine: EngineModule, handle: SimulationHandle, frame: FrameBlock): EngineEquipment {
  const slot = (name: string): number => {
    const at = frame.slotIndex(name);
    if (at < 0) throw new Error(`the engine's frame block has no slot "${name}"`);
    return at;
  };
  const cached = <T>(slotName: string, read: () => T): (() => T) => {
    const at = slot(slotName);
    let seen: number | null = null;
    let value: T | null = null;
    return () => {
      const version = frame.values[at]!;
      if (value === null || seen !== version) {
        value = read();
        seen = version;
      }
      return value;
    };
  };
  const items = cached('itemsVersion', () => engine.equipmentItems(handle));
  const stations = cached('stationOrdersVersion', () => engine.equipmentStations(handle));
  const racks = cached('racksVersion', () => engine.equipmentRacks(handle));
  const ok = (name: string, args: Record<string, unknown>): boolean => handle.runCommand(name, args).ok === true;
  const tables = engine.equipmentTables();
  return {
    tables,
    items,
    stations,
    racks,
    addStationOrder(stationId, kind, type, count) {
      // NaN and the infinities never reach the engine: they are no count at all.
      if (!Number.isFinite(count)) return null;
      const result = handle.runCommand('addStationOrder', { stationId, kind, type, count });
      return result.ok === true && typeof result.orderId === 'number' ? result.orderId : null;
    },
    cancelStationOrder: (kind, id) => ok('cancelStationOrder', { kind, id }),
    moveStationOrder: (stationId, kind, orderId, step) => ok('moveStationOrder', { stationId, kind, orderId, step }),
    dropTool: (id) => ok('dropTool', { id }),
  };
}

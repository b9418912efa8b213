// One game's interface: the HUD, the event feed, the floating feedback and cues, the tools and the
// keyboard router, built with the session and disposed with it. Every gesture is one engine command and
// every reaction comes from an outbox record; this module only wires them to the page. The session
// updates it once per frame after the simulation has run (dt is the frame's scaled game time).

import type { CommandResult, EngineSimulation } from '../engine/engine';
import type { EventSubscriber } from '../engine/events';
import type { CameraController } from '../render/camera-controller';
import { createEventFeed, type EventFeed } from './event-feed';
import { FEED_MESSAGES, type SeasonName } from './event-texts';
import { createCueTracker, eatFloat, skillUpFloat, yieldFloat, type CueColonist, type FloatingSink } from './floating-feedback';
import { createClockBox, createResourceCounter } from './hud';
import { focusKindOf, routeKey, type KeyAction, type KeyState, type MarkToolKind } from './key-router';
import { BUILD_ITEMS, DEMOLITION_MARK_COLOUR, MARK_COLOURS, MARK_TOOLS, PLACEMENT_COLOURS } from './tools/tool-catalog';
import { createMarkTools, type MarkPicking, type MarkTools } from './tools/mark-tools';
import type { Tile } from './tools/tool-geometry';
import { createToolbar } from './tools/toolbar';
import { createCraftMenu } from './tools/craft-menu';
import { createPlotCard } from './plot-card';
import { createZoneTools, type ZoneMode, type PlacementHighlights } from './tools/zone-tools';
import { createBuildTools, type BuildTools } from './tools/build-tools';
import { createPlacementTooltipView } from './tools/placement-tooltip-view';
import { createTasksPanel, type TasksPanel } from './tasks-panel';
import { lackingInputs, meanTile, taskRow, type StationTask, type TaskRow } from './task-rows';
import type { FireRowField, TorchRowField } from '../engine/hearth';
import type { ItemRecord, WorkGroupRecord } from '../engine/types';
import { createColonistBar, type BarEntry, type ColonistBar } from './colonist-bar';
import { activityView, subLine } from './colonist-words';
import { createColonistCard, type ColonistCard, type ColonistView } from './colonist-card';
import { createArmoryWindow, type ArmoryWindow } from './armory-window';
import { createHoverCard, type HoverCard, type HoverTarget } from './hover-card';
import { bedCard, fireCard, flagCard, gateCard, itemCard, rackCard, SCRAP_PER_TILE, stationCard, stockpileCard } from './hover-card-words';
import { conditionView } from './equipment-words';
import { createCraftingWindow, type CraftingWindow } from './crafting-window';
import { createStorageWindow, type StorageWindow } from './storage-window';
import { colonistAt, windowTargetAt } from './window-picking';
import type { ColonistSettingsControls } from '../engine/colony';
import { PAVING_MATERIALS, type TooltipLines } from './tools/placement-tooltip';
import { createWornRoute } from './tools/worn-route';
import { demolitionMarkers, type TileMarker } from './tools/demolition-markers';
import { createMoveHome, type MoveHome } from './tools/move-home';
import { createWolfAlert } from './wolf-alert';

/** The pause and speed controls as the HUD uses them. */
export interface HudSpeed {
  readonly paused: boolean;
  readonly speed: number;
  togglePause(): void;
  cycleSpeed(): void;
}

/** The highlight layer the placement preview draws with (the terrain's tile overlay). */
export interface TileLayer {
  show(tiles: readonly Tile[], colour?: number | string | null): void;
  hide(): void;
}

export interface GameUiOptions {
  container: HTMLElement;
  simulation: EngineSimulation;
  events: EventSubscriber;
  speed: HudSpeed;
  /** Null without a scene (the camera and the tools need one). */
  camera: CameraController | null;
  /** Screen to tile and back (and the content under a point, for Chop and Mine); null without terrain picking. */
  picking: MarkPicking | null;
  /**
   * Tile overlays: placeable and blocked tiles (placements and the mark drag's preview), the selected mark
   * tool's job targets, and the Chop or Mine tile under the pointer; null without terrain.
   */
  layers: { placeable: TileLayer; blocked: TileLayer; targets?: TileLayer; hover?: TileLayer; task?: TileLayer } | null;
  /** The canvas the tools listen on; null without a scene. */
  canvas: HTMLElement | null;
  /** Focus the camera on a tile's surface (only tiles in the world). */
  focusTile(x: number, y: number): void;
  /** The stockpile tool's crate preview (the buildings' ghost crate); none drawn without it. */
  stockpilePreview?: { show(tiles: readonly Tile[], valid: boolean): void; hide(): void };
  /** The effects renderer's tile badges (the demolition markers); none are drawn without one. */
  badges?: { update(badges: readonly TileMarker[]): void };
  /** The effects renderer's floating texts; nothing is drawn without one. */
  floating?: FloatingSink;
  /** The card's settings, asking for a save after each change that applied; the engine's own without one. */
  colonistSettings?: ColonistSettingsControls;
  /** Asks for an immediate save (after the player's changes that must survive a crash); none without one. */
  requestSave?: () => void;
  /** Marks a colonist in the world (the bar's hovered card), or none; nothing without figures. */
  markColonist?(id: number | null): void;
  /** Key events are heard here; the page's window by default. */
  keyTarget?: Window;
  /** The scene's planning overlays (T, L, G); the keys do nothing without them. */
  overlays?: {
    warmth: { toggle(): boolean };
    light: { toggle(): boolean };
    worn: { toggle(): boolean; setToolActive(active: boolean): void };
  } | null;
}

export interface GameUi {
  update(dt: number): void;
  /** A tool or placement mode holds the pointer: the camera must not pan with it. */
  readonly toolActive: boolean;
  /** The test hook's view of the interface. */
  readonly feed: EventFeed;
  readonly placement: {
    /** The zone mode or the Build item being placed. */
    readonly mode: ZoneMode | string | null;
    readonly preview: { tiles: Tile[]; mask: number[] } | null;
    /** The placement tooltip's lines, or null. */
    readonly tooltip: TooltipLines | null;
    /** The paving widths (they last for the session). */
    readonly widths: { brush: number; route: number } | null;
  };
  /** The Build tool's placements (the hook's and the benchmark's view); null without picking. */
  readonly build: BuildTools | null;
  /** The mark toolbar's state (tool, hover tile, drag preview); null without picking. */
  readonly marks: Pick<MarkTools, 'tool' | 'dragging' | 'hoverTile' | 'previewTiles'> | null;
  /** The tasks panel (the work groups in the player's order). */
  readonly tasks: Pick<TasksPanel, 'isOpen' | 'pinned' | 'toggle'>;
  /** The colonist bar's cards. */
  readonly bar: Pick<ColonistBar, 'cards'>;
  /** The management card. */
  readonly card: Pick<ColonistCard, 'open' | 'close' | 'openId'>;
  /** The building windows. */
  readonly windows: {
    readonly crafting: Pick<CraftingWindow, 'open' | 'close' | 'openId'>;
    readonly storage: Pick<StorageWindow, 'open' | 'close' | 'openId'>;
    readonly armory: Pick<ArmoryWindow, 'open' | 'close' | 'openId'>;
  };
  /** Moving the home flag (the flag card's button): a click on a walkable tile moves it there. */
  beginMoveHome(): void;
  readonly moveHome: Pick<MoveHome, 'active' | 'ghost'>;
  /** Runs a key's action as the router would. */
  route(action: KeyAction): void;
  /** Points the camera at a tile's surface (only tiles in the world). */
  focusTile(x: number, y: number): void;
  /**
   * The player commands this interface ran, each with the clock's elapsed seconds at the time, in the
   * headless runner's script form ({t, cmd, args}).
   */
  readonly commandLog: ReadonlyArray<{ t: number; cmd: string; args: Record<string, unknown> }>;
  /** Runs one engine command and logs it with the gestures' (the developer console and its dig). */
  runCommand(cmd: string, args: Record<string, unknown>): CommandResult;
  dispose(): void;
}

/** How high above its column a station's model is aimed at (world units: about half a tile). */
const STATION_PICK_LIFT = 0.12;
/** Frames between fresh reads of the zone the storage window shows. */
const ZONE_REREAD_FRAMES = 30;

/** A press that moves less than this many pixels before release is a click. */
const CLICK_SLOP_PX = 4;

export function createGameUi(options: GameUiOptions): GameUi {
  const { container, simulation, events, speed } = options;
  const keyTarget = options.keyTarget ?? window;
  const floating: FloatingSink = options.floating ?? (() => {});
  const disposers: Array<() => void> = [];
  const commandLog: Array<{ t: number; cmd: string; args: Record<string, unknown> }> = [];
  /** Every gesture is one engine command, run and logged here. */
  const run = (cmd: string, args: Record<string, unknown>): CommandResult => {
    commandLog.push({ t: simulation.elapsed, cmd, args: { ...args } });
    return simulation.runCommand(cmd, args);
  };

  const frame = simulation.frame();
  const slotOf = (key: string): number => {
    const at = frame.slotIndex(key);
    if (at < 0) throw new Error(`the engine's frame block has no slot "${key}"`);
    return at;
  };
  const resourceSlots = new Map<string, number>();
  const resources = createResourceCounter(container, (key) => {
    let slot = resourceSlots.get(key);
    if (slot === undefined) {
      slot = slotOf(key);
      resourceSlots.set(key, slot);
    }
    return frame.values[slot]!;
  });

  const clock = createClockBox(container, {
    getSeason: () => simulation.calendar().season,
    getDayInSeason: () => simulation.calendar().dayInSeason,
    getDayFraction: () => simulation.calendar().dayFraction,
    getGameOver: () => simulation.gameOver,
    getDay: () => simulation.day,
    getPaused: () => speed.paused,
    getSpeed: () => speed.speed,
    onTogglePause: () => speed.togglePause(),
    onCycleSpeed: () => speed.cycleSpeed(),
    getYaw: () => options.camera?.getYaw() ?? 0,
  });

  // The engine is asked for the threat only while some wolf is about (the frame block counts them).
  const wolvesSlot = slotOf('wolves');
  const wolfAlert = createWolfAlert(container, {
    getThreat: () => (frame.values[wolvesSlot]! > 0 ? simulation.threats.threat() : null),
  });

  const feed = createEventFeed({
    container,
    getElapsed: () => simulation.elapsed,
    getDay: () => simulation.day,
    onFocusTile: (tile) => options.focusTile(tile.x, tile.y),
  });

  // Outbox records to the feed and the floating texts.
  disposers.push(
    events.subscribe('death', (e) => void feed.push(FEED_MESSAGES.death(e))),
    events.subscribe('healthDrain', (e) => void feed.push(FEED_MESSAGES.healthDrain(e))),
    events.subscribe('toolBroken', (e) => void feed.push(FEED_MESSAGES.toolBroke(e))),
    events.subscribe('beyondRepair', (e) => void feed.push(FEED_MESSAGES.beyondRepair(e))),
    events.subscribe('wolfArrived', (e) => void feed.push(FEED_MESSAGES.wolfArrived(e))),
    events.subscribe('attacked', (e) => void feed.push(FEED_MESSAGES.attacked(e))),
    events.subscribe('wolfKilled', (e) => void feed.push(FEED_MESSAGES.wolfKilled(e))),
    events.subscribe('weaponShattered', (e) => void feed.push(FEED_MESSAGES.weaponShattered(e))),
    events.subscribe('reinforcements', (e) => void feed.push(FEED_MESSAGES.reinforcements(e))),
    events.subscribe('noReinforcements', () => void feed.push(FEED_MESSAGES.noReinforcements())),
    events.subscribe('skillUp', (e) => floating(skillUpFloat(e.tier, e))),
    events.subscribe('eat', (e) => floating(eatFloat(e))),
    events.subscribe('yield', (e) => {
      const text = yieldFloat(e.good, e.amount, e);
      if (text) floating(text);
    }),
    events.subscribe('catchNone', (e) => {
      const text = yieldFloat('fish', 0, e);
      if (text) floating({ ...text, colonistId: e.colonistId });
    }),
  );

  // The season seen last; the first comparison is against the season at creation.
  let season = simulation.calendar().season;

  // Recurring cues from the colonists' rows.
  const cues = createCueTracker();
  const colony = simulation.colony;
  const sleeping = colony.tables.activityStates.indexOf('sleeping');
  const cueRows: CueColonist[] = [];

  // The tools.
  const toolbar = createToolbar({
    container,
    onChooseItem: (id) => enterPlacement(id),
    onMenuOpen: () => {
      exitPlacement();
      craftMenu.close();
    },
    onSelectTool: (kind) => selectMarkTool(kind),
    onToggleCraft: () => craftMenu.toggle(),
  });
  const craftMenu = createCraftMenu({
    container,
    run,
    orders: () => simulation.crafting.orders(),
    held: (good) => heldGood(good),
    // The two menus never show together.
    onMenuOpen: () => toolbar.closeMenus(),
    onOpenChange: (open) => toolbar.setCraftOpen(open),
  });
  /** A good's stored amount plus what the colonists carry of it. */
  const heldGood = (good: string): number => {
    let total = simulation.colony.storage().materials[good] ?? 0;
    const rows = simulation.colony.rows();
    for (let row = 0; row < rows.count; row++) {
      if (simulation.colony.rowValue(row, 'carryWeight') <= 0) continue;
      total += simulation.colony.colonist(simulation.colony.rowValue(row, 'id'))?.carry.goods[good] ?? 0;
    }
    return total;
  };
  const highlights: PlacementHighlights = options.layers
    ? {
        show(placeable, blocked) {
          if (placeable.length > 0) options.layers!.placeable.show(placeable, PLACEMENT_COLOURS.placeable);
          else options.layers!.placeable.hide();
          if (blocked.length > 0) options.layers!.blocked.show(blocked, PLACEMENT_COLOURS.blocked);
          else options.layers!.blocked.hide();
        },
        hide() {
          options.layers!.placeable.hide();
          options.layers!.blocked.hide();
        },
      }
    : { show() {}, hide() {} };
  const building = simulation.building;
  const zoneTools = options.picking
    ? createZoneTools({
        simulation,
        run,
        picking: options.picking,
        highlights,
        crateGhost: options.stockpilePreview,
        flash: (text, ms) => toolbar.flashMessage(text, ms),
        demolition: {
          target: (x, y) => building.demolitionTarget(x, y),
          demolish: (x, y) => void building.demolish(x, y, run),
        },
      })
    : null;
  const buildTools: BuildTools | null = options.picking
    ? createBuildTools({
        engine: building,
        picking: options.picking,
        isWalkable: (x, y) => simulation.navigation.isWalkable(x, y),
        highlights,
        commands: {
          place: (kind, x, y, placement) => void building.place(kind, x, y, placement, run),
          placeRun: (kind, tiles, floorMaterial) => void building.placeRun(kind, tiles, floorMaterial, run),
          placeRoofs: (tiles) => void building.placeRoofs(tiles, run),
        },
      })
    : null;
  const tooltipView = createPlacementTooltipView(container);
  const moveHome = createMoveHome({
    canMoveHome: (x, y) => simulation.navigation.isWalkable(x, y),
    onMoveHome: (x, y) => void run('setHome', { x, y }),
    highlights,
  });

  // "🐾 Pave the worn route": read again when the wear bands, the blueprints or the world moved.
  const blueprintsSlot = slotOf('blueprintsVersion');
  const worldSlot = slotOf('worldVersion');
  let wearChanges = 0;
  disposers.push(events.subscribe('wearBand', () => void (wearChanges += 1)));
  const wornRoute = buildTools
    ? createWornRoute({
        container,
        wornTiles: () => simulation.world.wornOverlayTiles(),
        check: (tiles, floorMaterial) => building.placementCheck('floor', tiles, { floorMaterial }).mask,
        place: (tiles, floorMaterial) => void building.placeRun('floor', tiles, floorMaterial, run),
        highlights,
        // Above the button, right of its corner: the "centre" below-left of the corner sends it up and right.
        showTooltip: (lines, at) => tooltipView.show(lines, at, { x: at.x - 1, y: at.y + 1 }),
      })
    : null;
  /** A floor, gravel or flagstone tool is in hand (the wear overlay shows with it). */
  const pavingInHand = (): boolean => {
    const item = buildTools?.state?.item ?? null;
    return item !== null && PAVING_MATERIALS[item] !== undefined;
  };
  const updateWornRoute = (): void => {
    if (!wornRoute) return;
    const item = buildTools?.state?.item ?? null;
    const material = item === null ? null : (PAVING_MATERIALS[item] ?? null);
    wornRoute.update(material, `${wearChanges}|${frame.values[blueprintsSlot]}|${frame.values[worldSlot]}`);
  };

  const layers = options.layers;
  const markTools = options.picking
    ? createMarkTools({
        gathering: simulation.gathering,
        run,
        picking: options.picking,
        layers: {
          targets: {
            show: (tiles) => layers?.targets?.show(tiles, MARK_COLOURS.targets),
            hide: () => layers?.targets?.hide(),
          },
          preview: {
            show: (valid, invalid) => highlights.show(valid, invalid),
            hide: () => highlights.hide(),
          },
          hover: {
            show: (tiles) => layers?.hover?.show(tiles, MARK_COLOURS.hover),
            hide: () => layers?.hover?.hide(),
          },
        },
        // Selecting a mark tool ends any placement.
        onToolSelected: () => {
          thingCard?.hide();
          moveHome.exit();
          zoneTools?.exit();
          buildTools?.exit();
          tooltipView.hide();
        },
      })
    : null;

  // The farm plot's card, found by the tile under the pointer while no tool holds it.
  const farming = simulation.farming;
  const plotCard = options.picking
    ? createPlotCard({
        container,
        run,
        span: farming.tables.span,
        isWinter: () => simulation.calendar().season === 'winter',
        project: (x, y) => options.picking!.project(x, y),
        plotAt(x, y) {
          // The per-frame rows say whether any plot covers the tile before the engine is asked for it.
          const rows = farming.plots();
          const span = farming.tables.span;
          for (let at = 0; at < rows.values.length; at += rows.stride) {
            const px = rows.values[at + rows.fields.x]!;
            const py = rows.values[at + rows.fields.y]!;
            if (x >= px && x < px + span && y >= py && y < py + span) return farming.plotAt(x, y);
          }
          return null;
        },
      })
    : null;

  // The tasks panel: its rows are worded again only when the engine's records were read again.
  let taskRecords: readonly WorkGroupRecord[] | null = null;
  let taskRows: readonly TaskRow[] = [];
  let taskHighlight: string | null = null;
  const showTaskHighlight = (): void => {
    const layer = options.layers?.task;
    if (!layer) return;
    if (taskHighlight === null) {
      layer.hide();
      return;
    }
    const tiles = colony.workGroupTiles(taskHighlight).map(([x, y]) => ({ x, y }));
    if (tiles.length > 0) layer.show(tiles);
    else layer.hide();
  };
  // The stations' orders and repairs by task id, so their rows read "🔱 Craft 2 Spear" and "needs …".
  const recipesByType = new Map([...simulation.equipment.tables.weapons, ...simulation.equipment.tables.tools].map((r) => [r.type, r]));
  const stationTaskOf = (): ((taskId: number) => StationTask | null) => {
    const byTask = new Map<number, StationTask>();
    const stations = simulation.equipment.stations();
    if (stations.length === 0) return () => null;
    const stored = (good: string): number => {
      const at = frame.slotIndex(good);
      return at >= 0 ? frame.values[at]! : 0;
    };
    const holders = new Map(colony.tasks().map((t) => [t.id, t.holders.length]));
    const items = simulation.equipment.items();
    for (const station of stations) {
      for (const order of station.orders) {
        const inputs = recipesByType.get(order.type)?.inputs ?? [];
        byTask.set(order.taskId, {
          kind: 'order', itemKind: order.kind, orderId: order.id, type: order.type, requested: order.requestedOutput,
          made: order.requestedOutput - order.remainingOutput, lacking: lackingInputs(inputs, order.remainingOutput, stored),
        });
      }
      for (const repair of station.repairs) {
        const item = (repair.kind === 'weapon' ? items.weapons : items.tools).find((i) => i.id === repair.itemId);
        byTask.set(repair.taskId, { kind: 'repair', type: item?.type ?? repair.label, repairing: (holders.get(repair.taskId) ?? 0) > 0 });
      }
    }
    return (taskId) => byTask.get(taskId) ?? null;
  };
  const tasksPanel = createTasksPanel({
    container,
    getTasks() {
      const records = colony.workGroups();
      if (records !== taskRecords) {
        taskRecords = records;
        taskRows = records.map((record) => taskRow(record, stationTaskOf()));
        showTaskHighlight();
      }
      return taskRows;
    },
    onCancelTask: (row) => void run(row.cancel.cmd, row.cancel.args),
    onReorderTasks: (ids) => void run('setGroupOrder', { ids: ids.join(',') }),
    onHighlightTask(id) {
      if (id === taskHighlight) return;
      taskHighlight = id;
      showTaskHighlight();
    },
    onFocusTask(id) {
      const tile = meanTile(colony.workGroupTiles(id));
      if (tile) options.focusTile(tile.x, tile.y);
    },
  });

  // The colonist bar, from this frame's rows; entries are reused from frame to frame.
  const barEntries: BarEntry[] = [];
  const activityCodes = colony.tables.activityCodes;
  const tierKeys = colony.tables.tiers;
  /** The camera goes to a colonist's tile. */
  const panToColonist = (id: number): void => {
    const rows = colony.rows();
    for (let row = 0; row < rows.count; row++) {
      if (colony.rowValue(row, 'id') !== id) continue;
      options.focusTile(Math.round(colony.rowValue(row, 'x')), Math.round(colony.rowValue(row, 'y')));
      return;
    }
  };
  const colonistBar = createColonistBar({
    container,
    getColonists() {
      const rows = colony.rows();
      const labels = colony.labels();
      barEntries.length = rows.count;
      for (let row = 0; row < rows.count; row++) {
        const id = colony.rowValue(row, 'id');
        const tier = colony.rowValue(row, 'tier');
        const entry = barEntries[row] ?? (barEntries[row] = {
          id: 0, label: '', health: 0, hunger: 0, tiredness: 0, cold: 0, activity: 'idle', tier: null,
        });
        entry.id = id;
        entry.label = labels.get(id) ?? '';
        entry.health = colony.rowValue(row, 'health');
        entry.hunger = colony.rowValue(row, 'hunger');
        entry.tiredness = colony.rowValue(row, 'tiredness');
        entry.cold = colony.rowValue(row, 'cold');
        entry.activity = activityCodes[colony.rowValue(row, 'activity')] ?? 'working';
        entry.tier = tier >= 0 ? tierKeys[tier] ?? null : null;
      }
      return barEntries;
    },
    isWinter: () => simulation.calendar().season === 'winter',
    getSubLine(id) {
      const entry = barEntries.find((e) => e.id === id);
      const fighting = entry?.activity === 'fighting' || entry?.activity === 'fleeing';
      return subLine(fighting, fighting ? {} : colony.colonist(id)?.carry.goods ?? {});
    },
    onOpenColonist: (id) => openColonist(id),
    onPanToColonist: panToColonist,
    onHoverColonist: (id) => options.markColonist?.(id),
  });
  // The card's equipment: the items held (the items record is cached until its version moves), the
  // carried torch from this frame's torch rows, and the stored wood and timber a new torch costs.
  const woodSlot = slotOf('wood');
  const timberSlot = slotOf('timber');
  const equipmentOf = (id: number): ColonistView['equipment'] => {
    const items = simulation.equipment.items();
    const held = (list: readonly ItemRecord[]): ItemRecord | null =>
      list.find((item) => item.location?.kind === 'equipped' && item.location.colonist === id) ?? null;
    const torches = simulation.hearth.torches();
    const carried = simulation.hearth.tables.torchMounts.indexOf('carried');
    let torchFuel: number | null = null;
    for (let at = 0; at < torches.values.length; at += torches.stride) {
      if (torches.values[at + torches.fields.mount] === carried && torches.values[at + torches.fields.owner] === id) {
        torchFuel = torches.values[at + torches.fields.fuel]!;
        break;
      }
    }
    return {
      weapon: held(items.weapons),
      tool: held(items.tools),
      torchFuel,
      stored: { wood: frame.values[woodSlot]!, timber: frame.values[timberSlot]! },
    };
  };
  const requestSave = options.requestSave ?? ((): void => {});
  const colonistCard = createColonistCard({
    container,
    settings: options.colonistSettings ?? colony.settings,
    getColonistIds: () => barEntries.map((e) => e.id),
    getColonist(id) {
      const record = colony.colonist(id);
      const settings = record ? (options.colonistSettings ?? colony.settings).read(id) : null;
      if (!record || !settings) return null;
      const rows = colony.rows();
      for (let row = 0; row < rows.count; row++) {
        if (colony.rowValue(row, 'id') !== id) continue;
        const tier = colony.rowValue(row, 'tier');
        const bed = colony.rowValue(row, 'bed');
        return {
          record,
          settings,
          needs: {
            health: colony.rowValue(row, 'health'),
            hunger: colony.rowValue(row, 'hunger'),
            cold: colony.rowValue(row, 'cold'),
            tiredness: colony.rowValue(row, 'tiredness'),
          },
          bed: bed >= 0 ? bed : null,
          activity: activityView(activityCodes[colony.rowValue(row, 'activity')] ?? 'working', tier >= 0 ? tierKeys[tier] ?? null : null).text,
          equipment: equipmentOf(id),
        };
      }
      return null;
    },
    onPanToColonist: panToColonist,
    onFocusColonist: panToColonist,
    onDropTool(toolId) {
      const ok = run('dropTool', { id: toolId }).ok === true;
      if (ok) requestSave();
      return ok;
    },
    onEquipTorch: (colonistId) => run('equipTorch', { colonistId }).ok === true,
    onUnequipTorch: (colonistId) => run('unequipTorch', { colonistId }).ok === true,
  });
  const openColonist = (id: number): void => colonistCard.open(id);

  // The crafting window of a station; the amounts it shows are the stores' plus what colonists carry.
  const equipment = simulation.equipment;
  const materialSlots = new Map<string, number>();
  const storedAmount = (good: string): number => {
    let at = materialSlots.get(good);
    if (at === undefined) {
      at = frame.slotIndex(good);
      materialSlots.set(good, at);
    }
    return at >= 0 ? frame.values[at]! : 0;
  };
  let carriedFrame = -1;
  let carried: Record<string, number> = {};
  let frameCount = 0;
  const carriedAmount = (good: string): number => {
    if (carriedFrame !== frameCount) {
      carriedFrame = frameCount;
      carried = {};
      for (const entry of barEntries) {
        const goods = colony.colonist(entry.id)?.carry.goods ?? {};
        for (const [key, amount] of Object.entries(goods)) carried[key] = (carried[key] ?? 0) + amount;
      }
    }
    return carried[good] ?? 0;
  };
  // The storage window's zone: read afresh when the zones moved and every half second or so besides, since
  // food turns spoiling with the clock alone.
  let zoneRead: { id: number; zones: readonly unknown[]; frame: number; zone: ReturnType<typeof colony.zoneNow> } | null = null;
  const zoneShown = (id: number): ReturnType<typeof colony.zoneNow> => {
    const zones = colony.zones();
    if (zoneRead === null || zoneRead.id !== id || zoneRead.zones !== zones || frameCount - zoneRead.frame >= ZONE_REREAD_FRAMES) {
      zoneRead = { id, zones, frame: frameCount, zone: colony.zoneNow(id) };
    }
    return zoneRead.zone;
  };
  const craftingWindow = createCraftingWindow({
    container,
    recipes: [...equipment.tables.weapons, ...equipment.tables.tools],
    getStation: (id) => equipment.stations().find((station) => station.id === id) ?? null,
    getHave: (good) => storedAmount(good) + carriedAmount(good),
    getItem: (kind, id) => (kind === 'weapon' ? equipment.items().weapons : equipment.items().tools).find((item) => item.id === id) ?? null,
    onAddOrder: (stationId, kind, type, count) => void run('addStationOrder', { stationId, kind, type, count }),
    onCancelOrder: (kind, id) => void run('cancelStationOrder', { kind, id }),
    onReorderOrder: (stationId, kind, orderId, step) => void run('moveStationOrder', { stationId, kind, orderId, step }),
  });
  const storageWindow = createStorageWindow({
    container,
    getZone: (id) => zoneShown(id),
    onTrash: (zoneId, type, count) => void run('trashGoods', { zoneId, type, count }),
    onSetFilter: (zoneId, key, allowed) => void run('setZoneFilter', { zoneId, key, allowed }),
  });
  const armoryWindow = createArmoryWindow({
    container,
    getRack: (id) => equipment.racks().find((rack) => rack.id === id) ?? null,
    getWeapon: (id) => equipment.items().weapons.find((weapon) => weapon.id === id) ?? null,
    isUnderRepair: (id) => equipment.stations().some((station) => station.repairs.some((r) => r.kind === 'weapon' && r.itemId === id)),
  });
  const buildingWindows = [craftingWindow, storageWindow, armoryWindow];
  const windowOpen = (): boolean => buildingWindows.some((w) => w.openId !== null);
  /** The colonists' tiles this frame, for picking one under the pointer. */
  const colonistSpots = (): Array<{ id: number; x: number; y: number }> => {
    const rows = colony.rows();
    const spots: Array<{ id: number; x: number; y: number }> = [];
    for (let row = 0; row < rows.count; row++) {
      spots.push({ id: colony.rowValue(row, 'id'), x: colony.rowValue(row, 'x'), y: colony.rowValue(row, 'y') });
    }
    return spots;
  };
  /**
   * A double-click on the game view: a colonist under the pointer opens its card; else the rack, station,
   * crate or nearby storage zone there opens its window.
   */
  const openBuildingAt = (sx: number, sy: number): boolean => {
    if (!options.picking) return false;
    const picking = options.picking;
    const tiles = [picking.pick(sx, sy), picking.pickRaised?.(sx, sy, STATION_PICK_LIFT) ?? null];
    const colonist = colonistAt({ x: sx, y: sy }, tiles, colonistSpots(), (x, y) => picking.project(x, y));
    if (colonist !== null) {
      openColonist(colonist);
      return true;
    }
    const target = windowTargetAt(tiles, { racks: building.racks(), stations: equipment.stations(), zones: colony.zones() });
    if (target === null) return false;
    if (target.kind === 'rack') armoryWindow.open(target.id);
    else if (target.kind === 'station') craftingWindow.open(target.id);
    else storageWindow.open(target.id);
    return true;
  };

  // The hover card of the thing under the pointer: a rack, station, fire, wall torch, bed, gate, stockpile
  // crate, the home flag or a loose weapon or tool.
  const hearth = simulation.hearth;
  const fireKinds = hearth.tables.fireKinds;
  const wallMount = hearth.tables.torchMounts.indexOf('wall');
  const underRepair = (id: number): boolean =>
    equipment.stations().some((station) => station.repairs.some((r) => r.kind === 'weapon' && r.itemId === id));
  const targetFor = (kind: string, id: number): HoverTarget | null => {
    if (kind === 'rack') {
      const rack = equipment.racks().find((r) => r.id === id);
      const cells = building.racks().find((r) => r.id === id)?.center;
      if (!rack) return null;
      const weapons = rack.slots.flatMap((w) => (w === null ? [] : equipment.items().weapons.filter((item) => item.id === w)));
      const repair = weapons.filter((w) => !underRepair(w.id) && conditionView(w).state !== 'healthy').length;
      const forge = weapons.filter((w) => underRepair(w.id)).length;
      return {
        key: `rack:${id}`,
        anchor: cells ?? { x: rack.x, y: rack.y },
        view: rackCard(rack.slots.filter((w) => w !== null).length, repair, forge),
        act: () => armoryWindow.open(id),
      };
    }
    if (kind === 'station') {
      const station = equipment.stations().find((st) => st.id === id);
      if (!station) return null;
      return { key: `station:${id}`, anchor: station, view: stationCard(station.type, station.orders.length), act: () => craftingWindow.open(id) };
    }
    if (kind === 'fire') {
      const rows = hearth.fires();
      for (let at = 0; at < rows.values.length; at += rows.stride) {
        const v = (field: FireRowField): number => rows.values[at + rows.fields[field]]!;
        if (v('id') !== id) continue;
        const keep = v('keepStocked') !== 0;
        return {
          key: `fire:${id}`,
          anchor: { x: v('x'), y: v('y') },
          view: fireCard(fireKinds[v('kind')] === 'fireplace' ? 'fireplace' : 'campfire', v('fuel'), keep),
          act: () => {
            if (run('setKeepStocked', { kind: 'fire', id, on: !keep }).ok === true) requestSave();
          },
        };
      }
      return null;
    }
    if (kind === 'torch') {
      const rows = hearth.torches();
      for (let at = 0; at < rows.values.length; at += rows.stride) {
        const v = (field: TorchRowField): number => rows.values[at + rows.fields[field]]!;
        if (v('id') !== id || v('mount') !== wallMount) continue;
        const keep = v('keepStocked') !== 0;
        return {
          key: `torch:${id}`,
          anchor: { x: v('x'), y: v('y') },
          view: fireCard('torch', v('fuel'), keep),
          act: () => {
            if (run('setKeepStocked', { kind: 'torch', id, on: !keep }).ok === true) requestSave();
          },
        };
      }
      return null;
    }
    if (kind === 'bed') {
      const bed = hearth.beds().find((b) => b.id === id);
      if (!bed) return null;
      const labels = colony.labels();
      const colonists = [...labels].map(([cid, label]) => ({ id: cid, label }));
      return {
        key: `bed:${id}`,
        anchor: { x: bed.centerX, y: bed.centerY },
        view: bedCard(bed.owner, colonists),
        act: () => {},
        pick: (index) => {
          const chosen = colonists[index];
          if (chosen) run('assignBed', { bedId: id, colonistId: chosen.id });
          else if (index === colonists.length && bed.owner !== null) run('unassignBed', { bedId: id });
        },
      };
    }
    if (kind === 'gate') {
      const gates = simulation.world.gates();
      const index = gates.findIndex((g) => g.id === id);
      const gate = gates[index];
      if (!gate) return null;
      const open = simulation.world.openings()[simulation.world.doors().length + index] === 1;
      return {
        key: `gate:${id}`,
        anchor: { x: Math.round((gate.firstX + gate.lastX) / 2), y: Math.round((gate.firstY + gate.lastY) / 2) },
        view: gateCard(open),
        act: () => void building.toggleGate(id, run),
      };
    }
    if (kind === 'zone') {
      const zone = colony.zones().find((z) => z.id === id);
      if (!zone || zone.tiles.length === 0) return null;
      const scrap = zone.filter['scrap'] === true;
      let used = zone.stored;
      let capacity = zone.capacity;
      if (scrap) {
        const onZone = new Set(zone.tiles.map(([x, y]) => `${x},${y}`));
        const items = equipment.items();
        used = [...items.weapons, ...items.tools].filter((i) => i.location?.kind === 'ground' && onZone.has(`${i.location.x},${i.location.y}`)).length;
        capacity = zone.tiles.length * SCRAP_PER_TILE;
      }
      const [x, y] = zone.tiles[0]!;
      return { key: `zone:${id}`, anchor: { x, y }, view: stockpileCard(scrap, used, capacity), act: () => storageWindow.open(id) };
    }
    if (kind === 'weapon' || kind === 'tool') {
      const items = equipment.items();
      const item = (kind === 'weapon' ? items.weapons : items.tools).find((i) => i.id === id);
      if (!item || item.location?.kind !== 'ground') return null;
      return { key: `${kind}:${id}`, anchor: { x: item.location.x, y: item.location.y }, view: itemCard(item), act: () => {} };
    }
    if (kind === 'flag') {
      // The frame's flag point (a reused record): copied for the anchor, read afresh when clicked.
      const flag = simulation.threats.homePoint();
      return {
        key: 'flag:0',
        anchor: { x: flag.x, y: flag.y },
        view: flagCard(flag.rallyRemaining),
        actSecondary: () => beginMoveHome(),
        act: () => {
          const ok = run(simulation.threats.homePoint().rallyRemaining > 0 ? 'standDown' : 'startRally', {}).ok === true;
          if (ok) requestSave();
        },
      };
    }
    return null;
  };
  function beginMoveHome(): void {
    if (!options.picking || simulation.gameOver) return;
    markTools?.clearTool();
    zoneTools?.exit();
    buildTools?.exit();
    toolbar.closeMenus();
    craftMenu.close();
    plotCard?.hide();
    thingCard?.hide();
    tooltipView.hide();
    moveHome.begin();
    toolbar.setActive(null, null);
  }
  const thingCard: HoverCard | null = options.picking
    ? createHoverCard({
        container,
        project: (x, y) => options.picking!.project(x, y),
        resolve(key) {
          const [kind, id] = key.split(':');
          return targetFor(kind ?? '', Number(id));
        },
      })
    : null;
  /**
   * The thing under the pointer's columns: rack, station, fire, wall torch, bed, gate, the home flag, a
   * stockpile crate, then a loose weapon or tool.
   */
  const thingAt = (tiles: ReadonlyArray<Tile | null>): HoverTarget | null => {
    const picked = tiles.filter((t): t is Tile => t !== null);
    const hit = windowTargetAt(picked, { racks: building.racks(), stations: equipment.stations(), zones: [] });
    if (hit) return targetFor(hit.kind, hit.id);
    for (const tile of picked) {
      const rows = hearth.fires();
      for (let at = 0; at < rows.values.length; at += rows.stride) {
        if (rows.values[at + rows.fields.x] !== tile.x || rows.values[at + rows.fields.y] !== tile.y) continue;
        const target = targetFor('fire', rows.values[at + rows.fields.id]!);
        if (target) return target;
      }
      const torches = hearth.torches();
      for (let at = 0; at < torches.values.length; at += torches.stride) {
        const v = (field: TorchRowField): number => torches.values[at + torches.fields[field]]!;
        if (v('mount') !== wallMount || v('x') !== tile.x || v('y') !== tile.y) continue;
        const target = targetFor('torch', v('id'));
        if (target) return target;
      }
      const bed = hearth.beds().find((b) => {
        const across = b.orientation === 'e' || b.orientation === 'w';
        return tile.x >= b.x && tile.x < b.x + (across ? 5 : 3) && tile.y >= b.y && tile.y < b.y + (across ? 3 : 5);
      });
      if (bed) return targetFor('bed', bed.id);
      const gate = simulation.world.gates().find((g) =>
        tile.x >= Math.min(g.firstX, g.lastX) && tile.x <= Math.max(g.firstX, g.lastX) &&
        tile.y >= Math.min(g.firstY, g.lastY) && tile.y <= Math.max(g.firstY, g.lastY));
      if (gate) return targetFor('gate', gate.id);
      const flag = simulation.threats.homePoint();
      if (flag.x === tile.x && flag.y === tile.y) return targetFor('flag', 0);
      const zone = colony.zones().find((z) => z.tiles.some(([x, y]) => x === tile.x && y === tile.y));
      if (zone) return targetFor('zone', zone.id);
      // A weapon or tool lying here (weapons first; racked ones show their rack's card above).
      const items = equipment.items();
      for (const [kind, list] of [['weapon', items.weapons], ['tool', items.tools]] as const) {
        const item = list.find((i) => i.location?.kind === 'ground' && i.location.x === tile.x && i.location.y === tile.y);
        if (item) return targetFor(kind, item.id);
      }
    }
    return null;
  };

  const enterPlacement = (id: string): void => {
    const entry = BUILD_ITEMS[id];
    if (!entry || entry.command === null || !zoneTools || !buildTools) return;
    markTools?.clearTool();
    moveHome.exit();
    plotCard?.hide();
    thingCard?.hide();
    tooltipView.hide();
    if (entry.placement === 'stockpile' || entry.placement === 'destroy' || entry.placement === 'farm') {
      buildTools.exit();
      zoneTools.enter(entry.placement);
    } else if (buildTools.handles(id)) {
      zoneTools.exit();
      buildTools.enter(id);
    } else {
      return;
    }
    toolbar.setActive(id, null);
  };
  const exitPlacement = (): void => {
    moveHome.exit();
    zoneTools?.exit();
    buildTools?.exit();
    tooltipView.hide();
    toolbar.setActive(null, markTools?.tool ?? null);
  };
  /** The Build item being placed, whichever tool places it. */
  const placingItem = (): string | null => {
    if (moveHome.active) return 'home';
    const mode = zoneTools?.mode ?? null;
    if (mode !== null) return mode;
    return buildTools?.state?.item ?? null;
  };
  /** The tooltip follows the pointer, on the side away from the hovered tile's centre. */
  const showTooltip = (sx: number, sy: number): void => {
    const lines = buildTools?.tooltip ?? null;
    if (!lines || !options.picking) return tooltipView.hide();
    const tile = options.picking.pick(sx, sy);
    tooltipView.show(lines, { x: sx, y: sy }, tile ? options.picking.project(tile.x, tile.y) : null);
  };
  const selectMarkTool = (kind: MarkToolKind): void => {
    const entry = MARK_TOOLS.find((t) => t.kind === kind);
    if (!markTools || !entry || entry.command === null) return;
    toolbar.closeMenus();
    plotCard?.hide();
    thingCard?.hide();
    markTools.select(kind);
    toolbar.setActive(null, markTools.tool);
  };
  const clearMarkTool = (): void => {
    markTools?.clearTool();
    toolbar.setActive(zoneTools?.mode ?? null, null);
  };

  // Pointer on the canvas: hover previews, a click without a drag places.
  const canvas = options.canvas;
  let refreshTooltip = (): void => {};
  if (canvas && zoneTools && markTools && buildTools) {
    let press: { x: number; y: number; id: number } | null = null;
    let pointer = { x: 0, y: 0 };
    let markPress: number | null = null;
    let cardTile: Tile | null = null;
    /** The plot card follows the tile under the pointer, asked again only when that tile changes. */
    const hoverCard = (sx: number, sy: number): void => {
      const tile = options.picking!.pick(sx, sy);
      if (tile && cardTile && tile.x === cardTile.x && tile.y === cardTile.y) return;
      cardTile = tile;
      plotCard?.hover(tile);
      const target = thingAt([tile, options.picking!.pickRaised?.(sx, sy, STATION_PICK_LIFT) ?? null]);
      if (target) thingCard?.show(target);
      else thingCard?.scheduleHide();
    };
    const onDown = (event: PointerEvent): void => {
      if (event.button !== 0) return;
      if (moveHome.active) {
        press = { x: event.clientX, y: event.clientY, id: event.pointerId };
        return;
      }
      if (markTools.tool !== null) {
        if (markTools.press(event.clientX, event.clientY)) markPress = event.pointerId;
        return;
      }
      if (zoneTools.mode === null && buildTools.state === null) return;
      press = { x: event.clientX, y: event.clientY, id: event.pointerId };
      if (buildTools.state !== null) {
        buildTools.down(event.clientX, event.clientY, event.shiftKey);
        showTooltip(event.clientX, event.clientY);
      }
    };
    const onMove = (event: PointerEvent): void => {
      if (moveHome.active) {
        moveHome.hover(options.picking!.pick(event.clientX, event.clientY));
        return;
      }
      if (markTools.tool !== null) {
        markTools.move(event.clientX, event.clientY, markPress === event.pointerId && (event.buttons & 1) === 1);
        return;
      }
      if (zoneTools.mode !== null) {
        zoneTools.hover(event.clientX, event.clientY);
        return;
      }
      if (buildTools.state !== null) {
        pointer = { x: event.clientX, y: event.clientY };
        buildTools.move(event.clientX, event.clientY);
        showTooltip(event.clientX, event.clientY);
        return;
      }
      hoverCard(event.clientX, event.clientY);
    };
    const onUp = (event: PointerEvent): void => {
      if (markPress === event.pointerId) {
        markPress = null;
        markTools.release(event.clientX, event.clientY);
        return;
      }
      if (!press || event.pointerId !== press.id) return;
      const moved = Math.hypot(event.clientX - press.x, event.clientY - press.y);
      press = null;
      if (moveHome.active) {
        if (moved < CLICK_SLOP_PX && moveHome.click(options.picking!.pick(event.clientX, event.clientY))) {
          toolbar.setActive(null, null);
        }
      } else if (buildTools.state !== null) {
        buildTools.up(event.clientX, event.clientY, moved < CLICK_SLOP_PX);
        showTooltip(event.clientX, event.clientY);
      } else if (moved < CLICK_SLOP_PX) {
        zoneTools.click(event.clientX, event.clientY);
      }
    };
    // The wheel over the canvas sets a paving width instead of zooming: heard before the camera's own
    // listener (capture on the canvas's parent) and kept from it.
    const onWheel = (event: WheelEvent): void => {
      if (event.target !== canvas || !buildTools.wheel(event.deltaY)) return;
      event.preventDefault();
      event.stopPropagation();
      showTooltip(event.clientX, event.clientY);
    };
    const wheelTarget = canvas.parentElement ?? canvas;
    wheelTarget.addEventListener('wheel', onWheel, { capture: true, passive: false });
    const onLeave = (): void => {
      moveHome.hover(null);
      buildTools.leave();
      if (!buildTools.dragging) tooltipView.hide();
      zoneTools.leave();
      markTools.leave();
      cardTile = null;
      plotCard?.hover(null);
      thingCard?.scheduleHide();
    };
    canvas.addEventListener('pointerdown', onDown);
    canvas.addEventListener('pointermove', onMove);
    canvas.addEventListener('pointerup', onUp);
    canvas.addEventListener('pointerleave', onLeave);
    // A double-click with no tool or placement active opens the building's window.
    const onDoubleClick = (event: MouseEvent): void => {
      if (moveHome.active || markTools.tool !== null || zoneTools.mode !== null || buildTools.state !== null) return;
      if (openBuildingAt(event.clientX, event.clientY)) {
        plotCard?.hide();
        thingCard?.hide();
      }
    };
    canvas.addEventListener('dblclick', onDoubleClick);
    // Keys that change the placement (R, F, Escape) redraw the tooltip where the pointer last was.
    refreshTooltip = () => showTooltip(pointer.x, pointer.y);
    disposers.push(() => {
      wheelTarget.removeEventListener('wheel', onWheel, { capture: true });
      canvas.removeEventListener('pointerdown', onDown);
      canvas.removeEventListener('pointermove', onMove);
      canvas.removeEventListener('pointerup', onUp);
      canvas.removeEventListener('pointerleave', onLeave);
      canvas.removeEventListener('dblclick', onDoubleClick);
    });
  }

  // The tiles marked for demolition, while no mark tool uses the targets layer; redrawn when the marks change.
  let marksShown: Int32Array | null = null;
  const showDemolitionMarks = (): void => {
    if (!layers?.targets) return;
    if (markTools?.tool != null) {
      marksShown = null;
      return;
    }
    const marks = building.demolitionMarks();
    if (marks === marksShown) return;
    marksShown = marks;
    const tiles: Tile[] = [];
    for (let i = 0; i + 1 < marks.length; i += 2) tiles.push({ x: marks[i]!, y: marks[i + 1]! });
    if (tiles.length > 0) layers.targets.show(tiles, DEMOLITION_MARK_COLOUR);
    else layers.targets.hide();
  };

  // The floating markers: "🚫" on the marked tiles, "⛏️" on the Destroy tool's target; rebuilt only when
  // the marks or the target tile changed.
  let markersFor: { marks: Int32Array; hover: string } | null = null;
  const showDemolitionMarkers = (): void => {
    if (!options.badges) return;
    const marks = building.demolitionMarks();
    const tile = zoneTools?.destroyHoverTile ?? null;
    const hover = tile ? `${tile.x},${tile.y}` : '';
    if (markersFor && markersFor.marks === marks && markersFor.hover === hover) return;
    markersFor = { marks, hover };
    options.badges.update(demolitionMarkers(marks, tile, tile ? (zoneTools?.preview?.tiles ?? [tile]) : []));
  };

  const keyState = (target: EventTarget | null): KeyState => {
    const item = placingItem();
    const entry = item === null ? undefined : BUILD_ITEMS[item];
    return {
      dialogOpen: colonistCard.openId !== null || windowOpen(),
      menuOpen: toolbar.buildOpen || craftMenu.isOpen,
      placement: item === 'home'
        ? { usesR: false, usesF: false, routeStart: false }
        : !entry
        ? null
        : { usesR: entry.usesR, usesF: entry.usesF, routeStart: buildTools?.state?.routeStart != null },
      markTool: markTools?.tool != null ? { dragging: markTools.dragging } : null,
      paving: pavingInHand(),
      focus: focusKindOf(target),
    };
  };
  const perform = (action: KeyAction): boolean => {
    switch (action.kind) {
      case 'closeMenus':
        toolbar.closeMenus();
        craftMenu.close();
        return true;
      case 'toggleCraft':
        craftMenu.toggle();
        return true;
      case 'exitPlacement':
        exitPlacement();
        return true;
      case 'clearRouteStart':
        if (buildTools?.escape() !== true) exitPlacement();
        refreshTooltip();
        return true;
      case 'placementR':
        buildTools?.pressR(action.shift);
        refreshTooltip();
        return true;
      case 'flip':
        buildTools?.pressF();
        refreshTooltip();
        return true;
      case 'toggleBuild':
        toolbar.toggleBuild();
        return true;
      case 'selectTool':
        if (!markTools) return false;
        selectMarkTool(action.tool);
        return true;
      case 'cancelDrag':
        markTools?.cancelDrag();
        return true;
      case 'clearTool':
        clearMarkTool();
        return true;
      case 'toggleTasks':
        tasksPanel.toggle();
        return true;
      case 'toggleWarmth':
        if (!options.overlays) return false;
        options.overlays.warmth.toggle();
        return true;
      case 'toggleLight':
        if (!options.overlays) return false;
        options.overlays.light.toggle();
        return true;
      case 'toggleWear':
        if (!options.overlays) return false;
        options.overlays.worn.toggle();
        return true;
      // The roof view's toggle belongs to the scene.
      default:
        return false;
    }
  };
  const onKeyDown = (event: KeyboardEvent): void => {
    if (simulation.gameOver) return;
    const action = routeKey(
      { key: event.key, shift: event.shiftKey, ctrl: event.ctrlKey, meta: event.metaKey, alt: event.altKey },
      keyState(event.target),
    );
    if (perform(action)) event.preventDefault();
  };
  keyTarget.addEventListener('keydown', onKeyDown);
  disposers.push(() => keyTarget.removeEventListener('keydown', onKeyDown));

  let disposed = false;
  return {
    get toolActive() { return placingItem() !== null || markTools?.tool != null; },
    feed,
    placement: {
      get mode() { return placingItem(); },
      get preview() { return zoneTools?.mode != null ? zoneTools.preview : (buildTools?.preview ?? null); },
      get tooltip() { return buildTools?.tooltip ?? null; },
      get widths() { return buildTools?.widths ?? null; },
    },
    build: buildTools,
    marks: markTools,
    tasks: tasksPanel,
    bar: colonistBar,
    card: colonistCard,
    windows: { crafting: craftingWindow, storage: storageWindow, armory: armoryWindow },
    beginMoveHome,
    get moveHome() { return { active: moveHome.active, ghost: moveHome.ghost }; },
    route: (action) => void perform(action),
    focusTile: (x, y) => options.focusTile(x, y),
    commandLog,
    runCommand: run,
    update(dt) {
      resources.update();
      clock.update();
      wolfAlert.update();
      const now = simulation.calendar().season;
      if (now !== season) {
        season = now;
        feed.push(FEED_MESSAGES.season(now as SeasonName));
      }
      const rows = colony.rows();
      cueRows.length = 0;
      for (let row = 0; row < rows.count; row++) {
        cueRows.push({
          id: colony.rowValue(row, 'id'),
          x: colony.rowValue(row, 'x'),
          y: colony.rowValue(row, 'y'),
          hunger: colony.rowValue(row, 'hunger'),
          cold: colony.rowValue(row, 'cold'),
          health: colony.rowValue(row, 'health'),
          sleeping: colony.rowValue(row, 'state') === sleeping,
          stuck: colony.rowValue(row, 'stuck') !== 0,
        });
      }
      cues.update(cueRows, dt, floating);
      markTools?.update();
      showDemolitionMarks();
      showDemolitionMarkers();
      updateWornRoute();
      options.overlays?.worn.setToolActive(pavingInHand());
      if (craftMenu.isOpen) craftMenu.update();
      plotCard?.update();
      thingCard?.update();
      feed.update();
      tasksPanel.update();
      colonistBar.update();
      colonistCard.update();
      frameCount += 1;
      for (const w of buildingWindows) if (w.openId !== null) w.update();
    },
    dispose() {
      if (disposed) return;
      disposed = true;
      for (const dispose of disposers) dispose();
      options.badges?.update([]);
      options.overlays?.worn.setToolActive(false);
      zoneTools?.exit();
      buildTools?.exit();
      wornRoute?.dispose();
      tooltipView.dispose();
      markTools?.dispose();
      craftMenu.dispose();
      plotCard?.dispose();
      thingCard?.dispose();
      tasksPanel.dispose();
      colonistBar.dispose();
      colonistCard.dispose();
      for (const w of buildingWindows) w.dispose();
      options.layers?.task?.hide();
      resources.dispose();
      clock.dispose();
      wolfAlert.dispose();
      feed.dispose();
      toolbar.dispose();
    },
  };
}

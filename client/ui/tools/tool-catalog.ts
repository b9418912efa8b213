// What the tools offer, as data: the mark tools, the two launchers, the Build catalog with its items'
// costs and blurbs, and the Craft menu's items. Each entry names the engine command its gesture calls;
// an entry whose command the engine does not have yet is listed with `command: null` and shown disabled,
// with no stand-in behaviour. The blurbs are fixed texts and carry no rules (the roof's "6" and the bed's
// "3×4" are kept as written).

import type { MarkToolKind } from '../key-router';

export interface MarkToolEntry {
  kind: MarkToolKind;
  label: string;
  key: string;
  colour: string;
  gesture: 'rectangle' | 'stroke';
  /** The engine command the gesture calls; null while the engine has none. */
  command: string | null;
}

export const MARK_TOOLS: readonly MarkToolEntry[] = [
  { kind: 'forage', label: '🍎 Forage', key: 'F', colour: '#C2603A', gesture: 'rectangle', command: 'mark' },
  { kind: 'fishing', label: '🐟 Fishing', key: 'I', colour: '#4FA8C7', gesture: 'rectangle', command: 'mark' },
  { kind: 'chop', label: '🪓 Chop', key: 'X', colour: '#A6794A', gesture: 'stroke', command: 'markStroke' },
  { kind: 'mine', label: '⛏️ Mine', key: 'M', colour: '#8D8A82', gesture: 'stroke', command: 'markStroke' },
];

/** The selected mark tool's job targets, and the Chop or Mine tile under the pointer. */
export const MARK_COLOURS = { targets: '#8FE060', hover: '#49B4FF' } as const;

export const LAUNCHERS = {
  build: {
    label: '🔨 Build',
    key: 'B',
    tooltip: 'Build walls, floors, doors, beds, farms and more (hotkey: B)',
  },
  craft: {
    label: '🪚 Craft',
    key: 'C',
    tooltip: 'Craft timber and stone blocks from raw materials (hotkey: C)',
    command: 'addMaterialOrder' as string | null,
  },
} as const;

export interface CostPart {
  good: string;
  amount: number;
}

/** How a placement is made: each mode's gesture and the keys it uses. */
export type PlacementKind =
  | 'run' // wall, palisade: a straight run
  | 'paving' // floor, gravel, flagstone: brush, rectangle, freehand, route
  | 'rotatable' // door, gate (variants), bed, rack, bench, forge (facings)
  | 'roof'
  | 'torch'
  | 'single' // campfire
  | 'fireplace'
  | 'farm'
  | 'stockpile'
  | 'destroy';

export interface BuildItem {
  id: string;
  label: string;
  /** The cost as materials; empty for "no materials". */
  cost: readonly CostPart[];
  perTile: boolean;
  description: string;
  placement: PlacementKind;
  /** R acts on this placement (not on the roofs). */
  usesR: boolean;
  /** F flips this placement's variant (doors and gates only). */
  usesF: boolean;
  /** The engine command a placement calls; null while the engine has none (the entry is disabled). */
  command: string | null;
}

const item = (
  id: string,
  label: string,
  cost: CostPart[],
  perTile: boolean,
  placement: PlacementKind,
  description: string,
  extra: Partial<Pick<BuildItem, 'usesR' | 'usesF' | 'command'>> = {},
): BuildItem => ({
  id, label, cost, perTile, description, placement,
  usesR: extra.usesR ?? false, usesF: extra.usesF ?? false, command: extra.command ?? PLACEMENT_COMMANDS[placement],
});

/** The command each kind of placement sends. */
const PLACEMENT_COMMANDS: Readonly<Record<PlacementKind, string>> = {
  run: 'placeRun',
  paving: 'placeRun',
  rotatable: 'place',
  roof: 'placeRoofs',
  torch: 'place',
  single: 'place',
  fireplace: 'place',
  farm: 'placeFarm',
  stockpile: 'paintStockpile',
  // A click on a crate removes its section (removeStockpileSection); anywhere else it marks for demolition.
  destroy: 'demolish',
};

// Costs as shown; they follow the engine's cost constants.
export const BUILD_ITEMS: Readonly<Record<string, BuildItem>> = {
  wall: item('wall', '🧱 Wall', [{ good: 'timber', amount: 1 }], true, 'run',
    'A solid barrier that blocks movement. Drag to plan a straight run of walls; colonists build each tile with timber.'),
  palisade: item('palisade', '🪵 Palisade', [{ good: 'wood', amount: 1 }], true, 'run',
    'A rustic timber stockade — pointy posts of varying height that block movement. Cheaper than a wall: drag a straight run, colonists build each post from raw wood.'),
  floor: item('floor', '▦ Floor', [{ good: 'timber', amount: 1 }], true, 'paving',
    'Timber planking — smooth boards underfoot, so colonists cross it faster than bare ground. Drag a rectangle to plan a floor, hold Shift and drag to paint freehand under the cursor, or press R to plan a route — click two points and the road follows the walkable path between them; scroll the mouse wheel to set the path width (1–6). Colonists build each tile with timber.',
    { usesR: true }),
  gravel: item('gravel', '🪨 Gravel Path', [{ good: 'stone', amount: 1 }], true, 'paving',
    'Cheap crushed-stone paving — a bed of loose poured cobbles. Faster underfoot than bare ground (though not as quick as timber or flagstone) — the budget road. Drag a rectangle or a line, hold Shift and drag to paint a winding trail freehand, or press R to plan a route — click two points and the road follows the walkable path between them; scroll the mouse wheel to set the path width (1–6). Colonists lay each tile from raw stone.',
    { usesR: true }),
  flagstone: item('flagstone', '▩ Flagstone Path', [{ good: 'stone-block', amount: 1 }], true, 'paving',
    'Dressed stone slabs laid by hand, mortared and edged with kerb stones — the fastest ground in the colony, quicker than timber floors or gravel. Each tile takes a crafted stone block, so queue stone blocks in the Craft menu (C) first. Drag a rectangle or a line to plan the road, hold Shift and drag to paint it freehand, or press R to plan a route — click two points and the road follows the walkable path between them; scroll the mouse wheel to set the path width (1–6).',
    { usesR: true }),
  door: item('door', '🚪 Door', [{ good: 'timber', amount: 4 }], false, 'rotatable',
    'A 1×4 doorway colonists pass through. Click to place; press R to turn it (cycles all four directions), F to flip which way it swings. The blueprint shows the actual door so you can see which way it faces.',
    { usesR: true, usesF: true }),
  gate: item('gate', '🏰 Gate', [{ good: 'wood', amount: 6 }, { good: 'timber', amount: 2 }], false, 'rotatable',
    'A heavy timber stockade gate — two posts and a rough double-leaf across a 4-tile opening (6 tiles wide). Close it to wall out animals and raiders; open it for traffic (toggle on the built gate). Click to place; press R to turn it (cycles all four directions), F to flip which way it opens. The blueprint shows the gate swung open so you can see the swing.',
    { usesR: true, usesF: true }),
  roof: item('roof', '🛖 Roof', [{ good: 'wood', amount: 1 }, { good: 'thatch', amount: 1 }], true, 'roof',
    'A thatch roof over a walled room. Drag a rectangle; only tiles spanned between two opposing walls (within 6 tiles) can be roofed. Roofed larders keep food fresh longer.'),
  bed: item('bed', '🛏️ Bed', [{ good: 'thatch', amount: 2 }], false, 'rotatable',
    'A 3×4 thatch sleeping mat. Colonists rest here at night and recover faster than on bare ground. Click to place; press R to rotate the head.',
    { usesR: true }),
  rack: item('rack', '🗡️ Weapon Rack', [{ good: 'timber', amount: 4 }], false, 'rotatable',
    'A free-standing armory rack that stows up to 6 crafted weapons. Colonists shelve finished weapons here and take them down when arming. Click to place; press R to rotate.',
    { usesR: true }),
  campfire: item('campfire', '🔥 Campfire', [{ good: 'wood', amount: 8 }, { good: 'stone', amount: 6 }], false, 'single',
    'Warms colonists nearby in winter and burns fuel year-round. Colonists keep it stocked — hover the fire to change that.'),
  fireplace: item('fireplace', '🔥 Fireplace', [{ good: 'stone', amount: 15 }, { good: 'wood', amount: 8 }], false, 'fireplace',
    'A stone hearth built flush against a wall. Point next to a wall to drop the auto-oriented 2×3 footprint; colonists raise it from stone and wood and keep it stocked year-round to warm the room through winter.'),
  torch: item('torch', '🔦 Torch', [{ good: 'wood', amount: 1 }, { good: 'timber', amount: 1 }], false, 'torch',
    'A wall torch that lights the night. Point at the open space beside a wall (or at the wall itself) and it mounts facing that side — no rotating; place one on each open side. Colonists keep it fueled with wood — it burns only after dark, and an unstocked torch goes dark.'),
  bench: item('bench', '🪚 Carpentry Bench', [{ good: 'timber', amount: 5 }], false, 'rotatable',
    'A carpentry workbench for crafting wooden weapons and stone tools — quarterstaves, bows, axes and picks. Press R to rotate, click to place; a colonist builds it from timber. Hover the built bench (or double-click it) to queue orders.',
    { usesR: true }),
  forge: item('forge', '⚒️ Forge', [{ good: 'stone-block', amount: 6 }, { good: 'timber', amount: 3 }], false, 'rotatable',
    'A smithing forge for crafting metal weapons and steel tools — spears, shortswords, axes and picks. Press R to rotate, click to place; a colonist builds it from stone blocks and timber. Hover the built forge (or double-click it) to queue orders.',
    { usesR: true }),
  farm: item('farm', '🌾 Farm', [], false, 'farm',
    'A plot of tilled soil for growing grain. A colonist tills it, then sows and harvests over the seasons.',
),
  stockpile: item('stockpile', '📦 Stockpile', [{ good: 'timber', amount: 16 }], false, 'stockpile',
    'A storage crate for goods. Click to place; colonists haul timber to build it, and adjacent crates merge into one capacity-limited zone.',
),
  destroy: item('destroy', '⛏️ Destroy', [], false, 'destroy', ''),
};

export interface BuildCategory {
  label: string;
  items: readonly string[];
}

export const BUILD_CATEGORIES: readonly BuildCategory[] = [
  { label: '🧱 Structure', items: ['wall', 'palisade', 'floor', 'gravel', 'flagstone', 'door', 'gate', 'roof'] },
  { label: '🛏️ Furniture', items: ['bed', 'rack'] },
  { label: '🔥 Heat & Light', items: ['campfire', 'fireplace', 'torch'] },
  { label: '⚒️ Crafting', items: ['bench', 'forge'] },
  { label: '🌾 Zones', items: ['farm', 'stockpile'] },
];

/** The accented extra below the categories. */
export const BUILD_EXTRA = 'destroy';

export const BUILD_MENU_TEXTS = {
  title: 'Build',
  hint: 'B / Esc',
  noHover: 'Hover an item to see its details.',
  costPrefix: 'Cost: ',
} as const;

const GOOD_NOUNS: Readonly<Record<string, string>> = { 'stone-block': 'stone block' };

/** "8 wood + 6 stone", "1 timber / tile", "no materials". */
export function costText(entry: Pick<BuildItem, 'cost' | 'perTile'>): string {
  if (entry.cost.length === 0) return 'no materials';
  const parts = entry.cost.map((part) => `${part.amount} ${GOOD_NOUNS[part.good] ?? part.good}`).join(' + ');
  return entry.perTile ? `${parts} / tile` : parts;
}

export const PLACEMENT_COLOURS = { placeable: '#7BBF5A', blocked: '#CC4B3A' } as const;

/** The tiles marked for demolition, under their markers. */
export const DEMOLITION_MARK_COLOUR = PLACEMENT_COLOURS.blocked;

/** The Destroy tool's refusal on a zone too full to lose the crate, and how long it shows. */
export const TRASH_FIRST = { text: 'Trash items first', ms: 1600 } as const;

export interface CraftItem {
  id: string;
  /** The engine's recipe key for addMaterialOrder. */
  recipe: 'TIMBER' | 'BLOCK';
  label: string;
  cost: string;
  description: string;
  input: string;
  inputPerUnit: number;
  /** The cost line says "up to": a skilled carpenter's roll gives more than one timber per wood. */
  upTo: boolean;
  command: string | null;
}

export const CRAFT_MENU = {
  title: 'Craft',
  hint: 'C',
  category: '🪚 Materials',
  items: [
    {
      id: 'timber', label: '🪚 Timber', cost: '1 wood → timber (skilled carpenters yield more)',
      description: 'Refine wood into timber for building — skilled carpenters get more per wood.',
      recipe: 'TIMBER', input: 'wood', inputPerUnit: 1, upTo: true, command: 'addMaterialOrder',
    },
    {
      id: 'stone-block', label: '🧱 Stone Block', cost: '3 stone → 1 block',
      description: 'Cut stone into dressed blocks for building.',
      recipe: 'BLOCK', input: 'stone', inputPerUnit: 3, upTo: false, command: 'addMaterialOrder',
    },
  ] satisfies CraftItem[],
  max: 'Max',
  make: 'Make',
  cancel: '✕',
  cancelTitle: 'Cancel this order',
  affordable: '#7bbf5a',
  unaffordable: '#cc6b5a',
} as const;

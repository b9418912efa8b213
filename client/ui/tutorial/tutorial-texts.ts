// The tutorial's texts: the Getting Started objectives and the tips, as data. Everything here reaches the
// page through textContent only.

export interface TipText {
  id: string;
  title: string;
  body: string;
}

/** What the objectives and the tip triggers read, once a frame. */
export interface TutorialContext {
  foodUnits: number;
  farmPlotCount: number;
  woodUnits: number;
  timberUnits: number;
  /** Stockpile sections placed, and the number when this game's session was made. */
  stockpileCount: number;
  stockpileBaseline: number;
  hasFueledFire: boolean;
  bedCount: number;
  /** Colonists now, and the number when this game's session was made. */
  colonistCount: number;
  colonistBaseline: number;
  stationCount: number;
  /** A fireplace stands in a sheltered room. */
  hasShelter: boolean;
}

export interface Objective {
  id: string;
  title: string;
  hint: string;
  done(context: TutorialContext): boolean;
}

export const OBJECTIVES: readonly Objective[] = [
  {
    id: 'gather-food',
    title: 'Gather some food',
    hint: 'Drag the Forage tool over berry bushes (or Fishing along the shore) — an idle colonist will bring the food home.',
    done: (c) => c.foodUnits > 0,
  },
  {
    id: 'plant-farm',
    title: 'Plant a farm',
    hint: 'Open the Build menu (B) and place a Farm plot on open ground — a colonist will till and sow it. Grain never spoils.',
    done: (c) => c.farmPlotCount > 0,
  },
  {
    id: 'chop-tree',
    title: 'Chop down a tree',
    hint: 'Drag the Chop tool over a tree. Grown trunks need an axe — your colonists brought two, and whoever takes the job picks one up on their own.',
    done: (c) => c.woodUnits > 0,
  },
  {
    id: 'craft-timber',
    title: 'Saw wood into timber',
    hint: 'Press C and order Timber — a colonist saws stockpiled wood into the lumber that walls, beds, and stockpiles are built from.',
    done: (c) => c.timberUnits > 0,
  },
  {
    id: 'expand-stockpiles',
    title: 'Expand your storage',
    hint: 'Build another Stockpile (B) so food and materials have room — a full stockpile stops hauls.',
    done: (c) => c.stockpileCount > c.stockpileBaseline,
  },
  {
    id: 'build-fire',
    title: 'Get a fire burning',
    hint: 'Place a Campfire (B) and keep it stocked with wood — colonists warm themselves at it when the cold bites.',
    done: (c) => c.hasFueledFire,
  },
  {
    id: 'beds',
    title: 'A bed for everyone',
    hint: 'Build a Bed (B) per colonist — sleeping on a mat rests better than the bare ground.',
    done: (c) => c.colonistCount > 0 && c.colonistCount >= c.colonistBaseline && c.bedCount >= c.colonistCount,
  },
  {
    id: 'set-up-workshop',
    title: 'Set up a workshop',
    hint: 'Open the Build menu (B) → ⚒️ Crafting and place a Carpentry Bench or Forge. Then double-click the station to order tools and weapons — axes and picks for faster work, arms for when wolves come.',
    done: (c) => c.stationCount > 0,
  },
  {
    id: 'build-shelter',
    title: 'Build a shelter',
    hint: 'Wall in a room, hang a Door, and Roof it over (B) — then set a Fireplace against an inside wall. A sealed, roofed room keeps wolves out, slows food from spoiling, and holds the fire’s heat through winter.',
    done: (c) => c.hasShelter,
  },
];

export const TIPS: readonly TipText[] = [
  {
    id: 'welcome',
    title: 'Welcome to Kelmarn',
    body: "You don't control colonists directly. Mark work — forage, chop, build — and idle colonists take it up on their own. Keep them fed, warm, and rested; the Getting Started list walks you through it.",
  },
  {
    id: 'first-hunger',
    title: 'Someone is getting hungry',
    body: 'Colonists eat from your stores on their own — they just need food IN the stores. Forage bushes, fish the shore, and get a farm growing before the pantry runs dry.',
  },
  {
    id: 'winter-incoming',
    title: 'Winter is coming',
    body: 'When winter lands, crops stop growing and the cold starts to kill. Bring the harvest in, stock food that keeps, and make sure a fire is burning with wood to spare.',
  },
  {
    id: 'first-nightfall',
    title: 'Night falls',
    body: "With the day's work done, your colonists head back to camp and rest until morning — that's by design, not idleness, and working in the dark is slow going anyway. Need something built or gathered overnight? Open a colonist's card and switch on 🌙 Night shift — they'll keep at it through the dark, fastest in the glow of a fire or torch. Press L any time to see the ground your fires and torches light after dark.",
  },
  {
    id: 'first-wolf',
    title: 'A wolf is prowling',
    body: "A wolf has slipped in from the map edge — the banner names which way. Colonists defend themselves, but walls and a closed gate keep it out entirely. After dark a wolf hunts bolder and ranges farther — yet it won't step into firelight, so keeping fires and wall torches burning helps hold it back. Set anyone fragile to Flee on their card.",
  },
  {
    id: 'first-weapon-break',
    title: 'A weapon broke',
    body: 'A weapon just shattered in the thick of the fight — but nothing is lost. The colonist fights on bare-handed, and once the danger passes they carry the broken pieces to a carpentry bench or forge, where a crafter mends them for a fraction of the materials. Keep a bench or forge standing and worn or broken gear gets repaired on its own.',
  },
  {
    id: 'first-tool-break',
    title: 'A tool broke',
    body: "An axe or pickaxe just wore through — but nothing's lost. Your colonist keeps at the job with bare hands, only slower, and once it's safe they carry the broken tool to a carpentry bench or forge to be mended for a fraction of the materials. Running low on tools? Double-click a bench or forge to order fresh axes and pickaxes.",
  },
  {
    id: 'storage-full',
    title: 'Nowhere to store it',
    body: 'That ❓ over a colonist means their pack is full and your storage has no room for it — so they’re stuck standing around instead of working. Double-click a stockpile to trash goods you don’t need (🗑), or build another Stockpile (B) to make room.',
  },
  {
    id: 'first-station-built',
    title: 'Your first workshop',
    body: 'A crafting station works differently from every other build — the station itself is the menu. Double-click your bench or forge to queue what it makes: a carpentry bench turns out stone axes, pickaxes, and wooden weapons; a forge makes sturdier steel tools and metal arms. (Separate from the C menu, which only saws bulk timber and stone blocks.)',
  },
  {
    id: 'first-death',
    title: 'You lost a colonist',
    body: 'A colonist has died. The rest carry on. Look at what failed — food, warmth, rest, safety — and shore it up before it takes another.',
  },
];

export function tipById(id: string): TipText | undefined {
  return TIPS.find((tip) => tip.id === id);
}

/** The first-death tip's body for a named colonist: "Ada starved to death. Look at what failed — …". */
export function deathTipBody(name: string, verb: string): string {
  return `${name} ${verb}. Look at what failed — food, warmth, rest, safety — and shore it up before it takes another.`;
}

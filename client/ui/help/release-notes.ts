// The game's release notes, newest first: data shown by the What's New dialog with textContent.

export interface ReleaseNote {
  version?: string;
  /** Year-month-day. */
  date: string;
  changes: string[];
}

export const RELEASE_NOTES: readonly ReleaseNote[] = [
  {
    version: '0.3.7',
    date: '2026-08-20',
    changes: [
      'A Getting Started guide at the top right ticks off the colony’s first goals, and short tips explain new things the first time they happen.',
      'The game over screen sums up the colony: days survived, food gathered, the fullest the stores ever were, and the tasks finished.',
      'F2 copies a clean screenshot of the view to the clipboard; the backslash key hides the whole interface.',
      'The controls help (F1) draws every key on a keyboard, for play and for placing a blueprint.',
      'Double-click a colonist for their card: rename them, choose the weapon they arm with, whether they fight or fall back to the flag, whether they take work, a night shift, and their work priorities.',
      'Colonists fight with the weapon in their hands, and it wears with every blow. Newcomers arrive armed, and nobody walks off to mend gear while a wolf is about.',
      'The storage window throws goods away and flips what a zone accepts; the armory window lists a rack’s weapons.',
    ],
  },
  {
    version: '0.3.6',
    date: '2026-08-06',
    changes: [
      'Stations are their own menu: place a carpentry bench or a forge, then double-click it to order what it makes.',
      'Tools and weapons: stone and steel axes and pickaxes, quarterstaffs, bows, spears and shortswords, each made in a quality that depends on the crafter.',
      'A tool in hand makes chopping and mining faster. Worn tools and weapons go back to a station for repair; one repaired too often ends up as scrap.',
      'Weapon racks hold six weapons each; spare weapons are put away on them.',
      'Benches, forges and racks stand turned the way you placed them, and loose weapons and tools lie where they were dropped.',
    ],
  },
  {
    version: '0.3.5',
    date: '2026-07-23',
    changes: [
      'Wolves: a pack may come in from the map edge, hunt a colonist and slink away again. The wolf pill and banner warn you while one is about.',
      'Raise the home flag and call a rally: everyone musters at the flag for 45 seconds, or until you stand them down.',
      'The Crown sends newcomers now and then; they march in from the map edge.',
      'Fights on screen: colonists strike, shoot or cower, and arrows fly and stick where they miss.',
    ],
  },
  {
    version: '0.3.4',
    date: '2026-07-09',
    changes: [
      'Construction: walls, floors, paths, doors, palisades and gates, placed as blueprints that colonists supply and build.',
      'The Build tool places wall runs, a paving brush, rectangles and freehand lines, and paves a road between two points. With a paving tool in hand, the worn trails show, and one button paves the worn route.',
      'Roofs need walls to rest on. Fires warm the ring around them, and a sealed, roofed room around a fireplace keeps its heat.',
      'Mark anything for demolition with the Destroy tool; half of what it was made of comes back.',
    ],
  },
  {
    version: '0.3.3',
    date: '2026-06-25',
    changes: [
      'Farm plots: colonists till, sow and harvest them, and the harvest brings thatch as well as grain.',
      'Winter freezes crops still in the ground — bring the harvest in during fall.',
      'Crafting orders for timber and stone blocks sit under C.',
    ],
  },
  {
    version: '0.3.2',
    date: '2026-06-11',
    changes: [
      'The mark tools: drag Forage and Fishing rectangles, paint Chop and Mine strokes. Colonists take the marked work in the order the work panel shows.',
      'Fishing spots along the shore, and felled trees that topple before they turn into logs.',
    ],
  },
  {
    version: '0.3.1',
    date: '2026-05-28',
    changes: [
      'The seasons reach the woods: spring bloom, dry summer grass, autumn leaves and snow settling in winter.',
      'Paths colonists walk often wear into the ground, from trodden to hard-packed.',
    ],
  },
  {
    version: '0.3.0',
    date: '2026-05-14',
    changes: [
      'Colonists are on screen as little figures in their own colours. They blink, carry a satchel while hauling and hold a torch at night.',
      'The HUD shows the day, the season and the stores; the event feed tells you what happened, and the activity log keeps it.',
      'Colonists who are cold, hungry or worn out say so above their heads.',
    ],
  },
  {
    date: '2026-04-30',
    changes: [
      'Staying alive: hunger, cold and tiredness. Colonists eat from the stores, warm themselves at fires and sleep in beds or by the fire.',
      'Campfires and wall torches burn wood and go out when it runs out; haulers keep them stocked unless you tell them not to.',
    ],
  },
  {
    date: '2026-04-16',
    changes: [
      'The colony goes to work: stockpile crates, hauling to storage, and jobs handed out by priority.',
      'Colonists step aside for each other in narrow places.',
    ],
  },
  {
    date: '2026-04-02',
    changes: [
      'The game saves itself as you play and when you close it, and Continue picks up where you left off.',
      'A save that cannot be loaded is kept as a backup, and a fresh game starts.',
    ],
  },
  {
    date: '2026-03-19',
    changes: [
      'Kelmarn runs as its own desktop program. The window remembers its size and place, and the game saves before it closes.',
      'Signed updates install from the start screen and relaunch the game.',
    ],
  },
  {
    date: '2026-03-05',
    changes: [
      'A generated world: shores, terraced hills and mixed woods, streamed in around the camera.',
      'Move, turn and zoom the camera; trees stand in the light of a moving sun.',
    ],
  },
  {
    date: '2026-02-19',
    changes: ['The first build: a start screen with Play, the clock and calendar, and day turning to night.'],
  },
];

const MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];

/** "v0.3.7 · August 20, 2026", or only the date for an entry without a version. */
export function releaseHeading(note: ReleaseNote): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(note.date);
  const month = match ? MONTHS[Number(match[2]) - 1] : undefined;
  const date = match && month ? `${month} ${Number(match[3])}, ${match[1]}` : note.date;
  return note.version ? `v${note.version} · ${date}` : date;
}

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
    ],
  },
  {
    version: '0.3.6',
    date: '2026-08-06',
    changes: [
      'Stations are their own menu: double-click a carpentry bench or forge to order what it makes.',
      'Crafting orders for timber and stone blocks sit under C.',
    ],
  },
  {
    version: '0.3.5',
    date: '2026-07-23',
    changes: [
      'Farm plots: colonists till, sow and harvest them; grain keeps forever.',
      'Winter freezes crops still in the ground — bring the harvest in during fall.',
    ],
  },
  {
    date: '2026-07-09',
    changes: [
      'Fires warm the ring around them, and a sealed, roofed room around a fireplace keeps its heat.',
      'Colonists who are cold, hungry or worn out say so above their heads.',
    ],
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

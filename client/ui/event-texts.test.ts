import { describe, expect, it } from 'vitest';
import { FEED_MESSAGES, gameOverHeadline, itemNoun, skillUpText, survivedLine } from './event-texts';

const at = { x: 12, y: 7 };

describe('the feed\'s wording', () => {
  it.each([
    // Deaths: the verb and tone by cause, any other cause "died".
    [FEED_MESSAGES.death({ colonistId: 3, label: 'Ada', cause: 'starvation', ...at }), '💀', 'Ada starved to death.', 'warn'],
    [FEED_MESSAGES.death({ colonistId: 3, label: 'Ada', cause: 'mauled', ...at }), '💀', 'Ada was mauled to death by a wolf.', 'danger'],
    [FEED_MESSAGES.death({ colonistId: 3, label: 'Ada', cause: 'cold', ...at }), '💀', 'Ada froze to death.', 'warn'],
    [FEED_MESSAGES.death({ colonistId: 3, label: 'Ada', cause: 'exposure', ...at }), '💀', 'Ada died of exposure.', 'warn'],
    [FEED_MESSAGES.death({ colonistId: 3, label: 'Ada', cause: 'exhaustion', ...at }), '💀', 'Ada collapsed from exhaustion.', 'warn'],
    [FEED_MESSAGES.death({ colonistId: 3, label: 'Ada', cause: 'lightning', ...at }), '💀', 'Ada died.', 'warn'],
    // A colonist with no name is "Colonist <id>".
    [FEED_MESSAGES.death({ colonistId: 3, label: '', cause: 'cold', ...at }), '💀', 'Colonist 3 froze to death.', 'warn'],
    // Health drain: icon and phrase by cause.
    [FEED_MESSAGES.healthDrain({ colonistId: 4, label: 'Bo', cause: 'starvation', ...at }), '🥩', 'Bo is starving.', 'warn'],
    [FEED_MESSAGES.healthDrain({ colonistId: 4, label: 'Bo', cause: 'cold', ...at }), '❄️', 'Bo is freezing.', 'warn'],
    [FEED_MESSAGES.healthDrain({ colonistId: 4, label: 'Bo', cause: 'exposure', ...at }), '❄️', 'Bo is freezing and starving.', 'warn'],
    [FEED_MESSAGES.healthDrain({ colonistId: 4, label: 'Bo', cause: 'exhaustion', ...at }), '😴', 'Bo is collapsing from exhaustion.', 'warn'],
    [FEED_MESSAGES.healthDrain({ colonistId: 4, label: null, cause: 'toString', ...at }), '⚠️', 'Colonist 4 is in danger.', 'warn'],
    // Items: lower-case nouns; an item with no noun is its type id.
    [FEED_MESSAGES.toolBroke({ colonistId: 2, label: 'Cy', item: 'stone-axe', ...at }), '🔧', "Cy's stone axe wore out and broke.", 'warn'],
    [FEED_MESSAGES.toolBroke({ colonistId: 2, label: undefined, item: 'golden-rake', ...at }), '🔧', "Colonist 2's golden-rake wore out and broke.", 'warn'],
    [FEED_MESSAGES.beyondRepair({ item: 'shortsword', ...at }), '🔧', 'The shortsword is beyond repair — the next break finishes it.', 'warn'],
    [FEED_MESSAGES.weaponShattered({ colonistId: 1, label: 'Di', item: 'bow', ...at }), '💥', "Di's bow shattered!", 'warn'],
    [FEED_MESSAGES.attacked({ colonistId: 1, label: 'Di', ...at }), '⚔️', 'Di is under attack by a wolf!', 'danger'],
    [FEED_MESSAGES.wolfArrived({ edge: 'north', ...at }), '🐺', 'A wolf appeared on the north edge.', 'danger'],
    [FEED_MESSAGES.wolfArrived({ edge: null, ...at }), '🐺', 'A wolf appeared.', 'danger'],
    [FEED_MESSAGES.wolfKilled({ killerId: 5, label: 'Eve', ...at }), '🩸', 'Eve killed a wolf.', 'good'],
    [FEED_MESSAGES.wolfKilled({ killerId: null, ...at }), '🩸', 'A wolf was slain.', 'good'],
    [FEED_MESSAGES.reinforcements(at), '👋', 'The Crown has sent reinforcements.', 'good'],
    [FEED_MESSAGES.noReinforcements(), '📜', 'You watched for a colonist from the Crown this spring, but none came.', 'warn'],
    [FEED_MESSAGES.season('winter'), '❄️', 'Winter has arrived.', 'info'],
    [FEED_MESSAGES.season('fall'), '🍂', 'Fall has arrived.', 'info'],
    [FEED_MESSAGES.season('spring'), '🌱', 'Spring has arrived.', 'info'],
  ])('%#: %s', (message, icon, text, tone) => {
    expect([message.icon, message.text, message.tone]).toEqual([icon, text, tone]);
  });

  it('puts a tile on colonist messages and rounds a wolf\'s position; seasons have none', () => {
    expect(FEED_MESSAGES.death({ colonistId: 1, label: 'A', cause: 'cold', x: 4, y: 9 }).tile).toEqual({ x: 4, y: 9 });
    expect(FEED_MESSAGES.wolfArrived({ edge: 'east', x: 10.6, y: 3.2 }).tile).toEqual({ x: 11, y: 3 });
    expect([FEED_MESSAGES.season('summer').tile, FEED_MESSAGES.noReinforcements().tile]).toEqual([null, null]);
  });

  it('names items and tiers, and words the game over lines', () => {
    expect([itemNoun('steel-pickaxe'), itemNoun('quarterstaff'), itemNoun('constructor')]).toEqual(['steel pickaxe', 'quarterstaff', 'constructor']);
    expect([skillUpText('novice'), skillUpText('master')]).toEqual(['⬆ Novice', '⬆ Master']);
    expect([gameOverHeadline('starvation'), gameOverHeadline('cold'), gameOverHeadline('exposure'), gameOverHeadline('mauled'), gameOverHeadline(null)])
      .toEqual(['Your colony starved.', 'Your colony froze.', 'Your colony succumbed to exposure.', 'Your colony perished.', 'Your colony perished.']);
    expect([survivedLine(1), survivedLine(12)]).toEqual(['Day 1 — survived 1 day.', 'Day 12 — survived 12 days.']);
  });
});

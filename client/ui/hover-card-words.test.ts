import { describe, expect, it } from 'vitest';
import {
  bedCard, fireCard, flagCard, fuelColour, fuelText, gateCard, itemCard, rackCard, standDownText, stationCard, stockpileCard,
} from './hover-card-words';

describe('fire and torch cards', () => {
  it.each([
    [0.4, 24, '1/24', '#f5c14b'],
    [0, 24, '0/24', '#ef6e5a'],
    [8.1, 24, '8/24', '#f5c14b'],
    [8.2, 24, '8/24', '#9be36e'],
    [23.6, 24, '24/24', '#9be36e'],
    [0.2, 12, '1/12', '#f5c14b'],
    [Number.NaN, 12, '0/12', '#ef6e5a'],
  ])('fuel %d of %d reads %s in %s', (fuel, capacity, text, colour) => {
    expect([fuelText(fuel, capacity), fuelColour(fuel, capacity)]).toEqual([text, colour]);
  });

  it('titles, the keep-stocked line and the button', () => {
    const fire = fireCard('campfire', 12, true);
    expect([fire.title, fire.rows[1], fire.action?.text]).toEqual(['🔥 Campfire', { label: '🔥 Keep stocked', value: 'On', colour: '#6fbf6f' }, 'Stop stocking']);
    const torch = fireCard('torch', 3, false);
    expect([torch.title, torch.rows[0]!.value, torch.rows[1]!.label, torch.rows[1]!.value, torch.action?.text]).toEqual([
      '🔦 Torch', '3/12', '🔦 Keep stocked', 'Off', 'Keep it stocked',
    ]);
    expect(fireCard('fireplace', 30, false).bar?.fraction).toBe(1);
  });
});

describe('station, rack and flag cards', () => {
  it.each([
    ['bench', 2, '🪚 Carpentry Bench', 'Crafts wooden weapons and stone tools.', '2 queued'],
    ['forge', 0, '⚒️ Forge', 'Crafts metal weapons and steel tools.', 'None yet'],
    ['kiln', 1, '⚒️ Crafting Station', 'Queue orders here and a colonist will craft them.', '1 queued'],
  ])('%s with %d orders', (type, queued, title, blurb, value) => {
    const card = stationCard(type, queued);
    expect([card.title, card.blurb, card.rows[0]!.value]).toEqual([title, blurb, value]);
  });

  it.each([
    [3, 0, 0, '3/6', '#9be36e', undefined],
    [5, 1, 0, '5/6', '#f5c14b', { text: '⚠ 1 needs repair', colour: '#f5c14b' }],
    [6, 2, 1, '6/6', '#ef6e5a', { text: '⚠ 2 need repair · ⚒ 1 at the forge', colour: '#f5c14b' }],
    [2, 0, 1, '2/6', '#9be36e', { text: '⚒ 1 at the forge', colour: '#c9c1b3' }],
  ])('a rack with %d racked', (used, repair, forge, value, colour, status) => {
    const card = rackCard(used, repair, forge);
    expect([card.rows[0]!.value, card.bar?.colour, card.status]).toEqual([value, colour, status]);
  });

  it.each([
    [0, '🚩 Home flag', 'Rally to flag'],
    [45, '🚩 Home flag — rallying', 'Stand down (45s)'],
    [11.2, '🚩 Home flag — rallying', 'Stand down (12s)'],
  ])('the flag with %d s of rally', (remaining, title, action) => {
    const card = flagCard(remaining);
    expect([card.title, card.secondary?.text, card.action?.text]).toEqual([title, 'Move flag', action]);
  });
  it('rounds the rally up', () => expect(standDownText(0.01)).toBe('Stand down (1s)'));
});

describe('a loose item card', () => {
  it.each([
    [{ type: 'bow', quality: 'fine', durability: 75, maximum: 75 }, '🏹 Fine Bow', '100%', '#9be36e'],
    [{ type: 'steel-axe', quality: 'crude', durability: 10, maximum: 72 }, '🪓 Crude Steel Axe', 'Worn · 14%', '#f5c14b'],
    [{ type: 'spear', quality: 'sturdy', durability: 0, maximum: 80 }, '🔱 Sturdy Spear', 'Broken', '#ef6e5a'],
  ] as const)('%o', (item, title, text, colour) => {
    const card = itemCard(item);
    expect([card.title, card.rows[0]!.label, card.rows[0]!.value, card.bar?.colour, card.action]).toEqual([title, '🛠️ Condition', text, colour, undefined]);
  });
});

describe('bed, gate and stockpile cards', () => {
  const colonists = [{ id: 1, label: 'Ada' }, { id: 2, label: 'Colonist 2' }];

  it.each([
    ['an owned bed', 2, 'Owner: Colonist 2', [{ text: 'Ada' }, { text: '✓ Colonist 2', bold: true }, { text: 'Unassign', colour: '#ef9a8a' }]],
    ['a free bed', null, 'Unassigned', [{ text: 'Ada' }, { text: 'Colonist 2' }]],
    ['an owner no longer listed', 9, 'Owner: Colonist 9', [{ text: 'Ada' }, { text: 'Colonist 2' }, { text: 'Unassign', colour: '#ef9a8a' }]],
  ])('%s', (_name, owner, blurb, items) => {
    const card = bedCard(owner, colonists);
    expect([card.title, card.blurb, card.action?.text, card.menu?.openText, card.menu?.items]).toEqual([
      '🛏️ Bed', blurb, 'Assign ▾', 'Assign ▴', items,
    ]);
  });

  it.each([
    [true, '🚪 Gate — Open', 'Close gate'],
    [false, '🚪 Gate — Closed', 'Open gate'],
  ])('a gate open %s', (open, title, button) => {
    expect([gateCard(open).title, gateCard(open).action?.text]).toEqual([title, button]);
  });

  it.each([
    [false, 80, 100, '📦 Stockpile', '📦 Stored', '80/100', '#f5c14b'],
    [false, 74.9, 100, '📦 Stockpile', '📦 Stored', '74/100', '#9be36e'],
    [false, 100, 100, '📦 Stockpile', '📦 Stored', '100/100', '#ef6e5a'],
    [true, 3, 16, '🗑️ Scrap Pile', '🗑️ Scrapped', '3/16', '#9be36e'],
    [true, 12, 16, '🗑️ Scrap Pile', '🗑️ Scrapped', '12/16', '#f5c14b'],
    [false, 5, 0, '📦 Stockpile', '📦 Stored', '5/0', '#ef6e5a'],
  ])('scrap %s holding %d of %d', (scrap, used, capacity, title, label, value, colour) => {
    const card = stockpileCard(scrap, used, capacity);
    expect([card.title, card.rows[0], card.bar?.colour, card.action?.text]).toEqual([title, { label, value, colour }, colour, '⚙ Manage']);
  });
});

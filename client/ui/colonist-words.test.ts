import { describe, expect, it } from 'vitest';
import { ACTIVITY_WORDS, activityView, barColour, needFills, shownName, subLine, type NeedKind } from './colonist-words';

describe('the colonists\' words', () => {
  it.each<[string, string | null, string, string, boolean, boolean]>([
    ['chopping', 'novice', '🪓', 'Chopping · Novice', false, false],
    ['mining', 'master', '⛏️', 'Mining · Master', false, false],
    ['resting', null, '🧘', 'Resting', true, false],
    ['wandering', null, '🚶', 'Wandering', true, false],
    ['idle', null, '🧍', 'Idle', true, false],
    ['cant-store', null, '❓', "Can't store goods", false, true],
    ['fighting', null, '⚔️', 'Fighting', false, true],
    ['fleeing', null, '🏃', 'Fleeing', false, true],
    ['delivering-tool-repair', null, '🛠️', 'Delivering a tool for repair', false, false],
    ['breaking-boulder', 'beginner', '⛏️', 'Breaking a boulder · Beginner', false, false],
    ['a code this page does not know', null, '🛠️', 'Working', false, false],
  ])('%s (%s)', (code, tier, icon, text, calm, alert) => {
    expect(activityView(code, tier)).toMatchObject({ icon, text, calm, alert });
  });

  it('words every activity the engine decides', async () => {
    const { loadEngineForNode } = await import('../engine/node-loader');
    const engine = await loadEngineForNode();
    const unworded = engine.colonyTables().activityCodes.filter((code) => !(code in ACTIVITY_WORDS));
    expect(unworded).toEqual([]);
    expect(engine.colonyTables().tiers).toEqual(['beginner', 'novice', 'skilled', 'master']);
  });

  it.each<[string, { health: number; hunger: number; tiredness: number; cold: number }, boolean, ReturnType<typeof needFills>]>([
    ['a fed, rested colonist', { health: 100, hunger: 0, tiredness: 0, cold: 0 }, false, { health: 1, hunger: 1, rest: 1, warmth: null }],
    ['half of each', { health: 50, hunger: 125, tiredness: 50, cold: 125 }, true, { health: 0.5, hunger: 0.5, rest: 0.5, warmth: 0.5 }],
    ['past the ends clamp', { health: 140, hunger: 400, tiredness: 130, cold: -20 }, true, { health: 1, hunger: 0, rest: 0, warmth: 1 }],
    ['below zero clamps', { health: -5, hunger: -10, tiredness: -3, cold: 300 }, true, { health: 0, hunger: 1, rest: 1, warmth: 0 }],
    ['not a number reads empty', { health: Number.NaN, hunger: 0, tiredness: 0, cold: 0 }, false, { health: 0, hunger: 1, rest: 1, warmth: null }],
  ])('fills for %s', (_, row, winter, fills) => {
    const got = needFills(row, winter);
    for (const key of ['health', 'hunger', 'rest'] as const) expect(got[key]).toBeCloseTo(fills[key]);
    if (fills.warmth === null) expect(got.warmth).toBeNull();
    else expect(got.warmth).toBeCloseTo(fills.warmth);
  });

  it.each<[NeedKind, number, string]>([
    ['health', 0.51, '#6fbf6f'], ['health', 0.5, '#f5c14b'], ['health', 0.26, '#f5c14b'], ['health', 0.25, '#ef6e5a'],
    ['hunger', 0.61, '#6fbf6f'], ['hunger', 0.6, '#f5c14b'], ['hunger', 0.3, '#ef6e5a'],
    ['rest', 0.5, '#f5c14b'], ['rest', 0.25, '#ef6e5a'],
    ['warmth', 0.6, '#f5c14b'], ['warmth', 0.31, '#f5c14b'], ['warmth', 0.3, '#ef6e5a'], ['warmth', 1, '#6fbf6f'],
  ])('the %s bar at %s is %s', (kind, fill, colour) => {
    expect(barColour(kind, fill)).toBe(colour);
  });

  it('puts a fill computed onto a threshold on it', () => {
    const fills = needFills({ health: 25, hunger: 175, tiredness: 75, cold: 175 }, true);
    expect([barColour('health', fills.health), barColour('hunger', fills.hunger), barColour('rest', fills.rest),
      barColour('warmth', fills.warmth!)]).toEqual(['#ef6e5a', '#ef6e5a', '#ef6e5a', '#ef6e5a']);
  });

  it('falls back to "Colonist" and the id for a cleared name', () => {
    expect(shownName('', 3)).toBe('Colonist 3');
    expect(shownName('  ', 3)).toBe('Colonist 3');
    expect(shownName('Ada', 3)).toBe('Ada');
  });

  it('words the detail sub-line: the wolf in combat, else the goods carried, foods first', () => {
    expect(subLine(true, { wood: 3 })).toBe('🐺 wolf');
    expect(subLine(false, { wood: 3, berries: 2, timber: 0 })).toBe('carrying 🍎 2 · 🪵 3');
    expect(subLine(false, {})).toBe('');
  });
});

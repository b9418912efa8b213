import { describe, expect, it } from 'vitest';
import {
  attributeView, cycleId, DUTY_OPTIONS, LOADOUT_OPTIONS, NIGHT_SHIFT_OPTIONS, needRows, positionText, PRIORITY_OPTIONS,
  skillProgress, sleepCaption, STANCE_OPTIONS, tipLine,
} from './colonist-card-words';

describe('the management card\'s words', () => {
  it('lists the options in order with their captions and tips', () => {
    expect(LOADOUT_OPTIONS.map((o) => [o.value, o.caption, o.tip])).toEqual([
      ['auto', 'Auto', 'Auto'], ['quarterstaff', 'Staff', 'Quarterstaff'], ['bow', 'Bow', 'Bow'], ['spear', 'Spear', 'Spear'],
      ['shortsword', 'Sword', 'Shortsword'], ['unarmed', 'None', 'Unarmed'],
    ]);
    expect(STANCE_OPTIONS.map((o) => [o.value, o.glyph, o.caption])).toEqual([['fight', '⚔️', 'Fight'], ['flee', '🏃', 'Flee']]);
    expect(DUTY_OPTIONS.map((o) => [o.value, o.caption, o.tip])).toEqual([
      ['work', 'Work', 'Work'], ['rest', 'Rest', 'Rest'], ['rest-until-rested', 'Rested', 'Rest until rested'],
      ['rest-until-healed', 'Healed', 'Rest until healed'],
    ]);
    expect(NIGHT_SHIFT_OPTIONS.map((o) => [o.value, o.caption, o.tip])).toEqual([[false, 'Day', 'Day shift'], [true, 'Night', 'Night shift']]);
    expect(tipLine(DUTY_OPTIONS[1]!)).toEqual({
      bold: 'Rest.', text: 'Takes no new work until you say otherwise. The job in hand finishes first.',
    });
  });

  it('labels and titles the priorities', () => {
    expect(PRIORITY_OPTIONS.map((p) => [p.value, p.label, p.title])).toEqual([
      [0, '–', 'Off — never does this work'],
      [1, '1', '1 — highest priority, done first'],
      [2, '2', '2 — normal priority (the default)'],
      [3, '3', '3 — lowest priority, done last'],
    ]);
  });

  it.each<[number, string, number]>([
    [0, '0 / 1000', 0], [999, '999 / 1000', 0.999], [1000, '1000 / 2000', 0], [1350, '1350 / 2000', 0.35],
    [1200.7, '1200 / 2000', 0.2007], [2999, '2999 / 3000', 0.999], [3000, 'Max', 1], [5000, 'Max', 1], [-4, '0 / 1000', 0],
  ])('skill progress at %s points reads %s', (points, text, fill) => {
    const p = skillProgress(points);
    expect(p.text).toBe(text);
    expect(p.fill).toBeCloseTo(fill);
  });

  it.each<[number, string, string | null, string]>([
    [0.89, 'Weak', '#9a958a', '0.89'], [0.9, 'Average', null, '0.90'], [1.149, 'Average', null, '1.15'], [1.15, 'Strong', '#9be36e', '1.15'],
  ])('an attribute of %s is %s', (value, descriptor, colour, text) => {
    expect(attributeView(value)).toEqual({ descriptor, colour, text });
  });

  it('words and colours the need rows at their thresholds', () => {
    const fresh = needRows({ health: 100, hunger: 0, cold: 0, tiredness: 0 });
    expect(fresh.map((r) => [r.label, r.text, r.colour])).toEqual([
      ['❤️ Health', '100 / 100', '#9be36e'], ['🍖 Hunger', '0 / 250', '#9be36e'], ['🔥 Warmth', '100%', '#9be36e'], ['💤 Rest', '100%', '#9be36e'],
    ]);
    const worn = needRows({ health: 25, hunger: 100, cold: 150, tiredness: 90 });
    expect(worn.map((r) => r.colour)).toEqual(['#ef6e5a', '#f5c14b', '#f5c14b', '#ef6e5a']);
    const edge = needRows({ health: 50, hunger: 175, cold: 175, tiredness: 60 });
    expect(edge.map((r) => r.colour)).toEqual(['#f5c14b', '#ef6e5a', '#ef6e5a', '#f5c14b']);
    const wild = needRows({ health: 130, hunger: 900, cold: -10, tiredness: 140 });
    expect(wild.map((r) => r.fill)).toEqual([1, 1, 1, 0]);
  });

  it('captions sleep, positions and cycles with wrap-around', () => {
    expect(sleepCaption(1.25, 3)).toBe('Sleep recovery ×1.25 · Bed #3');
    expect(sleepCaption(1, null)).toBe('Sleep recovery ×1.00 · No bed');
    expect(positionText(1, 4)).toBe('2 / 4');
    expect(positionText(0, 1)).toBe('');
    expect(cycleId([1, 2, 3], 3, 1)).toBe(1);
    expect(cycleId([1, 2, 3], 1, -1)).toBe(3);
    expect(cycleId([7], 7, 1)).toBe(7);
    expect(cycleId([1, 2], 9, 1)).toBe(1);
    expect(cycleId([], 1, 1)).toBeNull();
  });
});

import { describe, expect, it } from 'vitest';
import { createCueTracker, yieldFloat, type CueColonist, type FloatingText } from './floating-feedback';

const at = { x: 3, y: 4 };

describe('yield floats', () => {
  it.each([
    ['grain', 2, '+2 🌾'],
    ['berries', 1, '+1 🍎'],
    ['thatch', 3, '+3 🌿'],
    ['mushroom', 1, '+1 🍄'],
    ['fish', 2, '+2 🐟'],
    ['wood', 4, null],
    ['stone', 4, null],
    ['ore', 1, null],
    ['berries', 0, null],
  ])('%s × %i floats %s', (good, amount, text) => {
    expect(yieldFloat(good, amount, at)?.text ?? null).toBe(text);
  });

  it('shakes the fisher for a catch of nothing', () => {
    expect(yieldFloat('fish', 0, at)).toMatchObject({ text: '', shake: true });
  });
});

describe('recurring cues', () => {
  const colonist = (over: Partial<CueColonist>): CueColonist => ({
    id: 1, x: 5, y: 5, hunger: 0, cold: 0, health: 100, sleeping: false, stuck: false, ...over,
  });

  it('shows a cue at once, then after a random interval of scaled game time; paused frames count for nothing', () => {
    const shown: FloatingText[] = [];
    const cues = createCueTracker(() => 0.5);
    const hungry = [colonist({ hunger: 175 })];
    cues.update(hungry, 0, (t) => shown.push(t));
    expect(shown.map((t) => [t.text, t.size])).toEqual([['💦', 0.45]]);
    // The next one is due 1.6 + 0.5 × 1.6 = 2.4 s later; paused frames do not bring it nearer.
    for (let i = 0; i < 100; i++) cues.update(hungry, 0, (t) => shown.push(t));
    cues.update(hungry, 2.3, (t) => shown.push(t));
    expect(shown).toHaveLength(1);
    cues.update(hungry, 0.15, (t) => shown.push(t));
    expect(shown).toHaveLength(2);
  });

  it.each([
    [{ hunger: 174.9 }, []],
    [{ sleeping: true }, ['💤']],
    [{ cold: 100 }, ['🥶']],
    [{ cold: 175 }, ['❄️']],
    [{ health: 24 }, ['💔']],
    [{ health: 25 }, []],
    [{ stuck: true }, ['❓']],
    [{ hunger: 200, stuck: true, cold: 120 }, ['💦', '🥶', '❓']],
  ])('a colonist with %o shows %o', (over, emoji) => {
    const shown: string[] = [];
    createCueTracker(() => 0.5).update([colonist(over)], 0, (t) => shown.push(t.text));
    expect(shown).toEqual(emoji);
  });

  it('forgets the countdown of a colonist that no longer qualifies', () => {
    const shown: string[] = [];
    const cues = createCueTracker(() => 0.5);
    cues.update([colonist({ stuck: true })], 0, (t) => shown.push(t.text));
    cues.update([colonist({ stuck: false })], 0.1, (t) => shown.push(t.text));
    cues.update([colonist({ stuck: true })], 0.1, (t) => shown.push(t.text));
    expect(shown).toEqual(['❓', '❓']);
  });
});

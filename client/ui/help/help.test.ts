import { describe, expect, it } from 'vitest';
import { CATEGORIES, KEYBOARD_ROWS, PLACE_BINDINGS, PLAY_BINDINGS } from './bindings';
import { tooltipHeading } from './controls-help';
import { RELEASE_NOTES, releaseHeading } from './release-notes';

describe('the binding tables', () => {
  it('every bound key is drawn on the keyboard and has a known category', () => {
    const drawn = new Set(KEYBOARD_ROWS.flat().map(([label]) => label));
    for (const binding of [...PLAY_BINDINGS, ...PLACE_BINDINGS]) {
      expect(drawn.has(binding.key), binding.key).toBe(true);
      expect(CATEGORIES.some((category) => category.id === binding.category)).toBe(true);
    }
  });

  it('placing drops the menu and tool keys and replaces Esc, R, F and Shift; G joins', () => {
    const keys = PLACE_BINDINGS.map((binding) => binding.key);
    for (const gone of ['Tab', 'C', 'B', 'I', 'X', 'M']) expect(keys).not.toContain(gone);
    for (const key of ['Esc', 'R', 'F', 'Shift', 'G']) {
      expect(PLACE_BINDINGS.find((binding) => binding.key === key)?.category, key).toBe('place');
    }
    expect(PLACE_BINDINGS.find((binding) => binding.key === 'H')).toEqual(PLAY_BINDINGS.find((binding) => binding.key === 'H'));
    expect(new Set(keys).size).toBe(keys.length);
  });

  it('the tooltip reads "R — VIEW"', () => {
    expect(tooltipHeading('R', 'View')).toBe('R — VIEW');
  });

  it('the keyboard rows have the widths of a real keyboard', () => {
    const width = (row: ReadonlyArray<readonly [string, number]>) => row.reduce((sum, [, w]) => sum + w, 0);
    expect(KEYBOARD_ROWS.slice(1).map(width)).toEqual([15, 15, 15, 15, 15]);
  });
});

describe('release notes', () => {
  it.each([
    [{ version: '0.3.7', date: '2026-08-20', changes: [] }, 'v0.3.7 · August 20, 2026'],
    [{ date: '2026-01-05', changes: [] }, 'January 5, 2026'],
    [{ version: '0.1.0', date: 'soon', changes: [] }, 'v0.1.0 · soon'],
  ])('%j', (note, heading) => {
    expect(releaseHeading(note)).toBe(heading);
  });

  it('are newest first', () => {
    const dates = RELEASE_NOTES.map((note) => note.date);
    expect([...dates].sort().reverse()).toEqual(dates);
  });
});

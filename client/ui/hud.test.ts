import { describe, expect, it } from 'vitest';
import { clockLines } from './hud';

describe('the clock box\'s lines', () => {
  it.each([
    [1, 'spring', 1, 'Spring, Day 1/30', 'Year 1, Day 1'],
    [31, 'summer', 1, 'Summer, Day 1/30', 'Year 1, Day 31'],
    [120, 'winter', 30, 'Winter, Day 30/30', 'Year 1, Day 120'],
    [121, 'spring', 1, 'Spring, Day 1/30', 'Year 2, Day 1'],
    [245, 'spring', 5, 'Spring, Day 5/30', 'Year 3, Day 5'],
  ])('day %i', (day, season, dayInSeason, seasonLine, yearLine) => {
    expect(clockLines(day, season, dayInSeason)).toEqual({ season: seasonLine, year: yearLine });
  });
});

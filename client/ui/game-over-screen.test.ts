import { describe, expect, it } from 'vitest';
import { gameOverLines } from './game-over-screen';

describe('the game over screen\'s lines', () => {
  it.each([
    ['starvation', 1, 'Your colony starved.', 'Day 1 — survived 1 day.'],
    ['cold', 12, 'Your colony froze.', 'Day 12 — survived 12 days.'],
    ['exposure', 2, 'Your colony succumbed to exposure.', 'Day 2 — survived 2 days.'],
    ['mauled', 3, 'Your colony perished.', 'Day 3 — survived 3 days.'],
    ['exhaustion', 3, 'Your colony perished.', 'Day 3 — survived 3 days.'],
    [null, 5, 'Your colony perished.', 'Day 5 — survived 5 days.'],
  ])('cause %s after %i day(s)', (cause, days, headline, survived) => {
    const lines = gameOverLines({ cause, daysSurvived: days, foodGathered: 0, peakFood: 0, tasksCompleted: 0 });
    expect(lines.headline).toBe(headline);
    expect(lines.survived).toBe(survived);
  });

  it('shows whole figures, rounded down, and never a bad number', () => {
    const lines = gameOverLines({ cause: 'cold', daysSurvived: 4, foodGathered: 41.9, peakFood: 17.5, tasksCompleted: Number.NaN });
    expect(lines.figures).toEqual([
      ['Food gathered', '41'],
      ['Peak stockpile', '17'],
      ['Tasks completed', '0'],
    ]);
  });
});

import { describe, expect, it } from 'vitest';
import { NO_ALERT, alertView, stepAlert, wolfPillText, type AlertState, type WolfThreat } from './wolf-alert';

const wolf = (edge: string): WolfThreat => ({ active: true, edge, message: `A wolf is prowling from the ${edge}!` });

/** Runs the alert over (time ms, threat) frames and gives what the page shows after each. */
function play(frames: Array<[number, WolfThreat | null]>): Array<{ pill: string | null; banner: string | null }> {
  let state: AlertState = NO_ALERT;
  return frames.map(([t, threat]) => {
    state = stepAlert(state, threat, t);
    return alertView(state, t);
  });
}

describe('the wolf alert', () => {
  it.each([['north', 'Wolf · North'], ['east', 'Wolf · East'], ['south', 'Wolf · South'], ['west', 'Wolf · West']])(
    'the pill for %s reads "%s"', (edge, text) => {
      expect(wolfPillText(edge)).toBe(text);
    });

  it.each<[string, Array<[number, WolfThreat | null]>, Array<{ pill: string | null; banner: string | null }>]>([
    ['nothing shows without a threat', [[0, null], [16, null]], [{ pill: null, banner: null }, { pill: null, banner: null }]],
    ['the banner shows once and goes after 4.5 s while the pill stays', [[0, null], [100, wolf('north')], [4599, wolf('north')], [4600, wolf('north')], [9000, wolf('north')]], [
      { pill: null, banner: null },
      { pill: 'Wolf · North', banner: '⚠️ A wolf is prowling from the north!' },
      { pill: 'Wolf · North', banner: '⚠️ A wolf is prowling from the north!' },
      { pill: 'Wolf · North', banner: null },
      { pill: 'Wolf · North', banner: null },
    ]],
    ['a change of edge shows the banner again with the timer restarted', [[0, wolf('north')], [4000, wolf('west')], [8400, wolf('west')], [8600, wolf('west')]], [
      { pill: 'Wolf · North', banner: '⚠️ A wolf is prowling from the north!' },
      { pill: 'Wolf · West', banner: '⚠️ A wolf is prowling from the west!' },
      { pill: 'Wolf · West', banner: '⚠️ A wolf is prowling from the west!' },
      { pill: 'Wolf · West', banner: null },
    ]],
    ['the end of the threat takes the pill and the banner at once', [[0, wolf('south')], [1000, null]], [
      { pill: 'Wolf · South', banner: '⚠️ A wolf is prowling from the south!' },
      { pill: null, banner: null },
    ]],
    ['a new wolf from the same edge is a new threat', [[0, wolf('east')], [5000, null], [6000, wolf('east')]], [
      { pill: 'Wolf · East', banner: '⚠️ A wolf is prowling from the east!' },
      { pill: null, banner: null },
      { pill: 'Wolf · East', banner: '⚠️ A wolf is prowling from the east!' },
    ]],
    ['a threat that is not active is none', [[0, { ...wolf('north'), active: false }]], [{ pill: null, banner: null }]],
  ])('%s', (_, frames, expected) => {
    expect(play(frames)).toEqual(expected);
  });

  it('keeps the same state object while nothing changes, so the page rewrites nothing', () => {
    const on = stepAlert(NO_ALERT, wolf('north'), 0);
    expect(stepAlert(on, wolf('north'), 16)).toBe(on);
    expect(stepAlert(NO_ALERT, null, 16)).toBe(NO_ALERT);
  });
});

import { describe, expect, it } from 'vitest';
import type { PlotOrder } from '../engine/farming';
import { plotCardView } from './plot-card';

describe('the farm plot\'s card', () => {
  it.each([
    // state, stage, order, winter → icon, label, hint, action text, disabled
    ['planned', 0, null, false, null],
    ['tilled', 0, null, false, ['🟫', 'Empty', null, 'Sow', false]],
    ['tilled', 0, 'sow', false, ['🟫', 'Empty', null, 'Ordered', true]],
    ['tilled', 0, 'sow', true, ['❄️', 'Frozen', 'Frozen — sow again in spring', null, null]],
    ['growing', 0, null, false, ['🌱', 'Sprouting', 'Growing — leave it to ripen', null, null]],
    ['growing', 2, null, false, ['🌱', 'Growing', 'Growing — leave it to ripen', null, null]],
    ['growing', 3, null, false, ['🌱', 'Almost ready', 'Growing — leave it to ripen', null, null]],
    ['mature', 3, null, false, ['🌾', 'Ready to harvest', null, 'Harvest', false]],
    ['mature', 3, 'harvest', false, ['🌾', 'Ready to harvest', null, 'Ordered', true]],
    ['withered', 1, null, true, ['🥀', 'Withered', null, 'Clear', false]],
    ['withered', 1, 'clear', true, ['🥀', 'Withered', null, 'Ordered', true]],
  ] as const)('%s at stage %i with order %s (winter %s)', (state, stage, order, winter, expected) => {
    const view = plotCardView({ state, stage, order: order as PlotOrder | null }, winter);
    if (expected === null) {
      expect(view).toBeNull();
      return;
    }
    const [icon, label, hint, text, disabled] = expected;
    expect(view).toEqual({
      icon, label, hint,
      action: text === null ? null : { order: { Sow: 'sow', Harvest: 'harvest', Clear: 'clear', Ordered: order }[text], text, disabled },
    });
  });
});

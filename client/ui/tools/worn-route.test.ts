import { describe, expect, it } from 'vitest';
import type { PavingMaterial, TooltipLines } from './placement-tooltip';
import { wornRouteTiles, wornRouteTooltip } from './worn-route';

const worn = [{ x: 3, y: 1 }, { x: 4, y: 1 }, { x: 4, y: 2 }];

describe('"🐾 Pave the worn route"', () => {
  it.each<[string, PavingMaterial | null, number[], Array<{ x: number; y: number }> | null]>([
    ['hidden without a paving tool, however worn the ground', null, [1, 1, 1], null],
    ['hidden when no worn tile takes the paving', 'gravel', [0, 0, 0], null],
    ['only the tiles the engine accepts, in the trail order', 'timber', [1, 0, 1], [{ x: 3, y: 1 }, { x: 4, y: 2 }]],
    ['every tile when all are accepted', 'flagstone', [1, 1, 1], worn],
    // A reason code other than 1 is a refusal, not a truthy yes.
    ['reason codes count as refused', 'gravel', [2, 1, 3], [{ x: 4, y: 1 }]],
  ])('%s', (_, material, mask, expected) => {
    expect(wornRouteTiles(material, worn, mask)).toEqual(expected);
  });

  it('is hidden with no worn tiles at all', () => {
    expect(wornRouteTiles('timber', [], [])).toBeNull();
  });

  it.each<[PavingMaterial, number, TooltipLines]>([
    ['timber', 1, { title: 'Worn route · 1 tile', cost: '🪚 1 timber', warning: '', hint: 'click: pave the highlighted trail' }],
    ['gravel', 27, { title: 'Worn route · 27 tiles', cost: '🪨 27 stone', warning: '', hint: 'click: pave the highlighted trail' }],
    ['flagstone', 2, { title: 'Worn route · 2 tiles', cost: '🧱 2 stone block', warning: '', hint: 'click: pave the highlighted trail' }],
  ])('the tooltip for %s over %i', (material, count, expected) => {
    expect(wornRouteTooltip(material, count)).toEqual(expected);
  });
});

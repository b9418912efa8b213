import { describe, expect, it } from 'vitest';
import {
  FIREPLACE_TOOLTIP,
  brushTooltip,
  pavingRectTooltip,
  pieceTooltip,
  roofTooltip,
  routeTooltip,
  runTooltip,
  tooltipPosition,
  type TooltipLines,
} from './placement-tooltip';

const lines = (title: string, cost: string, warning: string, hint: string): TooltipLines => ({ title, cost, warning, hint });

describe('the placement tooltip', () => {
  it.each<[string, TooltipLines, TooltipLines]>([
    ['a wall run', runTooltip('wall', 4, 4), lines('4 tiles long', '🪚 4 timber', '', '')],
    ['a palisade run, partly blocked', runTooltip('palisade', 6, 4), lines('6 tiles long', '🪵 4 wood', '2 blocked', '')],
    ['the floor brush', brushTooltip('timber', 3, 9, 9, false),
      lines('Floor · 3 wide · 9', '🪚 9 timber', '', 'scroll: width · ⇧ drag: paint')],
    ['a gravel stroke', brushTooltip('gravel', 2, 14, 12, true),
      lines('Gravel path · 2 wide · 14', '🪨 12 stone', '2 blocked', 'scroll: width')],
    ['a flagstone brush', brushTooltip('flagstone', 1, 1, 0, false),
      lines('Flagstone path · 1 wide · 1', '🧱 0 stone block', '1 blocked', 'scroll: width · ⇧ drag: paint')],
    ['a floor rectangle', pavingRectTooltip('timber', 3, 2, 6),
      lines('3 × 2 tiles', '🪚 6 timber', '', 'scroll: width · ⇧ drag: paint')],
    ['a gravel rectangle', pavingRectTooltip('gravel', 3, 2, 5),
      lines('Gravel path · 6', '🪨 5 stone', '1 blocked', 'scroll: width · ⇧ drag: paint')],
    ['a flagstone rectangle', pavingRectTooltip('flagstone', 4, 1, 4),
      lines('Flagstone path · 4', '🧱 4 stone block', '', 'scroll: width · ⇧ drag: paint')],
    ['a roof', roofTooltip(12, 8), lines('Roof', '🪵 8 wood · 🌿 8 thatch', '4 blocked', '')],
    ['the fireplace', FIREPLACE_TOOLTIP, lines('Fireplace', '🪨 15 stone · 🪵 8 wood', '', '')],
    ['a door that fits', pieceTooltip('Door', '4 timber', true, 4), lines('Door', '4 timber', '', '')],
    ['a door that does not', pieceTooltip('Door', '4 timber', false, 4), lines('Door', '4 timber', '4 blocked', '')],
  ])('%s', (_, actual, expected) => {
    expect(actual).toEqual(expected);
  });

  it.each<[string, Parameters<typeof routeTooltip>, TooltipLines]>([
    ['before a start', ['timber', 4, { kind: 'unset' }],
      lines('Road · 4 wide', 'click the start point, then the end', '', 'click: set start · scroll: width · R: leave route')],
    ['no walkable path', ['gravel', 4, { kind: 'no-route' }],
      lines('Road · no route', 'no walkable path between these points', '', 'click: pave · scroll: width · Esc: cancel')],
    ['nothing to pave', ['gravel', 2, { kind: 'nothing' }],
      lines('Road · nothing to pave', 'no buildable ground along this route', '', 'click: pave · scroll: width · Esc: cancel')],
    ['one tile', ['flagstone', 1, { kind: 'ok', count: 1 }],
      lines('Road · 1 wide · 1 tile', '🧱 1 stone block', '', 'click: pave · scroll: width · Esc: cancel')],
    ['a road', ['gravel', 4, { kind: 'ok', count: 212 }],
      lines('Road · 4 wide · 212 tiles', '🪨 212 stone', '', 'click: pave · scroll: width · Esc: cancel')],
  ])('the route %s', (_, args, expected) => {
    expect(routeTooltip(...args)).toEqual(expected);
  });

  it.each<[string, { x: number; y: number } | null, { x: number; y: number }]>([
    ['right of and below the tile centre', { x: 90, y: 90 }, { x: 122, y: 122 }],
    ['left of and above it', { x: 110, y: 110 }, { x: 100 - 22 - 50, y: 100 - 22 - 20 }],
    ['on the centre', { x: 100, y: 100 }, { x: 122, y: 122 }],
    ['no tile', null, { x: 122, y: 122 }],
  ])('sits 22 px from the pointer away from the tile: %s', (_, centre, expected) => {
    expect(tooltipPosition({ x: 100, y: 100 }, centre, { width: 50, height: 20 })).toEqual(expected);
  });
});

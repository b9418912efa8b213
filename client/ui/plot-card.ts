// The farm plot's card: resting the pointer on a plot (no tool or placement active) shows its state and
// the one order that fits it — Sow when tilled, Harvest when ripe, Clear when withered — which is one
// setPlotOrder. When the plot already carries that order the button reads "Ordered" and is disabled.
// Planned plots have no card. The card hides 140 ms after the pointer leaves the plot unless the pointer
// enters the card first, so its button can be reached. The plot is found by the tile under the pointer
// (plots have no models to pick yet); the card reads the one plot shown, on demand.

import type { PlotOrder, PlotRecord } from '../engine/farming';
import type { CommandResult } from '../engine/engine';
import { createCardHiding, placeCard } from './anchored-card';

export interface PlotCardView {
  icon: string;
  label: string;
  /** A line under the label, or null. */
  hint: string | null;
  /** The order the plot's state offers, or null. */
  action: null | { order: PlotOrder; text: string; disabled: boolean };
}

const ACTIONS: Readonly<Record<PlotOrder, string>> = { sow: 'Sow', harvest: 'Harvest', clear: 'Clear' };
const ORDERED = 'Ordered';

const action = (order: PlotOrder, current: PlotOrder | null): PlotCardView['action'] =>
  current === order ? { order, text: ORDERED, disabled: true } : { order, text: ACTIONS[order], disabled: false };

/** What the card shows for a plot; null for a planned plot (or a state the card does not know). */
export function plotCardView(plot: Pick<PlotRecord, 'state' | 'stage' | 'order'>, winter: boolean): PlotCardView | null {
  switch (plot.state) {
    case 'tilled':
      // No sowing is offered in winter; the standing sow order waits for spring.
      if (winter) return { icon: '❄️', label: 'Frozen', hint: 'Frozen — sow again in spring', action: null };
      return { icon: '🟫', label: 'Empty', hint: null, action: action('sow', plot.order) };
    case 'growing': {
      const label = plot.stage <= 0 ? 'Sprouting' : plot.stage >= 3 ? 'Almost ready' : 'Growing';
      return { icon: '🌱', label, hint: 'Growing — leave it to ripen', action: null };
    }
    case 'mature':
      return { icon: '🌾', label: 'Ready to harvest', hint: null, action: action('harvest', plot.order) };
    case 'withered':
      return { icon: '🥀', label: 'Withered', hint: null, action: action('clear', plot.order) };
    default:
      return null;
  }
}

export interface PlotCardOptions {
  container: HTMLElement;
  /** The plot covering a tile, or null. */
  plotAt(x: number, y: number): PlotRecord | null;
  isWinter(): boolean;
  /** The interface's logged path for player commands. */
  run(cmd: string, args: Record<string, unknown>): CommandResult;
  /** Where a tile's top centre appears on screen, or null behind the camera. */
  project(x: number, y: number): { x: number; y: number } | null;
  /** The plot's span in tiles. */
  span: number;
}

export interface PlotCard {
  /** The tile under the pointer changed (null: off the terrain, or a tool took the pointer). */
  hover(tile: { x: number; y: number } | null): void;
  /** The anchor of the plot shown, or null. */
  readonly shown: { x: number; y: number } | null;
  /** Once per frame while shown: the plot's state and order follow the game. */
  update(): void;
  hide(): void;
  dispose(): void;
}

export function createPlotCard(options: PlotCardOptions): PlotCard {
  const doc = options.container.ownerDocument;
  const card = doc.createElement('div');
  card.className = 'plot-card';
  card.hidden = true;
  const head = doc.createElement('div');
  head.className = 'plot-card-head';
  const icon = doc.createElement('span');
  icon.className = 'plot-card-icon';
  const label = doc.createElement('span');
  label.className = 'plot-card-label';
  head.append(icon, label);
  const hint = doc.createElement('div');
  hint.className = 'plot-card-hint';
  const button = doc.createElement('button');
  button.type = 'button';
  button.className = 'plot-card-action';
  card.append(head, hint, button);
  options.container.append(card);

  let shown: { x: number; y: number } | null = null;
  let view: PlotCardView | null = null;

  const hide = (): void => {
    hiding.cancel();
    shown = null;
    view = null;
    card.hidden = true;
  };
  const hiding = createCardHiding(card, () => shown !== null, hide);

  const setText = (element: HTMLElement, text: string): void => {
    if (element.textContent !== text) element.textContent = text;
  };

  const render = (next: PlotCardView): void => {
    view = next;
    setText(icon, next.icon);
    setText(label, next.label);
    setText(hint, next.hint ?? '');
    hint.hidden = next.hint === null;
    button.hidden = next.action === null;
    if (next.action) {
      setText(button, next.action.text);
      if (button.disabled !== next.action.disabled) button.disabled = next.action.disabled;
      button.dataset.order = next.action.order;
    }
  };

  /** Anchored centred above the plot's middle (below it when there is no room), kept inside the window. */
  const place = (anchor: { x: number; y: number }): boolean => {
    const half = (options.span - 1) / 2;
    const at = options.project(anchor.x + Math.floor(half), anchor.y + Math.floor(half));
    if (!at) return false;
    placeCard(card, at);
    return true;
  };

  const show = (plot: PlotRecord): void => {
    const next = plotCardView(plot, options.isWinter());
    if (!next) return hide();
    hiding.cancel();
    const moved = shown === null || shown.x !== plot.x || shown.y !== plot.y;
    shown = { x: plot.x, y: plot.y };
    render(next);
    card.hidden = false;
    if (moved && !place(shown)) hide();
  };

  button.addEventListener('click', () => {
    if (!shown || !view?.action || view.action.disabled) return;
    options.run('setPlotOrder', { x: shown.x, y: shown.y, order: view.action.order });
    const plot = options.plotAt(shown.x, shown.y);
    if (plot) show(plot);
    else hide();
  });

  return {
    get shown() { return shown; },
    hover(tile) {
      const plot = tile ? options.plotAt(tile.x, tile.y) : null;
      if (plot && plotCardView(plot, options.isWinter())) show(plot);
      else hiding.schedule();
    },
    update() {
      if (!shown) return;
      const plot = options.plotAt(shown.x, shown.y);
      if (!plot || plot.x !== shown.x || plot.y !== shown.y) return hide();
      const next = plotCardView(plot, options.isWinter());
      if (!next) return hide();
      render(next);
    },
    hide,
    dispose() {
      hide();
      card.remove();
    },
  };
}

// The colonist bar: one small card per colonist across the top, in colonist-list order, from the
// per-frame rows (no record per colonist per frame): the name, a round badge with the activity icon
// (faded when calm, pulsing red when alert) and the need bars — health, hunger, rest, and warmth in
// winter only. Hovering a card unfolds its activity and what it carries (read on demand) and marks the
// colonist in the world; a click pans the camera to it, a double-click opens its card. Cards are made
// once per colonist and only the numbers that changed are written again.

import { activityView, barColour, needFills, shownName, type NeedKind } from './colonist-words';

export interface BarEntry {
  id: number;
  label: string;
  health: number;
  hunger: number;
  tiredness: number;
  cold: number;
  /** The engine's activity code and the tier key, or null. */
  activity: string;
  tier: string | null;
}

export interface ColonistBarOptions {
  container: HTMLElement;
  /** This frame's colonists in list order; the array may be reused between frames. */
  getColonists(): readonly BarEntry[];
  isWinter(): boolean;
  /** The hovered colonist's sub-line ("carrying …", "🐺 wolf"), read on demand. */
  getSubLine(id: number): string;
  onOpenColonist(id: number): void;
  onPanToColonist(id: number): void;
  onHoverColonist(id: number | null): void;
}

export interface ColonistBar {
  update(): void;
  setHighlighted(id: number | null): void;
  /** The shown cards, for the test hook: id, name, bar count. */
  readonly cards: ReadonlyArray<{ id: number; name: string; bars: number; activity: string }>;
  dispose(): void;
}

const BAR_ICONS: ReadonlyArray<readonly [NeedKind, string]> = [['health', '♥'], ['hunger', '🍗'], ['rest', '💤'], ['warmth', '🔥']];

interface Card {
  id: number;
  root: HTMLElement;
  name: HTMLElement;
  badge: HTMLElement;
  bars: Map<NeedKind, { row: HTMLElement; fill: HTMLElement; value: number; colour: string }>;
  detail: HTMLElement;
  activityLine: HTMLElement;
  sub: HTMLElement;
  shown: { name: string; activity: string; icon: string; mood: string; winter: boolean | null };
}

export function createColonistBar(options: ColonistBarOptions): ColonistBar {
  const root = document.createElement('div');
  root.className = 'colonist-bar';
  options.container.append(root);
  // The bar wraps to more rows as the colony grows or the window narrows; what sits below it at the top
  // centre (the wolf alert) reads its bottom edge from this property on the container.
  const container = options.container;
  const observer = typeof ResizeObserver === 'undefined'
    ? null
    : new ResizeObserver(() => container.style.setProperty('--colonist-bar-bottom', `${root.offsetTop + root.offsetHeight}px`));
  observer?.observe(root);
  const cards = new Map<number, Card>();
  let order: number[] = [];
  let hovered: number | null = null;
  let highlighted: number | null = null;

  const makeCard = (id: number): Card => {
    const card = document.createElement('div');
    card.className = 'colonist-card';
    card.tabIndex = 0;
    const name = document.createElement('div');
    name.className = 'colonist-card-name';
    const badge = document.createElement('div');
    badge.className = 'colonist-card-badge';
    const barList = document.createElement('div');
    barList.className = 'colonist-card-bars';
    const bars = new Map<NeedKind, Card['bars'] extends Map<NeedKind, infer V> ? V : never>();
    for (const [kind, icon] of BAR_ICONS) {
      const row = document.createElement('div');
      row.className = 'colonist-card-bar';
      const glyph = document.createElement('span');
      glyph.className = 'colonist-card-bar-icon';
      glyph.textContent = icon;
      const track = document.createElement('div');
      track.className = 'colonist-card-track';
      const fill = document.createElement('div');
      fill.className = 'colonist-card-fill';
      track.append(fill);
      row.append(glyph, track);
      barList.append(row);
      bars.set(kind, { row, fill, value: -1, colour: '' });
    }
    const detail = document.createElement('div');
    detail.className = 'colonist-card-detail';
    detail.hidden = true;
    const activityLine = document.createElement('div');
    const sub = document.createElement('div');
    sub.className = 'colonist-card-sub';
    detail.append(activityLine, sub);
    card.append(name, badge, barList, detail);
    card.addEventListener('pointerenter', () => {
      hovered = id;
      detail.hidden = false;
      sub.textContent = options.getSubLine(id);
      card.classList.add('colonist-card--lit');
      options.onHoverColonist(id);
    });
    card.addEventListener('pointerleave', () => {
      if (hovered === id) hovered = null;
      detail.hidden = true;
      card.classList.toggle('colonist-card--lit', highlighted === id);
      options.onHoverColonist(null);
    });
    card.addEventListener('click', () => options.onPanToColonist(id));
    card.addEventListener('dblclick', () => options.onOpenColonist(id));
    card.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') options.onOpenColonist(id);
    });
    return {
      id, root: card, name, badge, bars, detail, activityLine, sub,
      shown: { name: '', activity: '', icon: '', mood: '', winter: null },
    };
  };

  const setText = (el: HTMLElement, text: string): void => {
    if (el.textContent !== text) el.textContent = text;
  };

  const api: ColonistBar = {
    update() {
      const entries = options.getColonists();
      const winter = options.isWinter();
      const ids = entries.map((e) => e.id);
      if (ids.length !== order.length || ids.some((id, i) => id !== order[i])) {
        for (const [id, card] of cards) {
          if (!ids.includes(id)) {
            card.root.remove();
            cards.delete(id);
          }
        }
        for (const id of ids) if (!cards.has(id)) cards.set(id, makeCard(id));
        root.replaceChildren(...ids.map((id) => cards.get(id)!.root));
        order = ids;
        if (hovered !== null && !cards.has(hovered)) {
          hovered = null;
          options.onHoverColonist(null);
        }
      }
      for (const entry of entries) {
        const card = cards.get(entry.id)!;
        const name = shownName(entry.label, entry.id);
        if (card.shown.name !== name) {
          card.shown.name = name;
          setText(card.name, name);
          card.root.setAttribute('aria-label', name);
        }
        const view = activityView(entry.activity, entry.tier);
        if (card.shown.icon !== view.icon) {
          card.shown.icon = view.icon;
          setText(card.badge, view.icon);
        }
        const mood = view.alert ? 'alert' : view.calm ? 'calm' : '';
        if (card.shown.mood !== mood) {
          card.shown.mood = mood;
          card.badge.classList.toggle('colonist-card-badge--calm', mood === 'calm');
          card.badge.classList.toggle('colonist-card-badge--alert', mood === 'alert');
        }
        if (card.shown.activity !== view.text) {
          card.shown.activity = view.text;
          setText(card.activityLine, view.text);
          card.badge.title = view.text;
        }
        const fills = needFills(entry, winter);
        if (card.shown.winter !== winter) {
          card.shown.winter = winter;
          card.bars.get('warmth')!.row.hidden = !winter;
        }
        for (const [kind] of BAR_ICONS) {
          const value = fills[kind];
          if (value === null) continue;
          const bar = card.bars.get(kind)!;
          if (bar.value !== value) {
            bar.value = value;
            bar.fill.style.width = `${(value * 100).toFixed(1)}%`;
          }
          const colour = barColour(kind, value);
          if (bar.colour !== colour) {
            bar.colour = colour;
            bar.fill.style.background = colour;
          }
        }
        if (hovered === entry.id) setText(card.sub, options.getSubLine(entry.id));
      }
    },
    setHighlighted(id) {
      highlighted = id;
      for (const card of cards.values()) card.root.classList.toggle('colonist-card--lit', card.id === id || card.id === hovered);
    },
    get cards() {
      return order.map((id) => {
        const card = cards.get(id)!;
        const bars = [...card.bars.values()].filter((b) => !b.row.hidden).length;
        return { id, name: card.shown.name, bars, activity: card.shown.activity };
      });
    },
    dispose() {
      observer?.disconnect();
      container.style.removeProperty('--colonist-bar-bottom');
      root.remove();
      cards.clear();
    },
  };
  return api;
}

// One small card for the thing under the pointer (a fire, a torch, a bed, a gate, a stockpile, a station, a
// rack, the home flag or a weapon or tool on the ground): its title, rows, bar, status line, its buttons and,
// for a bed, the drop-down list its button opens. It sits over the thing's tile and hides after a wait the
// pointer can cut short by entering it (anchored-card.ts). The page gives the words and the action; the card
// only shows them.

import type { CardView } from './hover-card-words';
import { createCardHiding, placeCard } from './anchored-card';
import { el } from './window-dialog';

export interface HoverTarget {
  /** Which thing ("fire:3", "station:1", "flag"); the same key keeps the card in place. */
  key: string;
  anchor: { x: number; y: number };
  view: CardView;
  act(): void;
  /** The second button's action, when the view has one. */
  actSecondary?(): void;
  /** A line of the view's menu was picked (by its index); the list then closes. */
  pick?(index: number): void;
}

export interface HoverCardOptions {
  container: HTMLElement;
  project(x: number, y: number): { x: number; y: number } | null;
  /** The thing behind a key now, or null when it is gone. */
  resolve(key: string): HoverTarget | null;
}

export interface HoverCard {
  show(target: HoverTarget): void;
  scheduleHide(): void;
  cancelHide(): void;
  hide(): void;
  isShown(): boolean;
  /** The key of the thing shown, or null. */
  readonly shownKey: string | null;
  /** Once per frame while shown: the words follow the game; the card hides when its thing is gone. */
  update(): void;
  dispose(): void;
}

export function createHoverCard(options: HoverCardOptions): HoverCard {
  const card = el('div', 'hover-card');
  card.hidden = true;
  const title = el('div', 'hover-card-title');
  const blurb = el('div', 'hover-card-blurb');
  const rows = el('div', 'hover-card-rows');
  const track = el('div', 'bwin-track hover-card-bar');
  const fill = el('div', 'bwin-fill');
  track.append(fill);
  const status = el('div', 'hover-card-status');
  const action = el('button', 'bwin-button hover-card-action');
  action.type = 'button';
  const secondary = el('button', 'bwin-button hover-card-secondary');
  secondary.type = 'button';
  const buttons = el('div', 'hover-card-buttons');
  buttons.append(secondary, action);
  const menu = el('div', 'hover-card-menu');
  menu.setAttribute('role', 'menu');
  menu.hidden = true;
  card.append(title, blurb, rows, track, status, buttons, menu);
  options.container.append(card);

  let shown: HoverTarget | null = null;
  let rowsKey = '';
  let menuOpen = false;
  let menuKey = '';

  const setText = (node: HTMLElement, text: string): void => {
    if (node.textContent !== text) node.textContent = text;
  };
  const hide = (): void => {
    hiding.cancel();
    shown = null;
    menuOpen = false;
    card.hidden = true;
  };
  const hiding = createCardHiding(card, () => shown !== null, hide);
  const render = (view: CardView): void => {
    setText(title, view.title);
    setText(blurb, view.blurb ?? '');
    blurb.hidden = !view.blurb;
    const key = JSON.stringify(view.rows);
    if (key !== rowsKey) {
      rowsKey = key;
      rows.replaceChildren(...view.rows.map((row) => {
        const line = el('div', 'hover-card-row');
        const value = el('span', 'hover-card-value', row.value);
        if (row.colour) value.style.color = row.colour;
        line.append(el('span', '', row.label), value);
        return line;
      }));
    }
    track.hidden = !view.bar;
    if (view.bar) {
      fill.style.width = `${(view.bar.fraction * 100).toFixed(1)}%`;
      fill.style.background = view.bar.colour;
    }
    status.hidden = !view.status;
    if (view.status) {
      setText(status, view.status.text);
      status.style.color = view.status.colour;
    }
    secondary.hidden = !view.secondary;
    if (view.secondary) setText(secondary, view.secondary.text);
    action.hidden = !view.action;
    if (view.action) {
      setText(action, view.menu && menuOpen ? view.menu.openText : view.action.text);
      action.disabled = view.action.disabled === true;
    }
    if (view.menu) action.setAttribute('aria-expanded', String(menuOpen));
    else action.removeAttribute('aria-expanded');
    menu.hidden = !(view.menu && menuOpen);
    const items = view.menu && menuOpen ? view.menu.items : [];
    const itemsKey = JSON.stringify(items);
    if (itemsKey !== menuKey) {
      menuKey = itemsKey;
      menu.replaceChildren(...items.map((item, index) => {
        const line = el('button', 'hover-card-menu-item', item.text);
        line.type = 'button';
        line.setAttribute('role', 'menuitem');
        if (item.bold) line.style.fontWeight = 'bold';
        if (item.colour) line.style.color = item.colour;
        line.addEventListener('click', () => {
          if (!shown) return;
          const shownKey = shown.key;
          menuOpen = false;
          shown.pick?.(index);
          const again = options.resolve(shownKey);
          if (again && shown?.key === shownKey) shown = again;
          if (shown) render(shown.view);
        });
        return line;
      }));
    }
  };
  const place = (anchor: { x: number; y: number }): boolean => {
    const at = options.project(anchor.x, anchor.y);
    if (!at) return false;
    placeCard(card, at);
    return true;
  };

  secondary.addEventListener('click', () => {
    const act = shown?.actSecondary;
    hide();
    act?.();
  });
  action.addEventListener('click', () => {
    if (!shown) return;
    if (shown.view.menu) {
      menuOpen = !menuOpen;
      render(shown.view);
      return;
    }
    const key = shown.key;
    shown.act();
    const again = options.resolve(key);
    if (again && shown?.key === key) {
      shown = again;
      render(again.view);
    }
  });

  return {
    show(target) {
      hiding.cancel();
      const moved = shown === null || shown.key !== target.key;
      if (moved) menuOpen = false;
      shown = target;
      render(target.view);
      card.hidden = false;
      if (moved && !place(target.anchor)) hide();
    },
    scheduleHide: hiding.schedule,
    cancelHide: hiding.cancel,
    hide,
    isShown: () => shown !== null,
    get shownKey() { return shown?.key ?? null; },
    update() {
      if (!shown) return;
      const again = options.resolve(shown.key);
      if (!again) return hide();
      shown = again;
      render(again.view);
    },
    dispose() {
      hide();
      card.remove();
    },
  };
}

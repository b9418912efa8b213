// The Craft menu ("C"): material orders for timber and stone blocks. Each item has a count field (whole
// numbers from 1; keys other than digits are ignored), "Max" and "Make"; Make or Enter in the field
// queues the order (one addMaterialOrder) and closes the menu. Under the field the cost line says what
// the count needs against what the colony has, less what open orders already reserve, green when it can
// be afforded and red when not. Below the items the open orders are listed, each with a cancel (one
// cancelMaterialOrder). The page decides no rule: the engine makes, feeds and ends the orders.

import type { CommandResult } from '../../engine/engine';
import type { MaterialOrder } from '../../engine/crafting';
import { CRAFT_MENU, type CraftItem } from './tool-catalog';
import { craftCostLine, craftFigures, parseCraftCount, type OpenOrderInput } from './craft-counts';

export interface CraftMenuOptions {
  container: HTMLElement;
  /** The interface's logged path for player commands. */
  run(cmd: string, args: Record<string, unknown>): CommandResult;
  /** The open material orders (a cached list while nothing changed). */
  orders(): readonly MaterialOrder[];
  /** The colony's amount of a good, stored and carried. */
  held(good: string): number;
  /** The menu opened: the interface closes the Build menu. */
  onMenuOpen?(): void;
  /** The menu opened or closed (the launcher shows it). */
  onOpenChange?(open: boolean): void;
}

export interface CraftMenu {
  readonly isOpen: boolean;
  open(): void;
  toggle(): void;
  close(): void;
  /** Once per frame while open: the cost lines and the order list follow the colony. */
  update(): void;
  dispose(): void;
}

const ITEMS: readonly CraftItem[] = CRAFT_MENU.items;
const BY_RECIPE = new Map(ITEMS.map((item) => [item.recipe, item]));

/** The orders as the counts read them. */
function orderInputs(orders: readonly MaterialOrder[]): OpenOrderInput[] {
  const inputs: OpenOrderInput[] = [];
  for (const order of orders) {
    const item = BY_RECIPE.get(order.recipeKey);
    if (item) inputs.push({ input: item.input, inputPerUnit: item.inputPerUnit, remainingOutput: order.remainingOutput });
  }
  return inputs;
}

/** "🪚 Timber ×3", then " (of 5)" once some were made. */
export function orderRowText(order: Pick<MaterialOrder, 'recipeKey' | 'requestedOutput' | 'remainingOutput'>): string {
  const label = BY_RECIPE.get(order.recipeKey)?.label ?? order.recipeKey;
  const made = order.remainingOutput < order.requestedOutput ? ` (of ${order.requestedOutput})` : '';
  return `${label} ×${order.remainingOutput}${made}`;
}

/** Sets a text only when it changed. */
function setText(element: HTMLElement, text: string): void {
  if (element.textContent !== text) element.textContent = text;
}

export function createCraftMenu(options: CraftMenuOptions): CraftMenu {
  const doc = options.container.ownerDocument;
  const make = <K extends keyof HTMLElementTagNameMap>(tag: K, className: string, text?: string): HTMLElementTagNameMap[K] => {
    const element = doc.createElement(tag);
    element.className = className;
    if (text !== undefined) element.textContent = text;
    return element;
  };

  const menu = make('div', 'craft-menu');
  menu.hidden = true;
  menu.setAttribute('role', 'dialog');
  menu.setAttribute('aria-label', CRAFT_MENU.title);
  const header = make('div', 'craft-menu-header');
  header.append(make('span', 'craft-menu-title', CRAFT_MENU.title), make('span', 'craft-menu-hint', CRAFT_MENU.hint));
  const category = make('div', 'craft-category', CRAFT_MENU.category);
  const list = make('div', 'craft-items');
  const orderList = make('div', 'craft-orders');
  menu.append(header, category, list, orderList);
  options.container.append(menu);

  interface Row {
    item: CraftItem;
    field: HTMLInputElement;
    max: HTMLButtonElement;
    makeButton: HTMLButtonElement;
    cost: HTMLElement;
    /** The next click on the field selects its text (the first click after focusing). */
    selectOnClick: boolean;
  }

  let open = false;
  const rows: Row[] = ITEMS.map((item) => {
    const card = make('div', 'craft-item');
    card.dataset.item = item.id;
    const label = make('div', 'craft-item-label', item.label);
    const cost = make('div', 'craft-item-recipe', item.cost);
    const description = make('div', 'craft-item-text', item.description);
    const controls = make('div', 'craft-item-controls');
    const field = make('input', 'craft-count');
    field.type = 'number';
    field.min = '1';
    field.step = '1';
    field.value = '1';
    field.inputMode = 'numeric';
    field.setAttribute('aria-label', `${item.label} count`);
    const max = make('button', 'craft-max', CRAFT_MENU.max);
    max.type = 'button';
    const makeButton = make('button', 'craft-make', CRAFT_MENU.make);
    makeButton.type = 'button';
    controls.append(field, max, makeButton);
    const line = make('div', 'craft-cost');
    card.append(label, cost, description, controls, line);
    list.append(card);
    const row: Row = { item, field, max, makeButton, cost: line, selectOnClick: false };

    field.addEventListener('focus', () => {
      field.select();
      row.selectOnClick = true;
    });
    field.addEventListener('click', () => {
      if (!row.selectOnClick) return;
      row.selectOnClick = false;
      field.select();
    });
    field.addEventListener('blur', () => {
      row.selectOnClick = false;
      // The field always shows the count an order would take.
      const text = String(parseCraftCount(field.value));
      if (field.value !== text) field.value = text;
      refresh();
    });
    field.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') {
        event.preventDefault();
        submit(row);
        return;
      }
      // Only digits are typed; editing keys, shortcuts and the menu keys (C, Escape) pass.
      if (event.key.length === 1 && !/[0-9]/.test(event.key) && !event.ctrlKey && !event.metaKey && !event.altKey) {
        event.preventDefault();
      }
    });
    field.addEventListener('input', () => refresh());
    max.addEventListener('click', () => {
      const figures = figuresFor(item);
      if (!figures.anyAffordable) return;
      field.value = String(figures.max);
      refresh();
    });
    makeButton.addEventListener('click', () => submit(row));
    return row;
  });

  const figuresFor = (item: CraftItem) => craftFigures(item.input, item.inputPerUnit, options.held(item.input), orderInputs(options.orders()));

  /** Queues the row's order when it can be afforded, and closes the menu. */
  const submit = (row: Row): void => {
    const count = parseCraftCount(row.field.value);
    if (!craftCostLine(row.item, count, figuresFor(row.item)).affordable) return;
    options.run('addMaterialOrder', { recipe: row.item.recipe, count });
    setOpen(false);
  };

  let shownOrders: readonly MaterialOrder[] | null = null;
  const renderOrders = (orders: readonly MaterialOrder[]): void => {
    shownOrders = orders;
    orderList.replaceChildren();
    for (const order of orders) {
      const row = make('div', 'craft-order');
      row.dataset.orderId = String(order.id);
      const text = make('span', 'craft-order-text', orderRowText(order));
      const cancel = make('button', 'craft-order-cancel', CRAFT_MENU.cancel);
      cancel.type = 'button';
      cancel.title = CRAFT_MENU.cancelTitle;
      cancel.setAttribute('aria-label', `${CRAFT_MENU.cancelTitle}: ${orderRowText(order)}`);
      cancel.addEventListener('click', () => {
        options.run('cancelMaterialOrder', { id: order.id });
        refresh();
      });
      row.append(text, cancel);
      orderList.append(row);
    }
  };

  const refresh = (): void => {
    if (!open) return;
    const orders = options.orders();
    if (orders !== shownOrders) renderOrders(orders);
    for (const row of rows) {
      const figures = figuresFor(row.item);
      const line = craftCostLine(row.item, parseCraftCount(row.field.value), figures);
      setText(row.cost, line.text);
      const colour = line.affordable ? CRAFT_MENU.affordable : CRAFT_MENU.unaffordable;
      if (row.cost.dataset.colour !== colour) {
        row.cost.dataset.colour = colour;
        row.cost.style.color = colour;
      }
      if (row.makeButton.disabled !== !line.affordable) row.makeButton.disabled = !line.affordable;
      if (row.max.disabled !== !figures.anyAffordable) row.max.disabled = !figures.anyAffordable;
    }
  };

  const setOpen = (next: boolean): void => {
    if (next === open) return;
    open = next;
    menu.hidden = !next;
    if (next) {
      options.onMenuOpen?.();
      for (const row of rows) row.field.value = '1';
      shownOrders = null;
      refresh();
    } else if (menu.contains(doc.activeElement)) {
      // The keys go back to the game, not to a hidden field.
      (doc.activeElement as HTMLElement).blur();
    }
    options.onOpenChange?.(next);
  };

  return {
    get isOpen() { return open; },
    open: () => setOpen(true),
    toggle: () => setOpen(!open),
    close: () => setOpen(false),
    update: refresh,
    dispose() {
      setOpen(false);
      menu.remove();
    },
  };
}

// The crafting window of a bench or forge: the recipes made there with their stats and cost, a count and
// "+ Add" each; the station's order queue in the order of its tasks, each order raised, lowered or
// cancelled; and the repairs waiting there, each with what it takes and whether the stores hold it. It re-reads the station every frame while open (the record is
// cached until its version moves) and closes when the station is gone. Every control is one engine
// command; station orders ask for no save.

import type { ItemKind } from '../engine/equipment';
import type { ItemRecipeRecord, ItemRecord, StationRecord } from '../engine/equipment';
import { COST_COLOURS, itemName, orderLine, recipeCost, recipeStats, repairCost, stationTitle } from './equipment-words';
import { button, createWindowFrame, el } from './window-dialog';

export interface CraftingWindowOptions {
  container: HTMLElement;
  getStation(id: number): StationRecord | null;
  /** Every weapon recipe, then every tool recipe. */
  recipes: readonly ItemRecipeRecord[];
  /** The colony's stored-plus-carried amount of a good. */
  getHave(good: string): number;
  /** The item under repair, for its name. */
  getItem(kind: ItemKind, id: number): ItemRecord | null;
  onAddOrder(stationId: number, kind: ItemKind, type: string, count: number): void;
  onCancelOrder(kind: ItemKind, orderId: number): void;
  onReorderOrder(stationId: number, kind: ItemKind, orderId: number, step: -1 | 1): void;
}

export interface CraftingWindow {
  open(id: number): void;
  close(): void;
  readonly openId: number | null;
  update(): void;
  dispose(): void;
}

/** The count field's value: a whole number of at least 1 (anything else counts as 1). */
export const orderCount = (text: string): number => {
  const n = Math.floor(Number(text));
  return Number.isFinite(n) && n >= 1 ? Math.min(n, 999) : 1;
};

export function createCraftingWindow(options: CraftingWindowOptions): CraftingWindow {
  let openId: number | null = null;
  let shownType: string | null = null;
  let queueKey = '';
  const frame = createWindowFrame(options.container, 'bwin--crafting', () => {
    openId = null;
  });
  const recipeBox = el('div', 'bwin-recipes');
  const queueList = el('div', 'bwin-list');
  const repairHeading = el('h3', 'bwin-heading', 'Repairs');
  const repairList = el('div', 'bwin-list');
  frame.body.append(el('h3', 'bwin-heading', 'Recipes'), recipeBox, el('h3', 'bwin-heading', 'Order queue'), queueList,
    repairHeading, repairList);
  const costLines: Array<{ recipe: ItemRecipeRecord; line: HTMLElement }> = [];
  const repairLines: Array<{ inputs: ReadonlyArray<{ good: string; qty: number }>; line: HTMLElement }> = [];

  const buildRecipes = (station: StationRecord): void => {
    recipeBox.replaceChildren();
    costLines.length = 0;
    for (const recipe of options.recipes.filter((r) => r.station === station.type)) {
      const card = el('div', 'bwin-recipe');
      card.dataset.type = recipe.type;
      const name = el('div', 'bwin-recipe-name', itemName(recipe.type));
      const stats = el('div', 'bwin-muted', recipeStats(recipe));
      const controls = el('div', 'bwin-row');
      const count = el('input', 'bwin-count');
      count.type = 'number';
      count.min = '1';
      count.value = '1';
      count.setAttribute('aria-label', `How many ${itemName(recipe.type)}`);
      const add = button('bwin-button', '+ Add');
      const queue = (): void => {
        if (openId === null) return;
        options.onAddOrder(openId, recipe.kind, recipe.type, orderCount(count.value));
        count.value = '1';
        update();
      };
      add.addEventListener('click', queue);
      count.addEventListener('keydown', (event) => {
        if (event.key === 'Enter') {
          event.preventDefault();
          queue();
        }
      });
      controls.append(count, add);
      const cost = el('div', 'bwin-cost');
      costLines.push({ recipe, line: cost });
      card.append(name, stats, controls, cost);
      recipeBox.append(card);
    }
  };

  const buildQueue = (station: StationRecord): void => {
    queueList.replaceChildren();
    if (station.orders.length === 0) queueList.append(el('div', 'bwin-muted', 'No orders — queue one above.'));
    station.orders.forEach((order, i) => {
      const row = el('div', 'bwin-row bwin-order');
      row.dataset.orderId = String(order.id);
      const up = button('bwin-small', '↑', 'Raise priority');
      const down = button('bwin-small', '↓', 'Lower priority');
      const cancel = button('bwin-small', '✕', 'Cancel this order');
      up.disabled = i === 0;
      down.disabled = i === station.orders.length - 1;
      up.addEventListener('click', () => {
        options.onReorderOrder(station.id, order.kind, order.id, -1);
        update();
      });
      down.addEventListener('click', () => {
        options.onReorderOrder(station.id, order.kind, order.id, 1);
        update();
      });
      cancel.addEventListener('click', () => {
        options.onCancelOrder(order.kind, order.id);
        update();
      });
      row.append(el('span', 'bwin-grow', orderLine(order)), up, down, cancel);
      queueList.append(row);
    });
    repairList.replaceChildren();
    repairLines.length = 0;
    repairHeading.hidden = station.repairs.length === 0;
    for (const repair of station.repairs) {
      const item = options.getItem(repair.kind, repair.itemId);
      const text = item ? `🛠️ Repair ${itemName(item.type, item.quality)}` : `🛠️ ${repair.label}`;
      const row = el('div', 'bwin-repair');
      row.dataset.repairId = String(repair.id);
      const cost = el('div', 'bwin-cost');
      repairLines.push({ inputs: repair.inputs ?? [], line: cost });
      row.append(el('div', 'bwin-row', text), cost);
      repairList.append(row);
    }
    showCosts();
  };

  /** The recipes' and repairs' cost lines follow the stores every frame. */
  const showCosts = (): void => {
    for (const { recipe, line } of costLines) {
      const cost = recipeCost(recipe, options.getHave);
      if (line.textContent !== cost.text) line.textContent = cost.text;
      line.style.color = cost.short ? COST_COLOURS.short : COST_COLOURS.covered;
    }
    for (const { inputs, line } of repairLines) {
      const cost = repairCost(inputs, options.getHave);
      line.hidden = cost === null;
      if (!cost) continue;
      if (line.textContent !== cost.text) line.textContent = cost.text;
      line.style.color = cost.short ? COST_COLOURS.short : COST_COLOURS.covered;
    }
  };

  function update(): void {
    if (openId === null) return;
    const station = options.getStation(openId);
    if (station === null) {
      close();
      return;
    }
    frame.setTitle(stationTitle(station.type));
    if (shownType !== station.type) {
      shownType = station.type;
      buildRecipes(station);
    }
    showCosts();
    const key = JSON.stringify([station.orders, station.repairs]);
    if (key !== queueKey) {
      queueKey = key;
      // A rebuilt row loses the focus; it goes back to the same button of the same order when it can.
      const active = document.activeElement as HTMLElement | null;
      const focusedOrder = active?.closest<HTMLElement>('.bwin-order')?.dataset.orderId;
      const focusedTitle = active?.getAttribute('title');
      buildQueue(station);
      if (focusedOrder && focusedTitle) {
        const again = queueList.querySelector<HTMLButtonElement>(`.bwin-order[data-order-id="${focusedOrder}"] button[title="${focusedTitle}"]`);
        if (again && !again.disabled) again.focus();
        else frame.dialog.focus();
      }
    }
  }

  function close(): void {
    frame.hide();
    openId = null;
  }

  return {
    open(id) {
      openId = id;
      shownType = null;
      queueKey = '';
      update();
      if (openId !== null) frame.show();
    },
    close,
    get openId() { return openId; },
    update,
    dispose() {
      close();
      frame.dispose();
    },
  };
}

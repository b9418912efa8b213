// The tools at the bottom of the screen: the mark toolbar, the Build and Craft launchers, and the Build
// menu with its categories, items and details column. Entries whose engine command does not exist yet are
// shown in place but marked aria-disabled and do nothing (they stay focusable, so their details still
// show on focus). Real buttons throughout; the active tool carries aria-pressed.

import {
  BUILD_CATEGORIES,
  BUILD_EXTRA,
  BUILD_ITEMS,
  BUILD_MENU_TEXTS,
  LAUNCHERS,
  MARK_TOOLS,
  costText,
  type BuildItem,
} from './tool-catalog';
import type { MarkToolKind } from '../key-router';

export interface ToolbarOptions {
  container: HTMLElement;
  /** An enabled Build item was chosen: the menu has closed, its placement mode begins. */
  onChooseItem(id: string): void;
  /** The Build menu opened (placement ends first). */
  onMenuOpen?(): void;
  /** A mark tool's button was clicked (selecting the active tool again clears it). */
  onSelectTool?(kind: MarkToolKind): void;
  /** The Craft launcher was clicked. */
  onToggleCraft?(): void;
}

export interface Toolbar {
  readonly buildOpen: boolean;
  toggleBuild(): void;
  closeMenus(): void;
  /** Shows whether the Craft menu is open on its launcher. */
  setCraftOpen(open: boolean): void;
  /** Shows which placement mode (Build item id) or mark tool is active. */
  setActive(placement: string | null, markTool: MarkToolKind | null): void;
  /** A short red message above the toolbar that fades after `ms`. */
  flashMessage(text: string, ms: number): void;
  dispose(): void;
}

function button(doc: Document, className: string, text: string): HTMLButtonElement {
  const element = doc.createElement('button');
  element.type = 'button';
  element.className = className;
  element.textContent = text;
  return element;
}

/** Marks a control as shown but not usable yet; it stays focusable. */
function markUnavailable(element: HTMLElement): void {
  element.setAttribute('aria-disabled', 'true');
  element.classList.add('tool--unavailable');
}

export function createToolbar(options: ToolbarOptions): Toolbar {
  const { container } = options;
  const doc = container.ownerDocument;

  const bar = doc.createElement('div');
  bar.className = 'toolbar';
  bar.setAttribute('role', 'toolbar');
  bar.setAttribute('aria-label', 'Tools');
  const markButtons = new Map<MarkToolKind, HTMLButtonElement>();
  for (const tool of MARK_TOOLS) {
    const element = button(doc, 'tool-button', tool.label);
    const cap = doc.createElement('span');
    cap.className = 'key-cap';
    cap.textContent = tool.key;
    element.append(cap);
    element.setAttribute('aria-pressed', 'false');
    element.dataset.tool = tool.kind;
    if (tool.command === null) markUnavailable(element);
    else element.addEventListener('click', () => options.onSelectTool?.(tool.kind));
    markButtons.set(tool.kind, element);
    bar.append(element);
  }
  const separator = doc.createElement('span');
  separator.className = 'toolbar-separator';
  const buildButton = button(doc, 'tool-button tool-launcher', LAUNCHERS.build.label);
  const buildCap = doc.createElement('span');
  buildCap.className = 'key-cap';
  buildCap.textContent = LAUNCHERS.build.key;
  buildButton.append(buildCap);
  buildButton.title = LAUNCHERS.build.tooltip;
  buildButton.setAttribute('aria-expanded', 'false');
  buildButton.setAttribute('aria-pressed', 'false');
  const craftButton = button(doc, 'tool-button tool-launcher', LAUNCHERS.craft.label);
  const craftCap = doc.createElement('span');
  craftCap.className = 'key-cap';
  craftCap.textContent = LAUNCHERS.craft.key;
  craftButton.append(craftCap);
  craftButton.title = LAUNCHERS.craft.tooltip;
  craftButton.setAttribute('aria-expanded', 'false');
  craftButton.dataset.launcher = 'craft';
  buildButton.dataset.launcher = 'build';
  if (LAUNCHERS.craft.command === null) markUnavailable(craftButton);
  else craftButton.addEventListener('click', () => options.onToggleCraft?.());
  bar.append(separator, buildButton, craftButton);

  const message = doc.createElement('div');
  message.className = 'toolbar-message';
  message.setAttribute('role', 'status');

  // The Build menu.
  const menu = doc.createElement('div');
  menu.className = 'build-menu';
  menu.hidden = true;
  menu.setAttribute('role', 'dialog');
  menu.setAttribute('aria-label', BUILD_MENU_TEXTS.title);
  const header = doc.createElement('div');
  header.className = 'build-menu-header';
  const title = doc.createElement('span');
  title.className = 'build-menu-title';
  title.textContent = BUILD_MENU_TEXTS.title;
  const hint = doc.createElement('span');
  hint.className = 'build-menu-hint';
  hint.textContent = BUILD_MENU_TEXTS.hint;
  header.append(title, hint);
  const tabs = doc.createElement('div');
  tabs.className = 'build-menu-tabs';
  tabs.setAttribute('role', 'tablist');
  const body = doc.createElement('div');
  body.className = 'build-menu-body';
  const itemList = doc.createElement('div');
  itemList.className = 'build-menu-items';
  const details = doc.createElement('div');
  details.className = 'build-menu-details';
  const detailsLabel = doc.createElement('div');
  detailsLabel.className = 'build-details-label';
  const detailsCost = doc.createElement('div');
  detailsCost.className = 'build-details-cost';
  const detailsText = doc.createElement('div');
  detailsText.className = 'build-details-text';
  details.append(detailsLabel, detailsCost, detailsText);
  body.append(itemList, details);
  const extraSeparator = doc.createElement('hr');
  extraSeparator.className = 'build-menu-separator';
  const extraRow = doc.createElement('div');
  extraRow.className = 'build-menu-extra';
  menu.append(header, tabs, body, extraSeparator, extraRow);
  container.append(menu, message, bar);

  const showDetails = (entry: BuildItem | null): void => {
    if (!entry) {
      detailsLabel.textContent = BUILD_MENU_TEXTS.noHover;
      detailsCost.textContent = '';
      detailsText.textContent = '';
      return;
    }
    detailsLabel.textContent = entry.label;
    detailsCost.textContent = entry.placement === 'destroy' ? '' : `${BUILD_MENU_TEXTS.costPrefix}${costText(entry)}`;
    detailsText.textContent = entry.description;
  };

  const itemButton = (entry: BuildItem, className: string): HTMLButtonElement => {
    const element = button(doc, className, entry.label);
    element.dataset.item = entry.id;
    if (entry.command === null) markUnavailable(element);
    element.addEventListener('pointerenter', () => showDetails(entry));
    element.addEventListener('focus', () => showDetails(entry));
    element.addEventListener('pointerleave', () => showDetails(null));
    element.addEventListener('blur', () => showDetails(null));
    element.addEventListener('click', () => {
      if (entry.command === null) return;
      setMenuOpen(false);
      options.onChooseItem(entry.id);
    });
    return element;
  };

  let category = 0;
  const tabButtons = BUILD_CATEGORIES.map((cat, i) => {
    const tab = button(doc, 'build-menu-tab', cat.label);
    tab.setAttribute('role', 'tab');
    tab.addEventListener('click', () => selectCategory(i));
    tabs.append(tab);
    return tab;
  });
  const selectCategory = (i: number): void => {
    category = i;
    tabButtons.forEach((tab, j) => tab.setAttribute('aria-selected', String(j === i)));
    const cat = BUILD_CATEGORIES[i]!;
    itemList.replaceChildren(...cat.items.map((id) => itemButton(BUILD_ITEMS[id]!, 'build-item')));
    showDetails(null);
  };
  extraRow.append(itemButton(BUILD_ITEMS[BUILD_EXTRA]!, 'build-item build-item--extra'));

  let open = false;
  const setMenuOpen = (next: boolean): void => {
    if (next === open) return;
    open = next;
    menu.hidden = !next;
    buildButton.setAttribute('aria-expanded', String(next));
    // Opening shows the category chosen last time (the first one the first time).
    if (next) {
      options.onMenuOpen?.();
      selectCategory(category);
    }
  };
  buildButton.addEventListener('click', () => setMenuOpen(!open));

  let messageTimer: ReturnType<typeof setTimeout> | null = null;

  return {
    get buildOpen() { return open; },
    toggleBuild: () => setMenuOpen(!open),
    closeMenus: () => setMenuOpen(false),
    setCraftOpen(next) {
      craftButton.setAttribute('aria-expanded', String(next));
    },
    setActive(placement, markTool) {
      const pressed = String(placement !== null);
      if (buildButton.getAttribute('aria-pressed') !== pressed) buildButton.setAttribute('aria-pressed', pressed);
      buildButton.dataset.placement = placement ?? '';
      for (const [kind, element] of markButtons) element.setAttribute('aria-pressed', String(kind === markTool));
    },
    flashMessage(text, ms) {
      message.textContent = text;
      message.classList.add('toolbar-message--shown');
      if (messageTimer !== null) clearTimeout(messageTimer);
      messageTimer = setTimeout(() => {
        message.classList.remove('toolbar-message--shown');
        messageTimer = null;
      }, ms);
    },
    dispose() {
      if (messageTimer !== null) clearTimeout(messageTimer);
      bar.remove();
      menu.remove();
      message.remove();
    },
  };
}

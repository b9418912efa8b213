// The controls help (F1): a dialog with the play and placement bindings drawn on a keyboard, a tooltip
// per key (on hover and on focus), a legend of categories that spotlights their keys, and the mouse.
// Closes by its "×", a click outside the panel, Escape or F1. Opening moves the focus inside; closing
// gives it back.

import { CATEGORIES, KEYBOARD_ROWS, MOUSE_ROWS, PLACE_BINDINGS, PLACE_NOTE, PLAY_BINDINGS, type Binding } from './bindings';

export interface ControlsHelp {
  open(): void;
  toggle(): void;
  isOpen(): boolean;
  dispose(): void;
}

const KEY_UNIT_PX = 44;

/** The tooltip's first line for a key: "R — VIEW". */
export function tooltipHeading(key: string, categoryName: string): string {
  return `${key} — ${categoryName}`.toUpperCase();
}

export function createControlsHelp(container: HTMLElement, keyTarget: Window = window): ControlsHelp {
  const doc = container.ownerDocument;
  const el = <K extends keyof HTMLElementTagNameMap>(tag: K, className: string, text?: string): HTMLElementTagNameMap[K] => {
    const node = doc.createElement(tag);
    node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  };
  const veil = el('div', 'controls-help');
  veil.hidden = true;
  veil.setAttribute('role', 'dialog');
  veil.setAttribute('aria-modal', 'true');
  veil.setAttribute('aria-labelledby', 'controls-help-title');
  const panel = el('div', 'controls-help-panel');
  const header = el('div', 'controls-help-header');
  const title = el('h2', 'controls-help-title', 'CONTROLS');
  title.id = 'controls-help-title';
  const close = el('button', 'controls-help-close', '×');
  close.type = 'button';
  close.setAttribute('aria-label', 'Close');
  header.append(title, close);
  const tabs = el('div', 'controls-help-tabs');
  tabs.setAttribute('role', 'tablist');
  const tabPlay = el('button', 'controls-help-tab', 'PLAYING');
  const tabPlace = el('button', 'controls-help-tab', 'PLACING A BLUEPRINT');
  for (const tab of [tabPlay, tabPlace]) {
    tab.type = 'button';
    tab.setAttribute('role', 'tab');
  }
  tabs.append(tabPlay, tabPlace);
  const note = el('div', 'controls-help-note');
  const keyboard = el('div', 'controls-help-keyboard');
  const tooltip = el('div', 'controls-help-tooltip');
  tooltip.hidden = true;
  tooltip.setAttribute('role', 'tooltip');
  const legend = el('div', 'controls-help-legend');
  const legendHint = el('div', 'controls-help-hint', 'Hover a category to spotlight its keys.');
  const mouse = el('div', 'controls-help-mouse');
  for (const [gesture, effect] of MOUSE_ROWS) {
    const row = el('div', 'controls-help-mouse-row');
    row.append(el('span', 'controls-help-gesture', gesture), el('span', 'controls-help-effect', effect));
    mouse.append(row);
  }
  const footer = el('div', 'controls-help-footer', 'F1 OR ESC TO CLOSE');
  panel.append(header, tabs, note, keyboard, tooltip, legend, legendHint, mouse, footer);
  veil.append(panel);
  container.append(veil);

  const categoryOf = (id: string) => CATEGORIES.find((category) => category.id === id)!;
  let bindings: readonly Binding[] = PLAY_BINDINGS;
  let keyNodes: Array<{ node: HTMLElement; binding: Binding | null; label: string }> = [];
  let shiftHovered = false;

  const showTooltip = (node: HTMLElement, heading: string, description: string, colour: string): void => {
    tooltip.replaceChildren();
    const dot = el('span', 'controls-help-dot');
    dot.style.background = colour;
    const head = el('div', 'controls-help-tooltip-heading');
    head.append(dot, doc.createTextNode(heading));
    tooltip.append(head, el('div', 'controls-help-tooltip-body', description));
    tooltip.hidden = false;
    const box = node.getBoundingClientRect();
    const host = panel.getBoundingClientRect();
    const height = tooltip.offsetHeight;
    const above = box.top - host.top - height - 6;
    tooltip.style.left = `${Math.max(0, Math.min(box.left - host.left, host.width - tooltip.offsetWidth))}px`;
    tooltip.style.top = `${above >= 0 ? above : box.bottom - host.top + 6}px`;
  };
  const hideTooltip = (): void => {
    tooltip.hidden = true;
  };
  const drawKeyboard = (): void => {
    keyNodes = [];
    keyboard.replaceChildren(
      ...KEYBOARD_ROWS.map((row) => {
        const line = el('div', 'controls-help-row');
        for (const [label, width] of row) {
          if (label === '') {
            const gap = el('span', 'controls-help-gap');
            gap.style.width = `${width * KEY_UNIT_PX}px`;
            line.append(gap);
            continue;
          }
          const binding = bindings.find((b) => b.key === label) ?? null;
          const key = el('span', 'controls-help-key');
          key.style.width = `${width * KEY_UNIT_PX - 4}px`;
          key.append(el('span', 'controls-help-key-label', label));
          if (binding) {
            const category = categoryOf(binding.category);
            key.classList.add('controls-help-key--bound');
            if (binding.category === 'dev') key.classList.add('controls-help-key--dev');
            key.style.borderColor = category.colour;
            key.style.background = `${category.colour}33`;
            if (binding.action) key.append(el('span', 'controls-help-key-action', binding.action));
            key.tabIndex = 0;
            const show = (): void => {
              if (label === 'R' && shiftHovered) {
                const camera = categoryOf('camera');
                showTooltip(key, tooltipHeading('Shift+R', camera.name), 'Reset view', camera.colour);
                return;
              }
              showTooltip(key, tooltipHeading(label, category.name), binding.description, category.colour);
            };
            key.addEventListener('mouseenter', () => {
              if (label === 'Shift') shiftHovered = true;
              show();
              if (label === 'Shift') markResetView(true);
            });
            key.addEventListener('mouseleave', () => {
              if (label === 'Shift') {
                shiftHovered = false;
                markResetView(false);
              }
              hideTooltip();
            });
            key.addEventListener('focus', show);
            key.addEventListener('blur', hideTooltip);
          }
          if (label === 'F1') key.classList.add('controls-help-key--open');
          keyNodes.push({ node: key, binding, label });
          line.append(key);
        }
        return line;
      }),
    );
  };
  /** While a Shift key is hovered, R reads "Reset view" in the camera colour. */
  const markResetView = (on: boolean): void => {
    const camera = categoryOf('camera');
    for (const entry of keyNodes) {
      if (entry.label !== 'R') continue;
      const action = entry.node.querySelector('.controls-help-key-action');
      if (action) action.textContent = on ? 'Reset view' : entry.binding?.action ?? '';
      (action as HTMLElement | null)?.style.setProperty('color', on ? camera.colour : '');
    }
  };
  const spotlight = (category: string | null): void => {
    for (const { node, binding } of keyNodes) {
      node.classList.toggle('controls-help-key--dim', category !== null && binding?.category !== category);
    }
  };
  for (const category of CATEGORIES) {
    const chip = el('span', 'controls-help-chip', category.name);
    chip.tabIndex = 0;
    chip.style.borderColor = category.colour;
    if (category.id === 'dev') chip.classList.add('controls-help-chip--dev');
    chip.addEventListener('mouseenter', () => spotlight(category.id));
    chip.addEventListener('mouseleave', () => spotlight(null));
    chip.addEventListener('focus', () => {
      spotlight(category.id);
      showTooltip(chip, category.name.toUpperCase(), 'Hover a category to spotlight its keys.', category.colour);
    });
    chip.addEventListener('blur', () => {
      spotlight(null);
      hideTooltip();
    });
    legend.append(chip);
  }
  const selectTab = (place: boolean): void => {
    bindings = place ? PLACE_BINDINGS : PLAY_BINDINGS;
    tabPlay.setAttribute('aria-selected', String(!place));
    tabPlace.setAttribute('aria-selected', String(place));
    note.textContent = place ? PLACE_NOTE : '';
    hideTooltip();
    drawKeyboard();
  };
  tabPlay.addEventListener('click', () => selectTab(false));
  tabPlace.addEventListener('click', () => selectTab(true));
  selectTab(false);

  let focusBefore: Element | null = null;
  const setOpen = (open: boolean): void => {
    if (open === !veil.hidden) return;
    veil.hidden = !open;
    if (open) {
      focusBefore = doc.activeElement;
      close.focus();
    } else {
      hideTooltip();
      if (focusBefore instanceof HTMLElement && focusBefore.isConnected) focusBefore.focus();
      focusBefore = null;
    }
  };
  close.addEventListener('click', () => setOpen(false));
  veil.addEventListener('click', (event) => {
    if (event.target === veil) setOpen(false);
  });
  const onKey = (event: KeyboardEvent): void => {
    if (event.key === 'F1' && !event.ctrlKey && !event.metaKey && !event.altKey) {
      event.preventDefault();
      setOpen(veil.hidden);
    } else if (event.key === 'Escape' && !veil.hidden) {
      event.preventDefault();
      event.stopImmediatePropagation();
      setOpen(false);
    }
  };
  keyTarget.addEventListener('keydown', onKey);

  return {
    open: () => setOpen(true),
    toggle: () => setOpen(veil.hidden),
    isOpen: () => !veil.hidden,
    dispose() {
      keyTarget.removeEventListener('keydown', onKey);
      veil.remove();
    },
  };
}

// The frame shared by the building windows (storage, crafting, armory): a titled dialog over a dimmed
// backdrop with "✕" and "Close". The focus moves inside when it opens and goes back where it was when it
// closes; Tab cycles its controls; Escape, either close button or a press on the backdrop close it. Also
// the pieces two of them build alike: a labelled fill bar with its text, and the open / close / openId
// round of a window that shows one thing by id and closes itself when that thing is gone.

export interface WindowFrame {
  readonly backdrop: HTMLElement;
  readonly dialog: HTMLElement;
  /** The window's content, between the title bar and the footer. */
  readonly body: HTMLElement;
  setTitle(text: string): void;
  /** Shows the frame; the focus goes to the first control (or the dialog). */
  show(): void;
  /** Hides it and gives the focus back; `onClose` runs first. */
  hide(): void;
  readonly shown: boolean;
  dispose(): void;
}

export const el = <K extends keyof HTMLElementTagNameMap>(tag: K, className?: string, text?: string): HTMLElementTagNameMap[K] => {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
};

export const button = (className: string, text: string, title?: string): HTMLButtonElement => {
  const b = el('button', className, text);
  b.type = 'button';
  if (title) {
    b.title = title;
    b.setAttribute('aria-label', title);
  }
  return b;
};

const FOCUSABLE = 'button:not([disabled]), input:not([disabled]), [tabindex]:not([tabindex="-1"])';

let frames = 0;

export function createWindowFrame(container: HTMLElement, className: string, onClose: () => void): WindowFrame {
  const backdrop = el('div', 'bwin-backdrop');
  backdrop.hidden = true;
  const dialog = el('div', `bwin ${className}`);
  dialog.setAttribute('role', 'dialog');
  dialog.setAttribute('aria-modal', 'true');
  dialog.tabIndex = -1;
  const head = el('div', 'bwin-head');
  const title = el('h2', 'bwin-title');
  title.id = `bwin-title-${++frames}`;
  dialog.setAttribute('aria-labelledby', title.id);
  const closeX = button('bwin-x', '✕', 'Close (Esc)');
  head.append(title, closeX);
  const body = el('div', 'bwin-body');
  const foot = el('div', 'bwin-foot');
  const closeButton = button('bwin-button', 'Close');
  foot.append(closeButton);
  dialog.append(head, body, foot);
  backdrop.append(dialog);
  container.append(backdrop);

  let returnFocus: HTMLElement | null = null;
  const frame: WindowFrame = {
    backdrop,
    dialog,
    body,
    setTitle(text) {
      if (title.textContent !== text) title.textContent = text;
    },
    show() {
      if (!backdrop.hidden) return;
      returnFocus = document.activeElement instanceof HTMLElement ? document.activeElement : null;
      backdrop.hidden = false;
      const first = dialog.querySelector<HTMLElement>(FOCUSABLE);
      (first ?? dialog).focus();
    },
    hide() {
      if (backdrop.hidden) return;
      onClose();
      backdrop.hidden = true;
      const back = returnFocus;
      returnFocus = null;
      if (back && back.isConnected) back.focus();
    },
    get shown() { return !backdrop.hidden; },
    dispose() {
      backdrop.remove();
    },
  };
  closeX.addEventListener('click', () => frame.hide());
  closeButton.addEventListener('click', () => frame.hide());
  backdrop.addEventListener('pointerdown', (event) => {
    if (event.target === backdrop) frame.hide();
  });
  dialog.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      frame.hide();
    } else if (event.key === 'Tab') {
      const items = [...dialog.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((n) => n.offsetParent !== null);
      if (items.length === 0) return;
      const at = items.indexOf(document.activeElement as HTMLElement);
      const nextAt = event.shiftKey ? (at <= 0 ? items.length - 1 : at - 1) : (at + 1) % items.length;
      event.preventDefault();
      event.stopPropagation();
      items[nextAt]!.focus();
    }
  });
  return frame;
}

/** A "label, track, fill, text" row: the storage and the slots bars. */
export interface BarRow {
  readonly row: HTMLElement;
  /** The text beside the bar, the fill (clamped to 0 … 1) and its colour. */
  show(text: string, fraction: number, colour: string): void;
}

export function createBarRow(label: string, textClass: string): BarRow {
  const row = el('div', 'bwin-row');
  const text = el('span', textClass);
  const track = el('div', 'bwin-track');
  const fill = el('div', 'bwin-fill');
  track.append(fill);
  row.append(el('span', '', label), track, text);
  return {
    row,
    show(value, fraction, colour) {
      if (text.textContent !== value) text.textContent = value;
      const f = Number.isFinite(fraction) ? Math.min(1, Math.max(0, fraction)) : 0;
      fill.style.width = `${(f * 100).toFixed(1)}%`;
      fill.style.background = colour;
    },
  };
}

export interface BuildingWindow {
  open(id: number): void;
  close(): void;
  readonly openId: number | null;
  /** Redraws the thing shown; closes the window when it is gone. */
  update(): void;
  dispose(): void;
}

export interface WindowContent {
  /** Draws the thing of this id; false when it is gone (the window then closes). */
  render(id: number): boolean;
  /** Forgets what was drawn, so a fresh open draws everything anew. */
  reset(): void;
}

/** What the content is built with: its frame, the id shown (null while closed) and a redraw for its controls. */
export interface WindowContext {
  readonly frame: WindowFrame;
  openId(): number | null;
  refresh(): void;
}

/** A window showing one thing by id in its frame: open draws it first and shows the frame only if it is there. */
export function createBuildingWindow(container: HTMLElement, className: string, content: (context: WindowContext) => WindowContent): BuildingWindow {
  let openId: number | null = null;
  const frame = createWindowFrame(container, className, () => {
    openId = null;
  });
  const drawn = content({ frame, openId: () => openId, refresh: () => update() });
  const close = (): void => {
    frame.hide();
    openId = null;
  };
  function update(): void {
    if (openId !== null && !drawn.render(openId)) close();
  }
  return {
    open(id) {
      openId = id;
      drawn.reset();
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

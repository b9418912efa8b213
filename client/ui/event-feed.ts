// The event feed: short messages shown as chips at the left edge, and the activity log behind the
// "🗒 Show log" button. Chips age in game time (none pass while paused): after 60 s a chip fades over
// 700 ms and goes 740 ms after the fade began. The log keeps the 150 newest events; chips are not
// capped. A chip or log row with a tile is a button that focuses the camera there.
//
// The bookkeeping (ids, the log, which chips fade or go) is a plain state with no page in it, so it is
// tested without a browser; the view only mirrors it. Texts go in through textContent: names are
// player data.

import type { FeedMessage, FeedTone } from './event-texts';

export const LOG_LIMIT = 150;
/** Game seconds a chip stays before it fades. */
export const CHIP_LIFETIME = 60;
export const CHIP_FADE_MS = 700;
/** The chip leaves this long after its fade began: 40 ms after the fade has finished. */
export const CHIP_REMOVE_MS = 740;

export const TONE_COLOURS: Readonly<Record<FeedTone, string>> = {
  danger: '#ff6b4a',
  warn: '#e6b800',
  good: '#8fce6b',
  info: '#8ab4d8',
};

export interface FeedEvent {
  id: number;
  icon: string;
  text: string;
  tone: FeedTone;
  tile: { x: number; y: number } | null;
  day: number;
  /** The clock's elapsed game seconds when it was pushed. */
  born: number;
}

export interface FeedChip {
  readonly event: FeedEvent;
  /** Wall milliseconds when its fade began, or null while it is shown in full. */
  fadeStart: number | null;
}

export interface FeedState {
  /** The kept events, oldest first. */
  readonly log: readonly FeedEvent[];
  /** The chips still on screen, oldest first. */
  readonly chips: readonly FeedChip[];
  push(message: Partial<FeedMessage>, elapsed: number, day: number): FeedEvent;
  /** Starts the fade of every chip older than its lifetime; drops chips whose fade has run out. */
  age(elapsed: number, nowMs: number): { faded: FeedChip[]; removed: FeedChip[] };
}

export function createFeedState(): FeedState {
  let nextId = 1;
  const log: FeedEvent[] = [];
  let chips: FeedChip[] = [];
  return {
    get log() { return log; },
    get chips() { return chips; },
    push(message, elapsed, day) {
      const event: FeedEvent = {
        id: nextId++,
        icon: message.icon || '•',
        text: message.text ?? '',
        tone: message.tone ?? 'info',
        tile: message.tile ?? null,
        day,
        born: elapsed,
      };
      log.push(event);
      if (log.length > LOG_LIMIT) log.splice(0, log.length - LOG_LIMIT);
      chips.push({ event, fadeStart: null });
      return event;
    },
    age(elapsed, nowMs) {
      const faded: FeedChip[] = [];
      const removed: FeedChip[] = [];
      for (const chip of chips) {
        if (chip.fadeStart === null && elapsed - chip.event.born > CHIP_LIFETIME) {
          chip.fadeStart = nowMs;
          faded.push(chip);
        }
      }
      if (chips.some((chip) => chip.fadeStart !== null && nowMs - chip.fadeStart >= CHIP_REMOVE_MS)) {
        chips = chips.filter((chip) => {
          const gone = chip.fadeStart !== null && nowMs - chip.fadeStart >= CHIP_REMOVE_MS;
          if (gone) removed.push(chip);
          return !gone;
        });
      }
      return { faded, removed };
    },
  };
}

export interface EventFeedOptions {
  container: HTMLElement;
  /** The clock's elapsed game seconds. */
  getElapsed(): number;
  getDay(): number;
  onFocusTile(tile: { x: number; y: number }): void;
  /** Wall milliseconds; performance.now by default. */
  now?(): number;
}

export interface EventFeed {
  push(message: Partial<FeedMessage>): FeedEvent;
  /** Once per frame: fades and removes chips. */
  update(): void;
  readonly state: FeedState;
  dispose(): void;
}

export function createEventFeed(options: EventFeedOptions): EventFeed {
  const { container, getElapsed, getDay, onFocusTile } = options;
  const now = options.now ?? (() => performance.now());
  const doc = container.ownerDocument;
  const state = createFeedState();

  const column = doc.createElement('div');
  column.className = 'feed-column';
  const chipList = doc.createElement('div');
  chipList.className = 'feed-chips';
  chipList.setAttribute('role', 'log');
  chipList.setAttribute('aria-live', 'polite');
  const logButton = doc.createElement('button');
  logButton.type = 'button';
  logButton.className = 'feed-log-button';
  logButton.textContent = '🗒 Show log';
  logButton.title = 'Open the full activity log';
  logButton.hidden = true;
  column.append(chipList, logButton);

  const panel = doc.createElement('div');
  panel.className = 'feed-log';
  panel.hidden = true;
  panel.setAttribute('role', 'dialog');
  panel.setAttribute('aria-label', 'Activity Log');
  const header = doc.createElement('div');
  header.className = 'feed-log-header';
  const title = doc.createElement('span');
  title.textContent = 'Activity Log';
  const close = doc.createElement('button');
  close.type = 'button';
  close.className = 'feed-log-close';
  close.textContent = '✕';
  close.title = 'Close';
  header.append(title, close);
  const rows = doc.createElement('div');
  rows.className = 'feed-log-rows';
  panel.append(header, rows);
  container.append(column, panel);

  const elements = new Map<FeedChip, HTMLElement>();

  /** A chip or row: a button when it has a tile (it focuses the camera), else a plain block. */
  const entryElement = (event: FeedEvent, className: string): HTMLElement => {
    const element = doc.createElement(event.tile ? 'button' : 'div');
    if (element instanceof HTMLButtonElement) element.type = 'button';
    element.className = className;
    element.style.borderLeftColor = TONE_COLOURS[event.tone];
    element.dataset.tone = event.tone;
    const icon = doc.createElement('span');
    icon.className = 'feed-icon';
    icon.textContent = event.icon;
    const text = doc.createElement('span');
    text.className = 'feed-text';
    text.textContent = event.text;
    element.append(icon, text);
    const tile = event.tile;
    if (tile) element.addEventListener('click', () => onFocusTile(tile));
    return element;
  };

  const rebuildLog = (): void => {
    const children: HTMLElement[] = [];
    if (state.log.length === 0) {
      const empty = doc.createElement('div');
      empty.className = 'feed-log-empty';
      empty.textContent = 'No events yet.';
      children.push(empty);
    }
    for (let i = state.log.length - 1; i >= 0; i--) {
      const event = state.log[i]!;
      const row = entryElement(event, 'feed-row');
      const day = doc.createElement('span');
      day.className = 'feed-day';
      day.textContent = `Day ${event.day}`;
      row.append(day);
      children.push(row);
    }
    rows.replaceChildren(...children);
  };
  const setLogOpen = (open: boolean): void => {
    panel.hidden = !open;
    if (open) rebuildLog();
  };
  logButton.addEventListener('click', () => setLogOpen(panel.hidden));
  close.addEventListener('click', () => setLogOpen(false));

  return {
    state,
    push(message) {
      const event = state.push(message, getElapsed(), getDay());
      const chip = state.chips[state.chips.length - 1]!;
      const element = entryElement(event, 'feed-chip');
      elements.set(chip, element);
      chipList.append(element);
      logButton.hidden = false;
      if (!panel.hidden) rebuildLog();
      return event;
    },
    update() {
      if (state.chips.length === 0) return;
      const { faded, removed } = state.age(getElapsed(), now());
      for (const chip of faded) elements.get(chip)?.classList.add('feed-chip--fading');
      for (const chip of removed) {
        elements.get(chip)?.remove();
        elements.delete(chip);
      }
    },
    dispose() {
      elements.clear();
      column.remove();
      panel.remove();
    },
  };
}

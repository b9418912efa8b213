// The tips rotator: a "💡 TIP" box with a counter ("01/56"), a "NEXT ⟳" button and the tip. It starts at a
// random tip and moves to the next (wrapping) every 10 s while started and not hovered, or when NEXT is
// clicked (which restarts the 10 s). A change fades the tip out for 220 ms before the new one shows; with
// reduced motion there is neither the automatic advance nor the fade. The start screen uses the warm
// style, the pause overlay a neutral one (the class prefix).

import { GAMEPLAY_TIPS, type GameplayTip } from './gameplay-tips';

export const ROTATE_MS = 10_000;
export const FADE_MS = 220;

export interface RotationTimers {
  setInterval(callback: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface RotationView {
  /** Shows tip `index` of `count`. */
  show(index: number): void;
  /** Starts or ends the fade-out before a change. */
  fading(on: boolean): void;
}

export interface Rotation {
  start(): void;
  stop(): void;
  next(): void;
  setHovered(hovered: boolean): void;
  readonly index: number;
}

/** The counter's text: "01/56". */
export function tipCounter(index: number, count: number): string {
  return `${String(index + 1).padStart(2, '0')}/${count}`;
}

export function createRotation(options: {
  count: number;
  first: number;
  reducedMotion: boolean;
  timers: RotationTimers;
  view: RotationView;
}): Rotation {
  const { count, reducedMotion, timers, view } = options;
  let index = ((options.first % count) + count) % count;
  let interval: unknown = null;
  let fade: unknown = null;
  let hovered = false;
  view.show(index);

  const change = (): void => {
    const target = (index + 1) % count;
    if (reducedMotion) {
      index = target;
      view.show(index);
      return;
    }
    if (fade !== null) timers.clearTimeout(fade);
    view.fading(true);
    index = target;
    fade = timers.setTimeout(() => {
      fade = null;
      view.show(index);
      view.fading(false);
    }, FADE_MS);
  };
  const arm = (): void => {
    if (interval !== null) timers.clearInterval(interval);
    interval = null;
    if (reducedMotion) return;
    interval = timers.setInterval(() => {
      if (!hovered) change();
    }, ROTATE_MS);
  };
  let started = false;
  return {
    start() {
      if (started) return;
      started = true;
      arm();
    },
    stop() {
      started = false;
      if (interval !== null) timers.clearInterval(interval);
      interval = null;
    },
    next() {
      change();
      if (started) arm();
    },
    setHovered(on) {
      hovered = on;
    },
    get index() { return index; },
  };
}

export interface TipsRotator {
  readonly element: HTMLElement;
  start(): void;
  stop(): void;
  dispose(): void;
}

export function createTipsRotator(doc: Document, classPrefix: string, tips: readonly GameplayTip[] = GAMEPLAY_TIPS): TipsRotator {
  const element = doc.createElement('div');
  element.className = `${classPrefix}-tips`;
  const head = doc.createElement('div');
  head.className = `${classPrefix}-tips-head`;
  const label = doc.createElement('span');
  label.className = `${classPrefix}-tips-label`;
  label.textContent = '💡 TIP';
  const counter = doc.createElement('span');
  counter.className = `${classPrefix}-tips-counter`;
  const next = doc.createElement('button');
  next.type = 'button';
  next.className = `${classPrefix}-tips-next`;
  next.textContent = 'NEXT ⟳';
  head.append(label, counter, next);
  const body = doc.createElement('div');
  body.className = `${classPrefix}-tips-body`;
  const title = doc.createElement('strong');
  const text = doc.createElement('span');
  body.append(title, text);
  element.append(head, body);

  const win = doc.defaultView;
  const reducedMotion = win?.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? false;
  const rotation = createRotation({
    count: tips.length,
    first: Math.floor(Math.random() * tips.length),
    reducedMotion,
    timers: {
      setInterval: (callback, ms) => setInterval(callback, ms),
      clearInterval: (handle) => clearInterval(handle as ReturnType<typeof setInterval>),
      setTimeout: (callback, ms) => setTimeout(callback, ms),
      clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    },
    view: {
      show(index) {
        const tip = tips[index]!;
        counter.textContent = tipCounter(index, tips.length);
        title.textContent = tip.title;
        text.textContent = ` ${tip.body}`;
      },
      fading(on) {
        body.classList.toggle(`${classPrefix}-tips-body--fading`, on);
      },
    },
  });
  next.addEventListener('click', () => rotation.next());
  element.addEventListener('mouseenter', () => rotation.setHovered(true));
  element.addEventListener('mouseleave', () => rotation.setHovered(false));
  return {
    element,
    start: () => rotation.start(),
    stop: () => rotation.stop(),
    dispose() {
      rotation.stop();
      element.remove();
    },
  };
}

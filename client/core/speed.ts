// Pause and game speed. Every control is ignored while there is no session or the game is over.

export const GAME_SPEEDS = [1, 2, 4] as const;
export type GameSpeed = (typeof GAME_SPEEDS)[number];

export interface SpeedControl {
  readonly paused: boolean;
  readonly speed: GameSpeed;
  togglePause(): void;
  setSpeed(speed: GameSpeed): void;
  /** 1 → 2 → 4 → 1, for the HUD's speed button. */
  cycleSpeed(): void;
  /** One step up or down within 1, 2, 4, without wrapping; a step past either end does nothing. */
  stepSpeed(direction: 1 | -1): void;
  /** Restart: unpaused at speed 1, whatever the session's state. */
  reset(): void;
  onChange(listener: () => void): () => void;
}

export function createSpeedControl(canControl: () => boolean): SpeedControl {
  let paused = false;
  let speed: GameSpeed = 1;
  const listeners = new Set<() => void>();
  const changed = (): void => listeners.forEach((listener) => listener());
  const indexOf = (s: GameSpeed): number => GAME_SPEEDS.indexOf(s);

  return {
    get paused() { return paused; },
    get speed() { return speed; },
    togglePause() {
      if (!canControl()) return;
      paused = !paused;
      changed();
    },
    setSpeed(next) {
      if (!canControl() || next === speed || !GAME_SPEEDS.includes(next)) return;
      speed = next;
      changed();
    },
    cycleSpeed() {
      if (!canControl()) return;
      speed = GAME_SPEEDS[(indexOf(speed) + 1) % GAME_SPEEDS.length] ?? 1;
      changed();
    },
    stepSpeed(direction) {
      if (!canControl()) return;
      const next = GAME_SPEEDS[indexOf(speed) + direction];
      if (next === undefined || next === speed) return;
      speed = next;
      changed();
    },
    reset() {
      paused = false;
      speed = 1;
      changed();
    },
    onChange(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

function isEditable(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement ||
    target instanceof HTMLSelectElement;
}

/** A window or card that holds the keys while the focus is inside it (Tab cycles it, Escape closes it). */
function inModalDialog(node: Element | null): boolean {
  return node?.closest('[role="dialog"][aria-modal="true"]') != null;
}

/**
 * The pause overlay's keys: Space and P toggle pause, "=" and "-" step the speed. Space is left alone
 * while a button has the focus (it presses that button instead), and no key acts while the player types
 * into a text field, holds Ctrl, Meta or Alt (browser shortcuts such as Ctrl+= zoom), or has the focus in
 * an open window or colonist card: those keep their keys, so Space presses the focused control there and
 * never pauses the game behind it.
 */
export function attachPauseKeys(target: Window, control: SpeedControl): () => void {
  const onKeyDown = (event: KeyboardEvent): void => {
    if (event.ctrlKey || event.metaKey || event.altKey || isEditable(event.target)) return;
    const active = target.document.activeElement;
    if (inModalDialog(active) || (event.target instanceof Element && inModalDialog(event.target))) return;
    switch (event.key) {
      case ' ':
        if (active instanceof HTMLButtonElement) return;
        event.preventDefault();
        control.togglePause();
        break;
      case 'p':
      case 'P':
        control.togglePause();
        break;
      case '=':
        control.stepSpeed(1);
        break;
      case '-':
        control.stepSpeed(-1);
        break;
      default:
        break;
    }
  };
  target.addEventListener('keydown', onKeyDown);
  return () => target.removeEventListener('keydown', onKeyDown);
}

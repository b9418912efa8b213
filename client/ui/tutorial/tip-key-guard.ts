// The tip modal's hold on the keyboard. Installed once by the page before any other key handler, in the
// capture phase, so it hears every key first: while a tip is shown it swallows every key press, except
// Enter and Space on the focused "Got it", which press it.

export interface TipKeyGuard {
  /** A tip is shown with this button; keys are swallowed until release. */
  hold(button: HTMLElement): void;
  release(button: HTMLElement): void;
  dispose(): void;
}

export function installTipKeyGuard(target: Window): TipKeyGuard {
  let held: HTMLElement | null = null;
  const onKey = (event: KeyboardEvent): void => {
    if (!held) return;
    const doc = held.ownerDocument;
    const press = (event.key === 'Enter' || event.key === ' ' || event.key === 'Spacebar') && doc.activeElement === held;
    event.preventDefault();
    event.stopImmediatePropagation();
    if (press && event.type === 'keydown' && !event.repeat) held.click();
  };
  target.addEventListener('keydown', onKey, { capture: true });
  return {
    hold(button) {
      held = button;
    },
    release(button) {
      if (held === button) held = null;
    },
    dispose() {
      target.removeEventListener('keydown', onKey, { capture: true });
      held = null;
    },
  };
}

// The developer's dig mode (console "dig"): while it is on, a left click on the view lowers the column under
// the pointer one step and no tool hears the click; Escape turns it off. A developer edit of the world
// through the engine command setColumnHeight, logged and saved like any other change.

export interface DigMode {
  readonly on: boolean;
  /** Switches the mode; answers whether it is now on. */
  toggle(): boolean;
  dispose(): void;
}

export interface DigModeOptions {
  canvas: EventTarget;
  keyTarget: EventTarget;
  /** The column under a screen point, or null (no game, no terrain, the sky). */
  pick(screenX: number, screenY: number): { x: number; y: number } | null;
  /** Lowers a column one step. */
  lower(x: number, y: number): void;
}

export function createDigMode(options: DigModeOptions): DigMode {
  let on = false;
  const onPointerDown = (raw: Event): void => {
    const event = raw as PointerEvent;
    if (!on || event.button !== 0) return;
    // The click is the dig's alone: no tool, selection or camera drag starts from it.
    event.preventDefault();
    event.stopImmediatePropagation();
    const tile = options.pick(event.clientX, event.clientY);
    if (tile) options.lower(tile.x, tile.y);
  };
  const onKeyDown = (event: Event): void => {
    if (on && (event as KeyboardEvent).key === 'Escape') on = false;
  };
  options.canvas.addEventListener('pointerdown', onPointerDown, { capture: true });
  options.keyTarget.addEventListener('keydown', onKeyDown);
  return {
    get on() {
      return on;
    },
    toggle() {
      on = !on;
      return on;
    },
    dispose() {
      options.canvas.removeEventListener('pointerdown', onPointerDown, { capture: true });
      options.keyTarget.removeEventListener('keydown', onKeyDown);
    },
  };
}

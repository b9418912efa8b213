// The placement tooltip on the page: a title, a cost line, a warning in its own colour (only when some
// tiles are blocked) and a hint, beside the pointer on the side away from the hovered tile's centre. It is
// only text, set with textContent, and ignores the pointer.

import { TOOLTIP_WARNING_COLOUR, tooltipPosition, type TooltipLines } from './placement-tooltip';

export interface PlacementTooltipView {
  /** Shows the lines at the pointer (null hides it); the tile centre decides the side. */
  show(lines: TooltipLines | null, pointer: { x: number; y: number }, tileCentre: { x: number; y: number } | null): void;
  hide(): void;
  dispose(): void;
}

export function createPlacementTooltipView(container: HTMLElement): PlacementTooltipView {
  const doc = container.ownerDocument;
  const box = doc.createElement('div');
  box.className = 'placement-tooltip';
  box.hidden = true;
  const line = (name: string): HTMLDivElement => {
    const element = doc.createElement('div');
    element.className = `placement-tooltip-${name}`;
    box.append(element);
    return element;
  };
  const title = line('title');
  const cost = line('cost');
  const warning = line('warning');
  warning.style.color = TOOLTIP_WARNING_COLOUR;
  const hint = line('hint');
  container.append(box);

  const set = (element: HTMLElement, text: string): void => {
    if (element.textContent !== text) element.textContent = text;
    element.hidden = text === '';
  };
  const hide = (): void => {
    box.hidden = true;
  };

  return {
    show(lines, pointer, tileCentre) {
      if (!lines) return hide();
      set(title, lines.title);
      set(cost, lines.cost);
      set(warning, lines.warning);
      set(hint, lines.hint);
      box.hidden = false;
      const bounds = container.getBoundingClientRect();
      const at = tooltipPosition(
        { x: pointer.x - bounds.left, y: pointer.y - bounds.top },
        tileCentre ? { x: tileCentre.x - bounds.left, y: tileCentre.y - bounds.top } : null,
        { width: box.offsetWidth, height: box.offsetHeight },
      );
      // Kept inside the page, a few pixels from its edges.
      const x = Math.max(4, Math.min(at.x, bounds.width - box.offsetWidth - 4));
      const y = Math.max(4, Math.min(at.y, bounds.height - box.offsetHeight - 4));
      box.style.transform = `translate(${Math.round(x)}px, ${Math.round(y)}px)`;
    },
    hide,
    dispose() {
      box.remove();
    },
  };
}

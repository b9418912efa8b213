// H: the camera goes back over the colony's home, keeping its zoom and angle. Like the other page keys
// it does nothing with Meta, Ctrl or Alt held, and nothing while a text field has focus (typing "h" into
// a colonist's name must not move the camera).

import { pageKeyAllowed } from './screenshot-keys';

/** The home tile: the rounded average of the stockpile tiles, or null without any. */
export function homeTile(tiles: ReadonlyArray<readonly number[]>): { x: number; y: number } | null {
  if (tiles.length === 0) return null;
  let sx = 0;
  let sy = 0;
  for (const [x = 0, y = 0] of tiles) {
    sx += x;
    sy += y;
  }
  return { x: Math.round(sx / tiles.length), y: Math.round(sy / tiles.length) };
}

export function installHomeKey(target: Window, focusHome: () => void): () => void {
  const onKey = (event: KeyboardEvent): void => {
    if (event.key !== 'h' && event.key !== 'H') return;
    if (!pageKeyAllowed(event)) return;
    event.preventDefault();
    focusHome();
  };
  target.addEventListener('keydown', onKey);
  return () => target.removeEventListener('keydown', onKey);
}

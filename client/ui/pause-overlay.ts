// The pause overlay: while paused the view is dimmed with "PAUSED" and how to resume.
// Rewrites nothing unless the state changed. Its tip box in the lower left runs only while it shows.

import { createTipsRotator } from './tips/tips-rotator';

export interface PauseOverlay {
  setPaused(paused: boolean): void;
  dispose(): void;
}

export function createPauseOverlay(container: HTMLElement): PauseOverlay {
  const doc = container.ownerDocument;
  const element = doc.createElement('div');
  element.className = 'pause-overlay';
  element.hidden = true;
  const title = doc.createElement('div');
  title.className = 'pause-title';
  title.textContent = 'PAUSED';
  const hint = doc.createElement('div');
  hint.className = 'pause-hint';
  hint.textContent = 'Press Space to resume';
  const tips = createTipsRotator(doc, 'pause');
  element.append(title, hint, tips.element);
  container.append(element);
  let shown = false;
  return {
    setPaused(paused) {
      if (paused === shown) return;
      shown = paused;
      element.hidden = !paused;
      if (paused) tips.start();
      else tips.stop();
    },
    dispose() {
      tips.dispose();
      element.remove();
    },
  };
}

// The pause overlay: while paused the view is dimmed with "PAUSED" and how to resume.
// Rewrites nothing unless the state changed.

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
  element.append(title, hint);
  container.append(element);
  let shown = false;
  return {
    setPaused(paused) {
      if (paused === shown) return;
      shown = paused;
      element.hidden = !paused;
    },
    dispose() {
      element.remove();
    },
  };
}

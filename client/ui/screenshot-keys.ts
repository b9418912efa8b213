// The page's screenshot and interface keys. F2 draws the scene at once and copies the canvas, in the same
// task, into a fresh canvas of its size, then puts that on the clipboard: inside the desktop program as
// raw top-down RGBA pixels through its image clipboard, in a browser as a PNG. A toast says how it went.
// "\" hides or shows every interface element of the game container (the page class
// "kelmarn-hud-hidden"). Neither acts with Meta, Ctrl or Alt held or while a text field has focus.

import { focusKindOf } from './key-router';

export interface ScreenshotDeps {
  container: HTMLElement;
  canvas: HTMLCanvasElement;
  /** Draws the scene now, so the canvas holds a fresh frame. */
  render(): void;
  /** The desktop program's image clipboard, when running inside it. */
  writeShellImage?: (rgba: Uint8ClampedArray, width: number, height: number) => Promise<void>;
  keyTarget?: Window;
  log?: (message: string, error: unknown) => void;
  /** Told the copied image's size once it is on the clipboard. */
  onCopied?: (width: number, height: number) => void;
}

export interface ScreenshotKeys {
  capture(): Promise<boolean>;
  toggleHud(): void;
  dispose(): void;
}

export const TOAST_MS = 1800;
export const HUD_HIDDEN_CLASS = 'kelmarn-hud-hidden';

/** A key the page-level keys may act on: no modifier, and no text field typing. */
export function pageKeyAllowed(event: Pick<KeyboardEvent, 'ctrlKey' | 'metaKey' | 'altKey' | 'target'>): boolean {
  if (event.ctrlKey || event.metaKey || event.altKey) return false;
  return focusKindOf(event.target) === 'none';
}

export function createScreenshotKeys(deps: ScreenshotDeps): ScreenshotKeys {
  const { container, canvas } = deps;
  const doc = container.ownerDocument;
  const keyTarget = deps.keyTarget ?? window;
  const log = deps.log ?? ((message: string, error: unknown) => console.warn(message, error));
  const toast = doc.createElement('div');
  toast.className = 'kelmarn-toast';
  toast.setAttribute('role', 'status');
  toast.hidden = true;
  container.append(toast);
  let toastTimer: ReturnType<typeof setTimeout> | null = null;
  const showToast = (text: string): void => {
    toast.textContent = text;
    toast.hidden = false;
    if (toastTimer !== null) clearTimeout(toastTimer);
    toastTimer = setTimeout(() => {
      toast.hidden = true;
      toastTimer = null;
    }, TOAST_MS);
  };

  const capture = async (): Promise<boolean> => {
    try {
      // Drawn and copied in one task: the drawing buffer is only certain to hold the frame until then.
      deps.render();
      const copy = doc.createElement('canvas');
      copy.width = canvas.width;
      copy.height = canvas.height;
      const context = copy.getContext('2d');
      if (!context) throw new Error('no 2-D canvas for the screenshot');
      context.drawImage(canvas, 0, 0);
      if (deps.writeShellImage) {
        const pixels = context.getImageData(0, 0, copy.width, copy.height);
        await deps.writeShellImage(pixels.data, copy.width, copy.height);
      } else {
        const clipboard = doc.defaultView?.navigator.clipboard;
        const Item = doc.defaultView?.ClipboardItem;
        if (!clipboard || typeof clipboard.write !== 'function' || !Item) {
          throw new Error('Clipboard image write is not available in this browser');
        }
        const png = new Promise<Blob>((resolve, reject) => {
          copy.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('the screenshot could not be encoded'))), 'image/png');
        });
        await clipboard.write([new Item({ 'image/png': png })]);
      }
      deps.onCopied?.(copy.width, copy.height);
      showToast('📋 Screenshot copied to clipboard');
      return true;
    } catch (error) {
      log('[kelmarn screenshot] clipboard copy failed', error);
      showToast('⚠ Could not copy screenshot');
      return false;
    }
  };
  const toggleHud = (): void => {
    container.classList.toggle(HUD_HIDDEN_CLASS);
  };
  const onKey = (event: KeyboardEvent): void => {
    if (event.key !== 'F2' && event.key !== '\\') return;
    if (!pageKeyAllowed(event)) return;
    event.preventDefault();
    if (event.key === 'F2') void capture();
    else toggleHud();
  };
  keyTarget.addEventListener('keydown', onKey);
  return {
    capture,
    toggleHud,
    dispose() {
      keyTarget.removeEventListener('keydown', onKey);
      if (toastTimer !== null) clearTimeout(toastTimer);
      toast.remove();
    },
  };
}

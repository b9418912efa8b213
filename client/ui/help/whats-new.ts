// The What's New dialog: the release notes, newest first, in a centred panel over a dark veil. Closes by
// its "×", a click on the veil outside the panel, or Escape while open. Opening scrolls to the top.

import { buttonElement, element } from '../dom-element';
import { RELEASE_NOTES, releaseHeading, type ReleaseNote } from './release-notes';

export interface WhatsNew {
  open(): void;
  isOpen(): boolean;
  dispose(): void;
}

export function createWhatsNew(container: HTMLElement, notes: readonly ReleaseNote[] = RELEASE_NOTES, keyTarget: Window = window): WhatsNew {
  const doc = container.ownerDocument;
  const veil = element(doc, 'div', 'whats-new');
  veil.hidden = true;
  veil.setAttribute('role', 'dialog');
  veil.setAttribute('aria-modal', 'true');
  veil.setAttribute('aria-labelledby', 'whats-new-title');
  const panel = element(doc, 'div', 'whats-new-panel');
  const header = element(doc, 'div', 'whats-new-header');
  const title = element(doc, 'h2', undefined, "What's New");
  title.id = 'whats-new-title';
  const close = buttonElement(doc, 'whats-new-close', '×');
  close.setAttribute('aria-label', 'Close');
  header.append(title, close);
  const list = element(doc, 'div', 'whats-new-list');
  for (const note of notes) {
    const heading = element(doc, 'h3', undefined, releaseHeading(note));
    const changes = element(doc, 'ul');
    for (const change of note.changes) changes.append(element(doc, 'li', undefined, change));
    list.append(heading, changes);
  }
  panel.append(header, list);
  veil.append(panel);
  container.append(veil);

  let focusBefore: Element | null = null;
  const setOpen = (open: boolean): void => {
    if (open === !veil.hidden) return;
    veil.hidden = !open;
    if (open) {
      focusBefore = doc.activeElement;
      list.scrollTop = 0;
      close.focus();
    } else if (focusBefore instanceof HTMLElement && focusBefore.isConnected) {
      focusBefore.focus();
      focusBefore = null;
    }
  };
  close.addEventListener('click', () => setOpen(false));
  veil.addEventListener('click', (event) => {
    if (event.target === veil) setOpen(false);
  });
  const onKey = (event: KeyboardEvent): void => {
    if (event.key !== 'Escape' || veil.hidden) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    setOpen(false);
  };
  keyTarget.addEventListener('keydown', onKey);
  return {
    open: () => setOpen(true),
    isOpen: () => !veil.hidden,
    dispose() {
      keyTarget.removeEventListener('keydown', onKey);
      veil.remove();
    },
  };
}

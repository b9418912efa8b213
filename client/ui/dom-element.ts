// One small builder for the screens' and the console's DOM: an element of a document with its class and
// its text. Text always goes in as textContent, so nothing read from a file or typed by a player is parsed.

export function element<K extends keyof HTMLElementTagNameMap>(
  doc: Document,
  tag: K,
  className?: string,
  text?: string,
): HTMLElementTagNameMap[K] {
  const node = doc.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

/** A plain button (type "button", so it never submits a form) with its class and text. */
export function buttonElement(doc: Document, className: string, text?: string): HTMLButtonElement {
  const node = element(doc, 'button', className, text);
  node.type = 'button';
  return node;
}

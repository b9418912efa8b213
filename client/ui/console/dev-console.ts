// The developer console: a strip across the top of the screen opened with the backquote key, an output
// above an input line. Enter runs the line (console-commands.ts), arrows walk the history, Escape or the
// backquote closes. Keys typed in the input never reach the game. Every output line, the echo included,
// is set with textContent.

import { element as el } from '../dom-element';
import { CONSOLE_COLOURS, runConsoleLine, type ConsoleLine, type ConsolePage } from './console-commands';

export interface DevConsole {
  readonly isOpen: boolean;
  toggle(): void;
  /** Runs a line as if typed (tests, the page). */
  submit(line: string): void;
  dispose(): void;
}

const INK = '#d8d4c6';
const MAX_LINES = 500;

export function createDevConsole(container: HTMLElement, page: ConsolePage, keyTarget: Window = window): DevConsole {
  const doc = container.ownerDocument;
  const element = el(doc, 'div', 'dev-console');
  element.hidden = true;
  const output = el(doc, 'div', 'dev-console-output');
  const row = el(doc, 'div', 'dev-console-row');
  const prompt = el(doc, 'span', 'dev-console-prompt', '>');
  const input = el(doc, 'input', 'dev-console-input');
  input.type = 'text';
  input.spellcheck = false;
  input.autocomplete = 'off';
  input.placeholder = "type 'help' and press Enter";
  row.append(prompt, input);
  element.append(output, row);
  container.append(element);

  const print = (line: ConsoleLine): void => {
    const node = el(doc, 'div', 'dev-console-line', line.text);
    node.style.color = line.colour ?? INK;
    output.append(node);
    while (output.childElementCount > MAX_LINES) output.firstElementChild?.remove();
    output.scrollTop = output.scrollHeight;
  };
  print({ text: 'Kelmarn debug console. Type "help" for commands.', colour: CONSOLE_COLOURS.note });

  const history: string[] = [];
  let cursor = 0;
  let open = false;
  const setOpen = (next: boolean): void => {
    open = next;
    element.hidden = !next;
    if (next) {
      input.focus();
      input.select();
    } else if (doc.activeElement === input) {
      input.blur();
    }
  };
  const submit = (raw: string): void => {
    const line = raw.trim();
    if (line.length === 0) return;
    print({ text: `> ${line}`, colour: CONSOLE_COLOURS.note });
    history.push(line);
    cursor = history.length;
    const answer = runConsoleLine(line, page);
    if (answer.clear) output.replaceChildren();
    for (const out of answer.lines) print(out);
  };

  // In the input: every key stays here; the game never hears it.
  input.addEventListener('keydown', (event) => {
    event.stopPropagation();
    if (event.key === 'Enter') {
      event.preventDefault();
      const line = input.value;
      input.value = '';
      submit(line);
    } else if (event.key === 'Escape' || event.key === '`') {
      event.preventDefault();
      setOpen(false);
    } else if (event.key === 'ArrowUp') {
      event.preventDefault();
      if (history.length === 0) return;
      cursor = Math.max(0, cursor - 1);
      input.value = history[cursor] ?? '';
    } else if (event.key === 'ArrowDown') {
      event.preventDefault();
      cursor = Math.min(history.length, cursor + 1);
      input.value = history[cursor] ?? '';
    }
  });
  input.addEventListener('keyup', (event) => event.stopPropagation());
  // The backquote anywhere else opens or closes it.
  const onKey = (event: KeyboardEvent): void => {
    if (event.key !== '`' || event.target === input) return;
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    // Before Play the page shows only the start screen: an unseen console must not take the keys.
    if (container.classList.contains('pre-start')) return;
    event.preventDefault();
    setOpen(!open);
  };
  keyTarget.addEventListener('keydown', onKey);

  return {
    get isOpen() { return open; },
    toggle: () => setOpen(!open),
    submit,
    dispose() {
      keyTarget.removeEventListener('keydown', onKey);
      element.remove();
    },
  };
}

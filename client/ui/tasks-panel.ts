// The tasks panel: the work groups in the player's order, one row each, with a drag handle, the label, a
// status line and Cancel. "☰ Tasks" (and Tab, through the interface's keys) toggles it; it starts open.
// Rows are rebuilt only when the rows' array changed (the facade re-reads the engine only when the
// groups' version moved). Dragging by the handle reorders live and hands the whole id list over each
// time the order changes; hovering a row shows its tooltip and highlights its tiles, a click pins that
// highlight, a double-click (not on the handle or the button) points the camera at the group.

import { statusLine, UNREACHABLE_COLOUR, dropIndex, movedOrder, type TaskRow } from './task-rows';

export interface TasksPanelOptions {
  container: HTMLElement;
  getTasks(): readonly TaskRow[];
  onCancelTask(row: TaskRow): void;
  onReorderTasks(ids: string[]): void;
  /** The group whose tiles are highlighted (hovered, else pinned), or null. */
  onHighlightTask(id: string | null): void;
  onFocusTask(id: string): void;
}

export interface TasksPanel {
  update(): void;
  toggle(): void;
  open(): void;
  readonly isOpen: boolean;
  /** The pinned row, or null. */
  readonly pinned: string | null;
  dispose(): void;
}

export function createTasksPanel(options: TasksPanelOptions): TasksPanel {
  const { container } = options;
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'tasks-toggle';
  button.textContent = '☰ Tasks';
  button.title = 'Toggle the tasks panel (Tab)';
  const panel = document.createElement('section');
  panel.className = 'tasks-panel';
  panel.setAttribute('aria-label', 'Tasks');
  const heading = document.createElement('h2');
  heading.className = 'tasks-heading';
  heading.textContent = 'Tasks';
  const list = document.createElement('div');
  list.className = 'tasks-list';
  list.setAttribute('role', 'list');
  panel.append(heading, list);
  const tooltip = document.createElement('div');
  tooltip.className = 'tasks-tooltip';
  tooltip.hidden = true;
  const tipLabel = document.createElement('strong');
  const tipStatus = document.createElement('div');
  tooltip.append(tipLabel, tipStatus);
  container.append(button, panel, tooltip);

  let open = true;
  let shown: readonly TaskRow[] | null = null;
  let order: string[] = [];
  let hovered: string | null = null;
  let pinned: string | null = null;
  let drag: { id: string; pointerId: number; element: HTMLElement } | null = null;
  const elements = new Map<string, HTMLElement>();

  const highlight = (): void => options.onHighlightTask(hovered ?? pinned);
  const setOpen = (next: boolean): void => {
    open = next;
    panel.hidden = !open;
    button.setAttribute('aria-expanded', String(open));
    if (!open) hideTip();
  };
  const hideTip = (): void => {
    tooltip.hidden = true;
  };
  const showTip = (row: TaskRow, element: HTMLElement): void => {
    tipLabel.textContent = row.label;
    tipStatus.textContent = statusLine(row);
    tipStatus.style.color = row.unreachable ? UNREACHABLE_COLOUR : '';
    const box = element.getBoundingClientRect();
    tooltip.style.left = `${Math.round(box.right + 8)}px`;
    tooltip.style.top = `${Math.round(box.top)}px`;
    tooltip.hidden = false;
  };

  const onDragMove = (event: PointerEvent): void => {
    if (!drag || drag.pointerId !== event.pointerId) return;
    const dragged = drag.id;
    const others = order.filter((id) => id !== dragged);
    const centres = others.map((id) => {
      const box = elements.get(id)!.getBoundingClientRect();
      return box.top + box.height / 2;
    });
    const next = movedOrder(order, dragged, dropIndex(centres, event.clientY));
    if (next.every((id, i) => id === order[i])) return;
    order = next;
    for (const id of order) list.append(elements.get(id)!);
    options.onReorderTasks([...order]);
  };
  const stopDrag = (): void => {
    window.removeEventListener('pointermove', onDragMove);
    window.removeEventListener('pointerup', onDragEnd);
    window.removeEventListener('pointercancel', onDragEnd);
    drag?.element.classList.remove('tasks-row--dragging');
    drag = null;
  };
  const onDragEnd = (event: PointerEvent): void => {
    if (drag && drag.pointerId === event.pointerId) stopDrag();
  };

  const buildRow = (row: TaskRow): HTMLElement => {
    const element = document.createElement('div');
    element.className = 'tasks-row';
    element.setAttribute('role', 'listitem');
    element.dataset.id = row.id;
    if (row.id === pinned) element.classList.add('tasks-row--pinned');
    const handle = document.createElement('span');
    handle.className = 'tasks-handle';
    handle.textContent = '⠿';
    handle.title = 'Drag to reorder';
    const body = document.createElement('div');
    body.className = 'tasks-body';
    const label = document.createElement('strong');
    label.className = 'tasks-label';
    label.textContent = row.label;
    const status = document.createElement('div');
    status.className = 'tasks-status';
    status.textContent = statusLine(row);
    if (row.unreachable) status.style.color = UNREACHABLE_COLOUR;
    body.append(label, status);
    element.append(handle, body);
    if (!row.noCancel) {
      const cancel = document.createElement('button');
      cancel.type = 'button';
      cancel.className = 'tasks-cancel';
      cancel.textContent = 'Cancel';
      cancel.addEventListener('click', (event) => {
        event.stopPropagation();
        if (pinned === row.id) pinned = null;
        if (hovered === row.id) hovered = null;
        hideTip();
        highlight();
        options.onCancelTask(row);
      });
      element.append(cancel);
    }
    element.addEventListener('pointerenter', () => {
      if (drag) return;
      hovered = row.id;
      showTip(row, element);
      highlight();
    });
    element.addEventListener('pointerleave', () => {
      if (hovered === row.id) hovered = null;
      hideTip();
      highlight();
    });
    element.addEventListener('click', (event) => {
      if ((event.target as HTMLElement).closest('.tasks-handle, .tasks-cancel')) return;
      pinned = row.id;
      for (const other of elements.values()) other.classList.toggle('tasks-row--pinned', other === element);
      highlight();
    });
    element.addEventListener('dblclick', (event) => {
      if ((event.target as HTMLElement).closest('.tasks-handle, .tasks-cancel')) return;
      options.onFocusTask(row.id);
    });
    handle.addEventListener('pointerdown', (event) => {
      if (event.button !== 0 || drag) return;
      event.preventDefault();
      drag = { id: row.id, pointerId: event.pointerId, element };
      element.classList.add('tasks-row--dragging');
      hideTip();
      // Moving the row in the list would drop a pointer capture, so the drag listens on the window.
      window.addEventListener('pointermove', onDragMove);
      window.addEventListener('pointerup', onDragEnd);
      window.addEventListener('pointercancel', onDragEnd);
    });
    return element;
  };

  const render = (rows: readonly TaskRow[]): void => {
    shown = rows;
    elements.clear();
    const fresh = rows.map((row) => {
      const element = buildRow(row);
      elements.set(row.id, element);
      return element;
    });
    list.replaceChildren(...fresh);
    order = rows.map((r) => r.id);
    if (pinned !== null && !elements.has(pinned)) {
      pinned = null;
      highlight();
    }
    if (hovered !== null && !elements.has(hovered)) {
      hovered = null;
      hideTip();
      highlight();
    }
  };

  const onToggle = (): void => setOpen(!open);
  button.addEventListener('click', onToggle);
  setOpen(true);

  return {
    update() {
      // While a row is dragged its place is the player's; the rows follow once it is dropped.
      if (!open || drag) return;
      const rows = options.getTasks();
      if (rows !== shown) render(rows);
    },
    toggle: () => setOpen(!open),
    open: () => setOpen(true),
    get isOpen() { return open; },
    get pinned() { return pinned; },
    dispose() {
      stopDrag();
      button.removeEventListener('click', onToggle);
      button.remove();
      panel.remove();
      tooltip.remove();
    },
  };
}

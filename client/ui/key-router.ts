// The one keyboard router of the tools: a key and the interface's state in, one action out. It asks, in
// this order: an open dialog (it keeps its keys); the Build and Craft menus (Escape closes them); a
// placement mode (Escape clears a route start, else leaves the mode; R and F act on placements that use
// them); the mark tool (Escape cancels a drag, else clears the tool). B, C, F, I, X and M work in either
// case. Tab toggles the tasks panel. T and L show or hide the warmth and light overlays, G the wear overlay
// while a paving tool is in hand; none of the three with Shift held.
//
// Typing never drives the tools: B, F, I, X and M do nothing while a text field has focus (typing "Bob"
// into a name would open and close the Build menu), and C keeps its own rule, under which a number field
// does not count as a text field. None of the six acts while Ctrl, Meta or Alt is held, so Ctrl+C still
// copies.

export type MarkToolKind = 'forage' | 'fishing' | 'chop' | 'mine';

/** Which kind of field has the focus. */
export type FocusKind = 'none' | 'text' | 'number';

export interface KeyState {
  dialogOpen: boolean;
  /** The Build or the Craft menu is open. */
  menuOpen: boolean;
  /** The placement mode, or null. */
  placement: null | {
    /** The mode uses R itself (door, gate, bed, rack, bench, forge, paving). */
    usesR: boolean;
    /** The mode flips with F (door, gate). */
    usesF: boolean;
    /** Route mode with its start set. */
    routeStart: boolean;
  };
  /** The selected mark tool, or null. */
  markTool: null | { dragging: boolean };
  /** A paving tool (floor, gravel, flagstone) is in hand. */
  paving?: boolean;
  focus: FocusKind;
}

export interface KeyInput {
  key: string;
  shift?: boolean;
  ctrl?: boolean;
  meta?: boolean;
  alt?: boolean;
}

export type KeyAction =
  | { kind: 'none' }
  | { kind: 'closeMenus' }
  | { kind: 'clearRouteStart' }
  | { kind: 'exitPlacement' }
  | { kind: 'cancelDrag' }
  | { kind: 'clearTool' }
  | { kind: 'toggleBuild' }
  | { kind: 'toggleCraft' }
  | { kind: 'selectTool'; tool: MarkToolKind }
  | { kind: 'placementR'; shift: boolean }
  | { kind: 'flip' }
  | { kind: 'toggleRoofs' }
  | { kind: 'toggleTasks' }
  | { kind: 'toggleWarmth' }
  | { kind: 'toggleLight' }
  | { kind: 'toggleWear' };

const NONE: KeyAction = { kind: 'none' };

const TOOL_KEYS: Readonly<Record<string, MarkToolKind>> = { f: 'forage', i: 'fishing', x: 'chop', m: 'mine' };

export function routeKey(input: KeyInput, state: KeyState): KeyAction {
  if (state.dialogOpen) return NONE;
  const key = input.key.length === 1 ? input.key.toLowerCase() : input.key;
  const modified = input.ctrl === true || input.meta === true || input.alt === true;

  if (key === 'Escape') {
    if (state.menuOpen) return { kind: 'closeMenus' };
    if (state.placement) return state.placement.routeStart ? { kind: 'clearRouteStart' } : { kind: 'exitPlacement' };
    if (state.markTool) return state.markTool.dragging ? { kind: 'cancelDrag' } : { kind: 'clearTool' };
    return NONE;
  }
  if (modified) return NONE;

  if (key === 'c') return state.focus === 'text' ? NONE : { kind: 'toggleCraft' };
  if (state.focus !== 'none') {
    // A number field takes only digits; letters typed there still must not reach the tools.
    return NONE;
  }
  if (key === 'b') return { kind: 'toggleBuild' };
  // Tab outside text fields toggles the tasks panel (inside an open window it cycles the window's controls).
  if (key === 'Tab') return input.shift ? NONE : { kind: 'toggleTasks' };
  if (key === 'r') {
    if (state.placement?.usesR) return { kind: 'placementR', shift: input.shift === true };
    return input.shift ? NONE : { kind: 'toggleRoofs' };
  }
  if (key === 't' || key === 'l' || key === 'g') {
    if (input.shift) return NONE;
    if (key === 't') return { kind: 'toggleWarmth' };
    if (key === 'l') return { kind: 'toggleLight' };
    return state.paving === true ? { kind: 'toggleWear' } : NONE;
  }
  if (key === 'f' && state.placement?.usesF) return { kind: 'flip' };
  const tool = TOOL_KEYS[key];
  if (tool) return { kind: 'selectTool', tool };
  return NONE;
}

/** The focus kind of a key event's target. */
export function focusKindOf(target: EventTarget | null): FocusKind {
  if (target === null || typeof target !== 'object') return 'none';
  const el = target as { tagName?: unknown; isContentEditable?: unknown; type?: unknown };
  if (el.isContentEditable === true) return 'text';
  const tag = typeof el.tagName === 'string' ? el.tagName.toUpperCase() : '';
  if (tag === 'TEXTAREA' || tag === 'SELECT') return 'text';
  if (tag !== 'INPUT') return 'none';
  return el.type === 'number' ? 'number' : 'text';
}

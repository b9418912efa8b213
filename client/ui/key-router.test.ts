import { describe, expect, it } from 'vitest';
import { focusKindOf, routeKey, type KeyInput, type KeyState } from './key-router';

const idle: KeyState = { dialogOpen: false, menuOpen: false, placement: null, markTool: null, focus: 'none' };
const door = { usesR: true, usesF: true, routeStart: false };
const stockpile = { usesR: false, usesF: false, routeStart: false };
const route = { usesR: true, usesF: false, routeStart: true };

describe('the key router', () => {
  it.each<[string, KeyInput, Partial<KeyState>, string]>([
    // Escape, in order: dialog, menus, placement, mark tool.
    ['Escape with a dialog open', { key: 'Escape' }, { dialogOpen: true, menuOpen: true }, 'none'],
    ['Escape with a menu open', { key: 'Escape' }, { menuOpen: true, placement: stockpile }, 'closeMenus'],
    ['Escape in route mode with a start', { key: 'Escape' }, { placement: route }, 'clearRouteStart'],
    ['Escape in a placement', { key: 'Escape' }, { placement: stockpile, markTool: { dragging: true } }, 'exitPlacement'],
    ['Escape while dragging a rectangle', { key: 'Escape' }, { markTool: { dragging: true } }, 'cancelDrag'],
    ['Escape with a mark tool', { key: 'Escape' }, { markTool: { dragging: false } }, 'clearTool'],
    ['Escape with nothing open', { key: 'Escape' }, {}, 'none'],
    // Letters in either case.
    ['b', { key: 'b' }, {}, 'toggleBuild'],
    ['B', { key: 'B', shift: true }, {}, 'toggleBuild'],
    ['B with the menu open closes it', { key: 'B' }, { menuOpen: true }, 'toggleBuild'],
    ['c', { key: 'c' }, {}, 'toggleCraft'],
    ['X', { key: 'X', shift: true }, {}, 'selectTool:chop'],
    ['i', { key: 'i' }, {}, 'selectTool:fishing'],
    ['m', { key: 'm' }, {}, 'selectTool:mine'],
    ['f outside doors and gates', { key: 'f' }, { placement: stockpile }, 'selectTool:forage'],
    // R and F on the placements that use them.
    ['F in door placement', { key: 'F', shift: true }, { placement: door }, 'flip'],
    ['R in door placement', { key: 'r' }, { placement: door }, 'placementR'],
    ['R in a placement without R', { key: 'r' }, { placement: stockpile }, 'toggleRoofs'],
    ['R elsewhere', { key: 'R' }, {}, 'toggleRoofs'],
    ['Shift+R elsewhere', { key: 'R', shift: true }, {}, 'none'],
    // Typing: the tool keys rest while a text field has focus; C keeps its number-field rule.
    ['B in a text field', { key: 'B', shift: true }, { focus: 'text' }, 'none'],
    ['o, b in a text field', { key: 'b' }, { focus: 'text' }, 'none'],
    ['x in a text field', { key: 'x' }, { focus: 'text' }, 'none'],
    ['f in a text field', { key: 'f' }, { focus: 'text', placement: door }, 'none'],
    ['c in a text field', { key: 'c' }, { focus: 'text' }, 'none'],
    ['c in a number field', { key: 'c' }, { focus: 'number' }, 'toggleCraft'],
    ['m in a number field', { key: 'm' }, { focus: 'number' }, 'none'],
    ['r in a text field', { key: 'r' }, { focus: 'text' }, 'none'],
    ['Escape in a text field still closes menus', { key: 'Escape' }, { focus: 'text', menuOpen: true }, 'closeMenus'],
    // Browser shortcuts pass: Ctrl+C copies, Meta+B, Alt+F.
    ['Ctrl+C', { key: 'c', ctrl: true }, {}, 'none'],
    ['Meta+B', { key: 'b', meta: true }, {}, 'none'],
    ['Alt+F', { key: 'f', alt: true }, {}, 'none'],
    ['Ctrl+X', { key: 'x', ctrl: true }, {}, 'none'],
    ['Ctrl+I', { key: 'i', ctrl: true }, {}, 'none'],
    ['Ctrl+M', { key: 'm', ctrl: true }, {}, 'none'],
    ['Ctrl+R', { key: 'r', ctrl: true }, { placement: door }, 'none'],
    // Tab toggles the tasks panel, but not from a field, nor inside an open window.
    ['Tab', { key: 'Tab' }, {}, 'toggleTasks'],
    ['Tab with a mark tool', { key: 'Tab' }, { markTool: { dragging: false } }, 'toggleTasks'],
    ['Tab in a text field', { key: 'Tab' }, { focus: 'text' }, 'none'],
    ['Tab in a number field', { key: 'Tab' }, { focus: 'number' }, 'none'],
    ['Tab with a dialog open', { key: 'Tab' }, { dialogOpen: true }, 'none'],
    ['Shift+Tab', { key: 'Tab', shift: true }, {}, 'none'],
    // The planning overlays: T and L anywhere, G only with a paving tool; none with a modifier or typed.
    ['t', { key: 't' }, {}, 'toggleWarmth'],
    ['T in a placement', { key: 'T' }, { placement: stockpile }, 'toggleWarmth'],
    ['l with a mark tool', { key: 'l' }, { markTool: { dragging: false } }, 'toggleLight'],
    ['g with a paving tool', { key: 'g' }, { placement: route, paving: true }, 'toggleWear'],
    ['g without a paving tool', { key: 'g' }, { placement: door }, 'none'],
    ['Shift+T', { key: 'T', shift: true }, {}, 'none'],
    ['Shift+L', { key: 'L', shift: true }, {}, 'none'],
    ['Shift+G while paving', { key: 'G', shift: true }, { paving: true }, 'none'],
    ['Ctrl+T', { key: 't', ctrl: true }, {}, 'none'],
    ['Meta+L', { key: 'l', meta: true }, {}, 'none'],
    ['Alt+G while paving', { key: 'g', alt: true }, { paving: true }, 'none'],
    ['t in a text field', { key: 't' }, { focus: 'text' }, 'none'],
    ['l in a number field', { key: 'l' }, { focus: 'number' }, 'none'],
    ['g in a text field while paving', { key: 'g' }, { focus: 'text', paving: true }, 'none'],
    ['t with a dialog open', { key: 't' }, { dialogOpen: true }, 'none'],
    // A dialog keeps every key.
    ['b with a dialog open', { key: 'b' }, { dialogOpen: true }, 'none'],
    ['other keys', { key: 'q' }, {}, 'none'],
  ])('%s', (_, input, state, expected) => {
    const action = routeKey(input, { ...idle, ...state });
    expect(action.kind === 'selectTool' ? `selectTool:${action.tool}` : action.kind).toBe(expected);
  });

  it.each([
    [{ tagName: 'INPUT', type: 'text' }, 'text'],
    [{ tagName: 'input', type: 'number' }, 'number'],
    [{ tagName: 'TEXTAREA' }, 'text'],
    [{ tagName: 'DIV', isContentEditable: true }, 'text'],
    [{ tagName: 'BUTTON' }, 'none'],
    [null, 'none'],
  ])('a key typed into %o is from a "%s" field', (target, kind) => {
    expect(focusKindOf(target as EventTarget | null)).toBe(kind);
  });
});

import { describe, expect, it } from 'vitest';
import { createDigMode } from './dig-mode';

const press = (target: EventTarget, fields: Record<string, unknown>): Event => {
  const event = Object.assign(new Event('pointerdown', { cancelable: true }), fields);
  target.dispatchEvent(event);
  return event;
};

describe('dig mode', () => {
  it('lowers the picked column on a left click only while on, keeps the click from the tools, and ends on Escape', () => {
    const canvas = new EventTarget();
    const keys = new EventTarget();
    const lowered: string[] = [];
    let toolHeard = 0;
    const dig = createDigMode({ canvas, keyTarget: keys, pick: (x, y) => (x > 0 ? { x, y } : null), lower: (x, y) => lowered.push(`${x},${y}`) });
    // The tools listen after the dig's capture listener, as the canvas's own listeners do.
    canvas.addEventListener('pointerdown', () => toolHeard++);
    press(canvas, { button: 0, clientX: 3, clientY: 4 });
    expect([lowered, toolHeard]).toEqual([[], 1]);
    expect(dig.toggle()).toBe(true);
    const click = press(canvas, { button: 0, clientX: 5, clientY: 6 });
    press(canvas, { button: 2, clientX: 7, clientY: 8 });
    press(canvas, { button: 0, clientX: 0, clientY: 1 });
    expect(lowered).toEqual(['5,6']);
    expect(click.defaultPrevented).toBe(true);
    // Only the right click reached the tools while digging.
    expect(toolHeard).toBe(2);
    keys.dispatchEvent(Object.assign(new Event('keydown'), { key: 'Escape' }));
    expect(dig.on).toBe(false);
    dig.dispose();
    expect(dig.toggle()).toBe(true);
    press(canvas, { button: 0, clientX: 9, clientY: 9 });
    expect(lowered).toEqual(['5,6']);
  });
});

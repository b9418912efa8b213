import { describe, expect, it } from 'vitest';
import { floatingTextLayout } from './floating-text';

// Widths of labels in bold 88 px as a browser measures them (about 0.55 em a character, wider for "⬆").
const measure = (text: string): number => [...text].reduce((w, ch) => w + (ch === '⬆' ? 88 : ch === ' ' ? 24 : 50), 0);

describe('a floating text\'s canvas', () => {
  it('keeps short labels as they were and widens long ones to the text and its outline', () => {
    const cases: Array<[string, string | null, { width: number; widen: number }]> = [
      ['+3', null, { width: 256, widen: 1 }],
      ['-12', null, { width: 256, widen: 1 }],
      ['+3', '🌾', { width: 384, widen: 1 }],
      ['', '🐟', { width: 256, widen: 1 }],
    ];
    for (const [text, emoji, expected] of cases) {
      expect(floatingTextLayout(text, emoji, measure)).toMatchObject(expected);
    }
    expect(floatingTextLayout('+3', '🌾', measure)).toMatchObject({ textX: 250, emojiX: 100 });
  });

  it('fits "⬆ Novice" (about 400 px) whole: the canvas covers the text and its outline, the sprite widens in proportion', () => {
    const text = '⬆ Novice';
    const textWidth = measure(text);
    expect(textWidth).toBeGreaterThan(384);
    const layout = floatingTextLayout(text, null, measure);
    // The stroke reaches 5 px beyond each side of the glyphs.
    expect(layout.textX! - textWidth / 2 - 5).toBeGreaterThanOrEqual(0);
    expect(layout.textX! + textWidth / 2 + 5).toBeLessThanOrEqual(layout.width);
    expect(layout.widen).toBeCloseTo(layout.width / 256);

    const withEmoji = floatingTextLayout('+12 mushrooms', '🍄', measure);
    expect(withEmoji.textX! - measure('+12 mushrooms') / 2).toBeGreaterThan(146);
    expect(withEmoji.textX! + measure('+12 mushrooms') / 2 + 5).toBeLessThanOrEqual(withEmoji.width);
    expect(withEmoji.widen).toBeCloseTo(withEmoji.width / 384);
  });
});

// The heads-up display the session updates every frame: the resource counter (top right) and the clock
// box (bottom right) with the day arc and the compass above it. Each part rewrites a text, an attribute or
// a drawing only when its value changed since the last frame. Only the clock box's two buttons take the
// pointer.

import { arcStep, compassMarks, compassStep, dayArcMarks, headingFromYaw } from './day-arc';
import { capitalised } from './event-texts';

export const SEASON_COLOURS: Readonly<Record<string, string>> = {
  spring: '#7fd17f',
  summer: '#f5c14b',
  fall: '#e08a3c',
  winter: '#7fb8e6',
};
const SEASONS = ['spring', 'summer', 'fall', 'winter'] as const;
export const DAYS_PER_SEASON = 30;
export const DAYS_PER_YEAR = 120;

/** The resource rows, top to bottom: the good's key in the frame block, icon and hover label. */
export const RESOURCE_ROWS: ReadonlyArray<{ key: string; icon: string; label: string }> = [
  { key: 'grain', icon: '🌾', label: 'Grain' },
  { key: 'fish', icon: '🐟', label: 'Fish' },
  { key: 'berries', icon: '🍎', label: 'Berries' },
  { key: 'wood', icon: '🪵', label: 'Wood' },
  { key: 'stone', icon: '🪨', label: 'Stone' },
  { key: 'ore', icon: '⛏️', label: 'Ore' },
  { key: 'timber', icon: '🪚', label: 'Timber' },
  { key: 'stone-block', icon: '🧱', label: 'Stone block' },
  { key: 'thatch', icon: '🌿', label: 'Thatch' },
];

/** "Spring, Day 1/30" is built from these; the year line reads "Year 1, Day 1". */
export function clockLines(day: number, season: string, dayInSeason: number): { season: string; year: string } {
  const year = Math.floor((day - 1) / DAYS_PER_YEAR) + 1;
  const dayOfYear = ((((day - 1) % DAYS_PER_YEAR) + DAYS_PER_YEAR) % DAYS_PER_YEAR) + 1;
  return {
    season: `${capitalised(season)}, Day ${dayInSeason}/${DAYS_PER_SEASON}`,
    year: `Year ${year}, Day ${dayOfYear}`,
  };
}

/** Sets an element's text only when it differs from what it shows. */
function setText(element: HTMLElement | SVGElement, text: string): void {
  if (element.textContent !== text) element.textContent = text;
}

export interface ResourceCounter {
  update(): void;
  dispose(): void;
}

/** `read(key)` gives the stored amount of a good; the counter shows its floor. */
export function createResourceCounter(container: HTMLElement, read: (key: string) => number): ResourceCounter {
  const doc = container.ownerDocument;
  const root = doc.createElement('div');
  root.className = 'hud-resources';
  const tooltip = doc.createElement('div');
  tooltip.className = 'hud-tooltip';
  tooltip.hidden = true;
  const rows = RESOURCE_ROWS.map((row) => {
    const element = doc.createElement('div');
    element.className = 'hud-resource';
    element.dataset.good = row.key;
    const value = doc.createElement('span');
    value.className = 'hud-resource-value';
    const icon = doc.createElement('span');
    icon.className = 'hud-resource-icon';
    icon.textContent = row.icon;
    icon.setAttribute('aria-label', row.label);
    // The label follows the pointer, 14 px below and right, kept 4 px inside the window.
    icon.addEventListener('pointermove', (event) => {
      tooltip.textContent = row.label;
      tooltip.hidden = false;
      const view = doc.defaultView;
      const width = view?.innerWidth ?? 0;
      const height = view?.innerHeight ?? 0;
      const box = tooltip.getBoundingClientRect();
      let left = event.clientX + 14;
      let top = event.clientY + 14;
      if (left + box.width > width - 4) left = event.clientX - 14 - box.width;
      if (top + box.height > height - 4) top = event.clientY - 14 - box.height;
      tooltip.style.left = `${Math.max(4, left)}px`;
      tooltip.style.top = `${Math.max(4, top)}px`;
    });
    icon.addEventListener('pointerleave', () => {
      tooltip.hidden = true;
    });
    element.append(value, icon);
    root.append(element);
    return { key: row.key, value, shown: NaN };
  });
  container.append(root, tooltip);
  return {
    update() {
      for (const row of rows) {
        const amount = Math.floor(read(row.key));
        if (amount === row.shown) continue;
        row.shown = amount;
        row.value.textContent = String(amount);
      }
    },
    dispose() {
      root.remove();
      tooltip.remove();
    },
  };
}

export interface ClockBoxOptions {
  getSeason(): string;
  getDayInSeason(): number;
  getDayFraction(): number;
  getGameOver(): boolean;
  getDay(): number;
  getPaused(): boolean;
  getSpeed(): number;
  onTogglePause(): void;
  onCycleSpeed(): void;
  /** The camera's yaw in radians. */
  getYaw(): number;
}

export interface ClockBox {
  update(): void;
  dispose(): void;
}

const SVG = 'http://www.w3.org/2000/svg';
// The arc's and compass's drawing: a circle centred below the box, marks placed by angle from the top.
const ARC_RADIUS = 70;
const ARC_CX = 90;
const ARC_CY = 100;
const COMPASS_RADIUS = 100;
const COMPASS_CY = 108;

function polar(cx: number, cy: number, r: number, degrees: number): { x: number; y: number } {
  const a = (degrees * Math.PI) / 180;
  return { x: cx + r * Math.sin(a), y: cy - r * Math.cos(a) };
}

export function createClockBox(container: HTMLElement, options: ClockBoxOptions): ClockBox {
  const doc = container.ownerDocument;
  const root = doc.createElement('div');
  root.className = 'hud-clock';

  // Compass and day arc share one drawing above the box.
  const svg = doc.createElementNS(SVG, 'svg');
  svg.setAttribute('class', 'hud-sky');
  svg.setAttribute('viewBox', '0 0 180 64');
  svg.setAttribute('aria-hidden', 'true');
  const compass = doc.createElementNS(SVG, 'g');
  compass.setAttribute('class', 'hud-compass');
  const arcLine = doc.createElementNS(SVG, 'path');
  const from = polar(ARC_CX, ARC_CY, ARC_RADIUS, -50);
  const to = polar(ARC_CX, ARC_CY, ARC_RADIUS, 50);
  arcLine.setAttribute('d', `M ${from.x} ${from.y} A ${ARC_RADIUS} ${ARC_RADIUS} 0 0 1 ${to.x} ${to.y}`);
  arcLine.setAttribute('class', 'hud-arc-line');
  const arcTicks = doc.createElementNS(SVG, 'g');
  arcTicks.setAttribute('class', 'hud-arc-ticks');
  const glyph = (text: string, className: string): SVGTextElement => {
    const element = doc.createElementNS(SVG, 'text');
    element.setAttribute('class', className);
    element.setAttribute('text-anchor', 'middle');
    element.setAttribute('dominant-baseline', 'central');
    element.textContent = text;
    return element;
  };
  const sun = glyph('☀️', 'hud-arc-mark');
  const moon = glyph('🌙', 'hud-arc-mark');
  const pointer = doc.createElementNS(SVG, 'path');
  const top = polar(ARC_CX, ARC_CY, ARC_RADIUS, 0);
  pointer.setAttribute('d', `M ${top.x - 4} ${top.y - 10} L ${top.x + 4} ${top.y - 10} L ${top.x} ${top.y - 3} Z`);
  pointer.setAttribute('class', 'hud-arc-pointer');
  svg.append(compass, arcLine, arcTicks, sun, moon, pointer);

  const box = doc.createElement('div');
  box.className = 'hud-clock-box';
  const seasonLine = doc.createElement('div');
  seasonLine.className = 'hud-season';
  const seasonName = doc.createElement('span');
  const seasonDay = doc.createElement('span');
  seasonLine.append(seasonName, seasonDay);
  const bars = doc.createElement('div');
  bars.className = 'hud-season-bars';
  const barElements = SEASONS.map((season) => {
    const bar = doc.createElement('span');
    bar.className = 'hud-season-bar';
    bar.dataset.season = season;
    bars.append(bar);
    return bar;
  });
  const yearLine = doc.createElement('div');
  yearLine.className = 'hud-year';
  const buttons = doc.createElement('div');
  buttons.className = 'hud-clock-buttons';
  const speedButton = doc.createElement('button');
  speedButton.type = 'button';
  speedButton.className = 'hud-speed';
  speedButton.title = 'Game speed — click to cycle (1× / 2× / 4×)';
  const pauseButton = doc.createElement('button');
  pauseButton.type = 'button';
  pauseButton.className = 'hud-pause';
  pauseButton.title = 'Pause / resume (Space)';
  buttons.append(speedButton, pauseButton);
  box.append(seasonLine, bars, yearLine, buttons);
  root.append(svg, box);
  container.append(root);

  speedButton.addEventListener('click', () => {
    if (!options.getGameOver()) options.onCycleSpeed();
  });
  pauseButton.addEventListener('click', () => {
    if (!options.getGameOver()) options.onTogglePause();
  });

  let hidden: boolean | null = null;
  let shownSeason = '';
  let arcKey = NaN;
  let arcSeason = '';
  let compassKey = NaN;

  const drawArc = (fraction: number, season: string): void => {
    const marks = dayArcMarks(fraction, season);
    const ticks: SVGElement[] = marks.ticks.map((angle) => {
      const inner = polar(ARC_CX, ARC_CY, ARC_RADIUS - 3, angle);
      const outer = polar(ARC_CX, ARC_CY, ARC_RADIUS + 3, angle);
      const line = doc.createElementNS(SVG, 'line');
      line.setAttribute('x1', String(inner.x));
      line.setAttribute('y1', String(inner.y));
      line.setAttribute('x2', String(outer.x));
      line.setAttribute('y2', String(outer.y));
      return line;
    });
    arcTicks.replaceChildren(...ticks);
    const place = (element: SVGTextElement, angle: number | null): void => {
      // Marks fade in and out; off the arc they keep their last place while fading.
      element.classList.toggle('hud-arc-mark--hidden', angle === null);
      if (angle === null) return;
      const at = polar(ARC_CX, ARC_CY, ARC_RADIUS, angle);
      element.setAttribute('x', String(at.x));
      element.setAttribute('y', String(at.y));
    };
    place(sun, marks.sun);
    place(moon, marks.moon);
  };

  const drawCompass = (heading: number): void => {
    const marks = compassMarks(heading);
    const children: SVGElement[] = marks.ticks.map((angle) => {
      const inner = polar(ARC_CX, COMPASS_CY, COMPASS_RADIUS - 2, angle);
      const outer = polar(ARC_CX, COMPASS_CY, COMPASS_RADIUS + 2, angle);
      const line = doc.createElementNS(SVG, 'line');
      line.setAttribute('x1', String(inner.x));
      line.setAttribute('y1', String(inner.y));
      line.setAttribute('x2', String(outer.x));
      line.setAttribute('y2', String(outer.y));
      return line;
    });
    for (const { letter, angle } of marks.letters) {
      const at = polar(ARC_CX, COMPASS_CY, COMPASS_RADIUS, angle);
      const text = glyph(letter, letter === 'N' ? 'hud-compass-north' : 'hud-compass-letter');
      text.setAttribute('x', String(at.x));
      text.setAttribute('y', String(at.y));
      children.push(text);
    }
    compass.replaceChildren(...children);
  };

  return {
    update() {
      const over = options.getGameOver();
      if (over !== hidden) {
        hidden = over;
        root.hidden = over;
      }
      if (over) return;
      const season = options.getSeason();
      if (season !== shownSeason) {
        shownSeason = season;
        const colour = SEASON_COLOURS[season] ?? '#f0ece0';
        seasonName.textContent = capitalised(season);
        seasonName.style.color = colour;
        barElements.forEach((bar, i) => {
          const current = SEASONS[i] === season;
          bar.classList.toggle('hud-season-bar--current', current);
          bar.style.background = current ? colour : '';
        });
      }
      const lines = clockLines(options.getDay(), season, options.getDayInSeason());
      setText(seasonDay, lines.season.slice(capitalised(season).length));
      setText(yearLine, lines.year);
      setText(speedButton, `${options.getSpeed()}×`);
      const paused = options.getPaused();
      setText(pauseButton, paused ? '▶ Resume' : '⏸ Pause');
      if (pauseButton.getAttribute('aria-pressed') !== String(paused)) pauseButton.setAttribute('aria-pressed', String(paused));

      const fraction = options.getDayFraction();
      const key = arcStep(fraction);
      if (key !== arcKey || season !== arcSeason) {
        arcKey = key;
        arcSeason = season;
        drawArc(fraction, season);
      }
      const heading = headingFromYaw(options.getYaw());
      const headingKey = compassStep(heading);
      if (headingKey !== compassKey) {
        compassKey = headingKey;
        drawCompass(heading);
      }
    },
    dispose() {
      root.remove();
    },
  };
}

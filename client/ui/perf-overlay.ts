// The performance overlay (F3, or the console's "perf"): frame, simulation, reconciliation and drawing
// times averaged over half a second, the collection sizes, the costliest simulation steps, and the recent
// spikes. `sample` runs every frame whether or not the overlay shows, so spikes are recorded while it is
// hidden; a spike of the same kind within 500 ms of the last one merges into it, keeping the worst frame.

import type { PerfSample } from '../core/frame-loop';

export const SPIKE_LIMITS = { sim: 30, recon: 20, draw: 25 } as const;
export const SPIKE_MERGE_MS = 500;
export const SPIKE_LIST_MAX = 50;
const REFRESH_MS = 500;

export type SpikeKind = keyof typeof SPIKE_LIMITS;

export interface Spike {
  kind: SpikeKind;
  /** Page time of the spike's first frame and its latest merged one (ms). */
  at: number;
  last: number;
  count: number;
  day: number;
  frameMs: number;
  simMs: number;
  reconMs: number;
  drawMs: number;
  /** The three costliest steps of a sim spike. */
  steps: Array<[string, number]>;
}

/** The kind of a spike frame (the largest of the three times over its limit), or null. */
export function spikeKind(simMs: number, reconMs: number, drawMs: number): SpikeKind | null {
  if (simMs <= SPIKE_LIMITS.sim && reconMs <= SPIKE_LIMITS.recon && drawMs <= SPIKE_LIMITS.draw) return null;
  if (simMs >= reconMs && simMs >= drawMs) return 'sim';
  return reconMs >= drawMs ? 'recon' : 'draw';
}

/** Records a frame into the spike list (newest last); returns whether the frame was a spike. */
export function recordSpike(list: Spike[], sample: PerfSample, now: number): boolean {
  const frameMs = sample.frameDt * 1000;
  const kind = spikeKind(sample.simMs, sample.reconcileMs, sample.renderMs);
  if (!kind) return false;
  const steps = [...sample.systems.entries()].sort((a, b) => b[1] - a[1]).slice(0, 3);
  const fresh: Spike = {
    kind, at: now, last: now, count: 1, day: sample.day, frameMs,
    simMs: sample.simMs, reconMs: sample.reconcileMs, drawMs: sample.renderMs, steps,
  };
  const previous = list.at(-1);
  if (previous && previous.kind === kind && now - previous.last <= SPIKE_MERGE_MS) {
    const worse = severity(fresh) > severity(previous);
    const merged: Spike = worse ? { ...fresh, at: previous.at } : { ...previous };
    merged.count = previous.count + 1;
    merged.last = now;
    list[list.length - 1] = merged;
    return true;
  }
  list.push(fresh);
  while (list.length > SPIKE_LIST_MAX) list.shift();
  return true;
}

/** How bad a spike is by its own kind's time. */
function severity(spike: Spike): number {
  return spike.kind === 'sim' ? spike.simMs : spike.kind === 'recon' ? spike.reconMs : spike.drawMs;
}

/** Figures of a thousand or more as K (one decimal), of a million or more as M (two decimals). */
export function compactNumber(n: number): string {
  if (Math.abs(n) >= 1e6) return `${(n / 1e6).toFixed(2)}M`;
  if (Math.abs(n) >= 1e3) return `${(n / 1e3).toFixed(1)}K`;
  return String(Math.round(n));
}

/** A spike's age: seconds with one decimal under 10 s, whole seconds under a minute, then m s, then h m. */
export function spikeAge(ms: number): string {
  const s = Math.max(0, ms) / 1000;
  if (s < 10) return `${s.toFixed(1)}s`;
  if (s < 60) return `${Math.floor(s)}s`;
  if (s < 3600) return `${Math.floor(s / 60)}m${Math.floor(s % 60)}s`;
  return `${Math.floor(s / 3600)}h${Math.floor((s % 3600) / 60)}m`;
}

const GREEN = '#9ee493';
const AMBER = '#ffd166';
const RED = '#ff7a7a';
const KIND_COLOURS: Record<SpikeKind, string> = { sim: '#ffd166', recon: '#8fd0ff', draw: '#ff9a7a' };

/** The colour of a figure: higher is worse from amber to red, except fps where lower is worse. */
export function figureColour(figure: 'fps' | 'worstFrame' | 'ticks' | 'step', value: number): string {
  switch (figure) {
    case 'fps': return value <= 30 ? RED : value <= 50 ? AMBER : GREEN;
    case 'worstFrame': return value >= 33 ? RED : value >= 22 ? AMBER : GREEN;
    case 'ticks': return value >= 4 ? RED : value >= 2 ? AMBER : GREEN;
    case 'step': return value >= 12 ? RED : value >= 4 ? AMBER : GREEN;
  }
}

export interface PerfOverlay {
  sample(sample: PerfSample): void;
  toggle(): boolean;
  setVisible(visible: boolean): void;
  readonly visible: boolean;
  readonly spikes: readonly Spike[];
  dispose(): void;
}

export function createPerfOverlay(container: HTMLElement, now: () => number = () => performance.now()): PerfOverlay {
  const doc = container.ownerDocument;
  const element = doc.createElement('div');
  element.className = 'perf-overlay';
  element.hidden = true;
  const figures = doc.createElement('div');
  const spikeBox = doc.createElement('div');
  spikeBox.className = 'perf-spikes';
  element.append(figures, spikeBox);
  container.append(element);

  const spikes: Spike[] = [];
  let visible = false;
  let lastRefresh = -Infinity;
  const sums = { frames: 0, frameMs: 0, worstFrame: 0, sim: 0, recon: 0, draw: 0, ticks: 0, mostTicks: 0, steps: new Map<string, number>() };
  let last: PerfSample | null = null;

  const line = (parts: Array<[string, string?]>): HTMLDivElement => {
    const row = doc.createElement('div');
    for (const [text, colour] of parts) {
      const span = doc.createElement('span');
      span.textContent = text;
      if (colour) span.style.color = colour;
      row.append(span);
    }
    return row;
  };
  const refresh = (t: number): void => {
    const n = Math.max(1, sums.frames);
    const meanFrame = sums.frameMs / n;
    const fps = meanFrame > 0 ? 1000 / meanFrame : 0;
    const info = (last?.info ?? {}) as { render?: { calls?: number; triangles?: number } };
    const sizes = last?.sizes ?? {};
    const rows: HTMLElement[] = [
      line([['KELMARN PERF', '#bcd9ff'], ['  F3', '#7a8a9a']]),
      line([['fps '], [fps.toFixed(0), figureColour('fps', fps)], [`  frame ${meanFrame.toFixed(1)}ms ▲`], [sums.worstFrame.toFixed(1), figureColour('worstFrame', sums.worstFrame)]]),
      line([[`sim ${(sums.sim / n).toFixed(2)}ms  ticks/f ${(sums.ticks / n).toFixed(2)} ▲`], [String(sums.mostTicks), figureColour('ticks', sums.mostTicks)]]),
      line([[`recon ${(sums.recon / n).toFixed(2)}ms  draws ${compactNumber(info.render?.calls ?? 0)}`]]),
      line([[`draw ${(sums.draw / n).toFixed(2)}ms  tris ${compactNumber(info.render?.triangles ?? 0)}`]]),
      line([['── collections ──', '#7a8a9a']]),
      line([[
        `jobs ${compactNumber(sizes.jobs ?? 0)} tasks ${compactNumber(sizes.tasks ?? 0)} struct ${compactNumber(sizes.structures ?? 0)} ` +
        `doors ${compactNumber(sizes.doors ?? 0)} plots ${compactNumber(sizes.plots ?? 0)} fish ${compactNumber(sizes.spots ?? 0)} ` +
        `logs ${compactNumber(sizes.logs ?? 0)} scene ${compactNumber(last?.sceneChildren ?? 0)}`,
      ]]),
    ];
    if (sums.sim / n > 0.05) {
      rows.push(line([['── sim systems ──', '#7a8a9a']]));
      const top = [...sums.steps.entries()].sort((a, b) => b[1] - a[1]).slice(0, 3);
      for (const [name, total] of top) rows.push(line([[`${name} `], [`${(total / n).toFixed(2)}ms`, figureColour('step', total / n)]]));
    }
    figures.replaceChildren(...rows);
    const spikeRows: HTMLElement[] = [line([[`── recent spikes ──${spikes.length > 0 ? ` (${spikes.length})` : ''}`, '#7a8a9a']])];
    if (spikes.length === 0) spikeRows.push(line([['none yet', '#7a8a9a']]));
    for (const spike of [...spikes].reverse()) {
      spikeRows.push(line([
        [`d${spike.day} ${spikeAge(t - spike.last)}${spike.count > 1 ? ` ×${spike.count}` : ''} `],
        [spike.kind.toUpperCase(), KIND_COLOURS[spike.kind]],
        [` f${spike.frameMs.toFixed(0)} `],
        [`s${spike.simMs.toFixed(0)} `, spike.kind === 'sim' ? KIND_COLOURS.sim : undefined],
        [`r${spike.reconMs.toFixed(0)} `, spike.kind === 'recon' ? KIND_COLOURS.recon : undefined],
        [`d${spike.drawMs.toFixed(0)}`, spike.kind === 'draw' ? KIND_COLOURS.draw : undefined],
      ]));
      if (spike.kind === 'sim' && spike.steps.length > 0) {
        spikeRows.push(line([[`   ${spike.steps.map(([name, ms]) => `${name} ${ms.toFixed(1)}`).join('  ')}`, '#7a8a9a']]));
      }
    }
    spikeBox.replaceChildren(...spikeRows);
    sums.frames = 0;
    sums.frameMs = sums.worstFrame = sums.sim = sums.recon = sums.draw = sums.ticks = sums.mostTicks = 0;
    sums.steps.clear();
    lastRefresh = t;
  };

  const setVisible = (next: boolean): void => {
    visible = next;
    element.hidden = !next;
    if (next) refresh(now());
  };
  return {
    sample(sample) {
      const t = now();
      recordSpike(spikes, sample, t);
      last = sample;
      const frameMs = sample.frameDt * 1000;
      sums.frames += 1;
      sums.frameMs += frameMs;
      sums.worstFrame = Math.max(sums.worstFrame, frameMs);
      sums.sim += sample.simMs;
      sums.recon += sample.reconcileMs;
      sums.draw += sample.renderMs;
      sums.ticks += sample.ticks;
      sums.mostTicks = Math.max(sums.mostTicks, sample.ticks);
      for (const [name, ms] of sample.systems) sums.steps.set(name, (sums.steps.get(name) ?? 0) + ms);
      if (visible && t - lastRefresh >= REFRESH_MS) refresh(t);
    },
    toggle() {
      setVisible(!visible);
      return visible;
    },
    setVisible,
    get visible() { return visible; },
    spikes,
    dispose() {
      element.remove();
    },
  };
}

// The page's one frame loop: scale the frame time, update the session, run the per-frame checks,
// render, hand a performance sample over, and warn about simulation spikes. The loop does not clamp
// dt; the engine's clock does (at most 0.25 s of game time per frame).

import type { SpeedControl } from './speed';

export interface PerfSample {
  frameDt: number;
  simMs: number;
  reconcileMs: number;
  renderMs: number;
  ticks: number;
  systems: Map<string, number>;
  info: unknown;
  sceneChildren: number;
  sizes: Record<string, number> | null;
  day: number;
}

/** What the frame loop needs of a session. */
export interface FrameSession {
  /** dt: game seconds (scaled); speed: the multiplier this frame ran at, 0 while time stands still. */
  update(dt: number, speed: number): void;
  tutorialHalting(): boolean;
  readonly day: number;
  /** This frame's simulation figures, filled by update. */
  readonly perf: { simMs: number; ticks: number; systems: Map<string, number> };
  perfSizes(): Record<string, number>;
}

export interface FrameLoopDeps {
  requestFrame(callback: (t: number) => void): void;
  now(): number;
  getSession(): FrameSession | null;
  isStarted(): boolean;
  speed: Pick<SpeedControl, 'paused' | 'speed'>;
  render(): { info?: unknown; sceneChildren?: number } | void;
  autosaveCheck?(): void;
  gameOverPoll?(): void;
  perfSample?(sample: PerfSample): void;
  warn(message: string): void;
}

export const SIM_SPIKE_MS = 30;
export const SIM_SPIKE_SPACING_MS = 500;

export interface FrameLoop {
  /** Takes t (ms) as the last frame time and requests the first frame. */
  start(t: number): void;
  frame(t: number): void;
  /** No more frames: the page is closing, and drawing would only hold up the save before the quit. */
  stop(): void;
}

export function createFrameLoop(deps: FrameLoopDeps): FrameLoop {
  let lastFrameTime = 0;
  let lastSpikeWarning = -Infinity;
  let stopped = false;

  const frame = (t: number): void => {
    if (stopped) return;
    const dt = (t - lastFrameTime) / 1000;
    lastFrameTime = t;
    const session = deps.getSession();
    let updateMs = 0;
    if (session) {
      const running = deps.isStarted() && !deps.speed.paused && !session.tutorialHalting();
      const speed = running ? deps.speed.speed : 0;
      const start = deps.now();
      session.update(running ? dt * speed : 0, speed);
      updateMs = deps.now() - start;
    }
    deps.autosaveCheck?.();
    deps.gameOverPoll?.();
    const renderStart = deps.now();
    const rendered = deps.render() ?? {};
    const renderMs = deps.now() - renderStart;

    if (session) {
      const { simMs, ticks, systems } = session.perf;
      const sizes = session.perfSizes();
      const sample: PerfSample = {
        frameDt: dt,
        simMs,
        reconcileMs: updateMs - simMs,
        renderMs,
        ticks,
        systems,
        info: rendered.info ?? null,
        sceneChildren: rendered.sceneChildren ?? 0,
        sizes,
        day: session.day,
      };
      deps.perfSample?.(sample);
      if (simMs > SIM_SPIKE_MS && t - lastSpikeWarning > SIM_SPIKE_SPACING_MS) {
        lastSpikeWarning = t;
        deps.warn(formatSimSpike(sample));
      }
    }
    deps.requestFrame(frame);
  };

  return {
    start(t) {
      lastFrameTime = t;
      deps.requestFrame(frame);
    },
    frame,
    stop() {
      stopped = true;
    },
  };
}

/** The sim-spike warning: the frame's figures, the six slowest steps and the session's sizes. */
export function formatSimSpike(sample: PerfSample): string {
  const perTick = (sample.simMs / Math.max(1, sample.ticks)).toFixed(1);
  let text =
    `[kelmarn sim-spike] sim=${Math.round(sample.simMs)}ms ticks=${sample.ticks} (~${perTick}ms/tick)` +
    `  recon=${Math.round(sample.reconcileMs)}ms  draw=${Math.round(sample.renderMs)}ms`;
  const slowest = [...sample.systems.entries()].sort((a, b) => b[1] - a[1]).slice(0, 6);
  text += '\n  systems: ' + slowest.map(([name, ms]) => `${name} ${ms.toFixed(1)}ms`).join('  ');
  if (sample.sizes && Object.keys(sample.sizes).length > 0) {
    text += '\n  sizes: ' + Object.entries(sample.sizes).map(([key, value]) => `${key}=${value}`).join(' ');
  }
  return text;
}

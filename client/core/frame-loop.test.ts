import { beforeAll, describe, expect, it } from 'vitest';
import type { EngineModule } from '../engine/engine';
import { loadEngineForNode } from '../engine/node-loader';
import { createFrameLoop, formatSimSpike, type FrameLoopDeps, type PerfSample } from './frame-loop';
import { createGameSession, type GameSession } from './session';
import { createSpeedControl } from './speed';

let engine: EngineModule;
beforeAll(async () => {
  engine = await loadEngineForNode();
});

/** A page around a real session, with frames driven by hand. */
function harness(options: { halting?: () => boolean } = {}) {
  const session: GameSession = createGameSession({ engine, seed: 12345 });
  const halting = options.halting ?? (() => false);
  const frameSession = { ...session, update: session.update, tutorialHalting: halting, get day() { return session.day; }, perf: session.perf, perfSizes: session.perfSizes };
  let started = false;
  let pending: ((t: number) => void) | null = null;
  const warnings: string[] = [];
  const samples: PerfSample[] = [];
  const speed = createSpeedControl(() => true);
  const deps: FrameLoopDeps = {
    requestFrame: (callback) => { pending = callback; },
    now: () => 0,
    getSession: () => frameSession,
    isStarted: () => started,
    speed,
    render: () => ({ sceneChildren: 3 }),
    perfSample: (sample) => samples.push(sample),
    warn: (message) => warnings.push(message),
  };
  const loop = createFrameLoop(deps);
  loop.start(1000);
  const frameAt = (t: number): void => {
    const callback = pending;
    pending = null;
    callback?.(t);
  };
  return { session, speed, loop, frameAt, warnings, samples, start: () => { started = true; } };
}

describe('frame loop', () => {
  it('keeps game time still before Play and while paused, and scales it by the speed', () => {
    const page = harness();
    const before = page.session.simulation.elapsed;
    page.frameAt(1100);
    expect(page.session.simulation.elapsed).toBe(before);

    page.start();
    page.frameAt(1200); // 0.1 s at speed 1 → 3 steps
    expect(page.session.simulation.tickCount).toBe(1800 + 3);

    page.speed.setSpeed(4);
    page.frameAt(1250); // 0.05 s × 4 = 0.2 s → 6 steps
    expect(page.session.simulation.tickCount).toBe(1800 + 3 + 6);

    page.speed.togglePause();
    page.frameAt(1350);
    expect(page.session.simulation.tickCount).toBe(1800 + 9);
    expect(page.samples.at(-1)?.frameDt).toBeCloseTo(0.1, 12);
  });

  it('advances at most 0.25 s of game time after a long stall', () => {
    const page = harness();
    page.start();
    page.speed.setSpeed(4);
    const before = page.session.simulation.elapsed;
    page.frameAt(6000); // 5 s × 4, capped at 0.25 s: 7 whole steps, the rest waits in the clock
    expect(page.session.simulation.tickCount).toBe(1800 + 7);
    expect(page.session.simulation.elapsed - before).toBeLessThanOrEqual(0.25);
  });

  it('holds game time while a tutorial tip waits', () => {
    let halting = true;
    const page = harness({ halting: () => halting });
    page.start();
    page.frameAt(1100);
    expect(page.session.simulation.tickCount).toBe(1800);
    halting = false;
    page.frameAt(1200);
    expect(page.session.simulation.tickCount).toBe(1803);
  });

  it('draws nothing more once stopped for the close, not even the frame already asked for', () => {
    const page = harness();
    page.start();
    page.frameAt(1100);
    const samples = page.samples.length;
    page.loop.stop();
    page.frameAt(1200);
    page.frameAt(1300);
    expect(page.samples.length).toBe(samples);
    expect(page.session.simulation.tickCount).toBe(1803);
  });

  it('formats the sim-spike warning with the six slowest steps and the sizes', () => {
    const systems = new Map([
      ['a', 1], ['b', 9.25], ['c', 3], ['d', 4], ['e', 5], ['f', 6], ['g', 7],
    ]);
    const text = formatSimSpike({
      frameDt: 0.016, simMs: 35.4, reconcileMs: 2.6, renderMs: 11.5, ticks: 4, systems, info: null,
      sceneChildren: 0, sizes: { jobs: 3, tasks: 1 }, day: 2,
    });
    expect(text).toBe(
      '[kelmarn sim-spike] sim=35ms ticks=4 (~8.8ms/tick)  recon=3ms  draw=12ms\n' +
        '  systems: b 9.3ms  g 7.0ms  f 6.0ms  e 5.0ms  d 4.0ms  c 3.0ms\n' +
        '  sizes: jobs=3 tasks=1',
    );
  });
});

describe('pause and speed', () => {
  it('steps without wrapping, cycles with wrapping, and ignores everything without a session', () => {
    let live = true;
    const speed = createSpeedControl(() => live);
    let changes = 0;
    speed.onChange(() => changes++);
    speed.stepSpeed(-1);
    expect([speed.speed, changes]).toEqual([1, 0]);
    speed.stepSpeed(1);
    speed.stepSpeed(1);
    speed.stepSpeed(1);
    expect([speed.speed, changes]).toEqual([4, 2]);
    speed.cycleSpeed();
    expect(speed.speed).toBe(1);
    live = false;
    speed.togglePause();
    speed.setSpeed(2);
    speed.cycleSpeed();
    expect([speed.paused, speed.speed]).toEqual([false, 1]);
    live = true;
    speed.togglePause();
    speed.setSpeed(4);
    speed.reset();
    expect([speed.paused, speed.speed]).toEqual([false, 1]);
  });
});

// The browser tests' hook on window, built only into the e2e build: read the clock and the page's
// state, and advance the game by fixed steps without waiting for frames (software WebGL is slow).
// Other modules add their own readouts through registerReadout instead of growing this file.

import type { TutorialStorage } from '../persistence/tutorial-storage';
import type { GameSession } from './session';
import type { SpeedControl } from './speed';

export interface TestHook {
  readonly ready: boolean;
  state(): { started: boolean; paused: boolean; speed: number };
  clock(): { elapsed: number; tickCount: number; day: number; secondsIntoDay: number } | null;
  /** Runs n fixed steps of game time now, as n frames of exactly one step would. */
  advance(steps: number): void;
  read(name: string): unknown;
  registerReadout(name: string, readout: () => unknown): void;
  /** The page's restart: a new game from the seed (a fresh one when omitted). */
  restart(seed?: number): void;
  /** Saves now and waits; false when nothing was saved (before Play, game over, a failed write). */
  flushSave(): Promise<boolean>;
  requestSave(): void;
  /** The tutorial's storage adapter. */
  tutorialStorage(): TutorialStorage;
}

export interface TestHookPage {
  getSession(): GameSession | null;
  isStarted(): boolean;
  speed: SpeedControl;
  restart(seed?: number): void;
  flushSave(): Promise<boolean>;
  requestSave(): void;
  tutorialStorage(): TutorialStorage;
}

declare global {
  interface Window {
    __kelmarn?: TestHook;
  }
}

export function installTestHook(target: Window, page: TestHookPage): TestHook {
  const readouts = new Map<string, () => unknown>();
  const hook: TestHook = {
    get ready() { return page.getSession() !== null; },
    state: () => ({ started: page.isStarted(), paused: page.speed.paused, speed: page.speed.speed }),
    clock() {
      const session = page.getSession();
      if (!session) return null;
      const { elapsed, tickCount, day, secondsIntoDay } = session.simulation;
      return { elapsed, tickCount, day, secondsIntoDay };
    },
    advance(steps) {
      const session = page.getSession();
      for (let i = 0; session && i < steps; i++) session.update(1 / 30);
    },
    read: (name) => readouts.get(name)?.(),
    registerReadout: (name, readout) => void readouts.set(name, readout),
    restart: (seed) => page.restart(seed),
    flushSave: () => page.flushSave(),
    requestSave: () => page.requestSave(),
    tutorialStorage: () => page.tutorialStorage(),
  };
  target.__kelmarn = hook;
  return hook;
}

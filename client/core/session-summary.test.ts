// The session's game over summary over the real engine: tasks counted as they finish (the queue drops
// finished tasks at once, so counting what is left would read 0), and the tutorial's hold on time
// through the interface's halting. The cause at game over is checked in the browser (screens.e2e).

import { beforeAll, describe, expect, it } from 'vitest';
import type { EngineModule } from '../engine/engine';
import { loadEngineForNode } from '../engine/node-loader';
import { createGameSession } from './session';

let engine: EngineModule;
beforeAll(async () => {
  engine = await loadEngineForNode();
});

describe('the session summary', () => {
  it('counts finished tasks and follows the interface\'s halting', () => {
    let halting = true;
    const session = createGameSession({ engine, seed: 12345, ui: () => ({ update() {}, halting: () => halting, dispose() {} }) });
    try {
      expect(session.tutorialHalting()).toBe(true);
      halting = false;
      expect(session.tutorialHalting()).toBe(false);
      const { colony } = session.simulation;
      const x = Math.round(colony.rowValue(0, 'x'));
      const y = Math.round(colony.rowValue(0, 'y'));
      session.simulation.runCommand('addTestJobs', { type: 'forage', tiles: `${x},${y}`, yield: 1 });
      for (let i = 0; i < 60 * 30 && session.summary.tasksCompleted === 0; i++) session.update(1 / 30);
      expect(session.summary.tasksCompleted).toBe(1);
      expect(session.simulation.colony.tasks()).toHaveLength(0);
      expect(session.summary.cause).toBeNull();

    } finally {
      session.dispose();
    }
  });
});

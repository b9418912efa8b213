// One game's tutorial over the real engine: the context from the frame block, welcome only after Play,
// a rising hunger, the first death named in its tip, and the game over summary's figures.

import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { createSimulation, type EngineModule, type EngineSimulation } from '../../engine/engine';
import { createEventBus } from '../../engine/events';
import { TUTORIAL_KEY } from '../../persistence/storage';
import { loadEngineForNode } from '../../engine/node-loader';
import { createSessionTutorial } from './session-tutorial';
import type { TipText } from './tutorial-texts';

let engine: EngineModule;
const open: EngineSimulation[] = [];
beforeAll(async () => {
  engine = await loadEngineForNode();
});
afterEach(() => {
  for (const game of open.splice(0)) game.dispose();
});

function setUp(options: { started: boolean; restored?: boolean; stored?: string | null }) {
  const game = createSimulation(engine, { seed: 12345, width: 64, height: 64 });
  open.push(game);
  const events = createEventBus();
  let text: string | null = options.stored ?? null;
  const storage = { getItem: (key: string) => (key === TUTORIAL_KEY ? text : null), setItem: (_key: string, value: string) => void (text = value) };
  const shown: Array<TipText | null> = [];
  const state = { started: options.started };
  const tutorial = createSessionTutorial({
    container: null as never,
    simulation: game,
    events,
    storage,
    isStarted: () => state.started,
    restored: options.restored ?? false,
    makeView: () => ({ drawObjectives() {}, drawHistory() {}, drawDismissed() {}, showTip: (tip) => void shown.push(tip), dispose() {} }),
  });
  const frame = (dt = 0): void => {
    game.update(dt);
    events.dispatch(game.drainEvents());
    tutorial.update();
  };
  return { game, tutorial, shown, frame, state, stored: () => text };
}

describe('the session tutorial', () => {
  it('arms welcome only after Play, and holds time until it is read', () => {
    const { tutorial, frame, state, shown } = setUp({ started: false });
    frame();
    expect(tutorial.isHalting()).toBe(false);
    state.started = true;
    frame();
    expect(shown.map((tip) => tip?.id)).toEqual(['welcome']);
    expect(tutorial.isHalting()).toBe(true);
  });

  it('a restored game without stored progress shows no tips', () => {
    const { tutorial, frame, stored } = setUp({ started: true, restored: true });
    frame();
    expect(tutorial.isHalting()).toBe(false);
    expect(JSON.parse(stored()!).seenTips).toContain('first-death');
  });

  it('reads objectives from the frame block, raises hunger once, and names the dead in the first-death tip', () => {
    const { game, tutorial, frame, shown } = setUp({ started: true, stored: '{"seenTips":["welcome"]}' });
    frame();
    // The starting stockpile and colonists are the baselines, not goals reached.
    expect(tutorial.tutorial.progress.completed).toEqual([]);
    game.runCommand('grantFood', { type: 'berries', amount: 3 });
    frame();
    expect(tutorial.tutorial.progress.completed).toEqual(['gather-food']);
    const id = game.colony.rowValue(0, 'id');
    game.runCommand('setStat', { id, stat: 'hunger', n: 120 });
    frame();
    frame();
    expect(tutorial.tutorial.queue.map((tip) => tip.id)).toEqual(['first-hunger']);
    game.runCommand('setStat', { id, stat: 'health', n: 0 });
    frame(0.1);
    const death = tutorial.tutorial.queue.find((tip) => tip.id === 'first-death');
    expect(death?.body).toMatch(/^.+ (starved to death|died)\. Look at what failed/);
    expect(shown[0]?.id).toBe('first-hunger');
  });
});

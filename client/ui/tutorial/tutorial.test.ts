import { describe, expect, it, vi } from 'vitest';
import { TUTORIAL_KEY } from '../../persistence/storage';
import type { TutorialStorage } from '../../persistence/tutorial-storage';
import { markAllTipsSeenIfEmpty, parseProgress } from './progress';
import { createTipTriggers, type TipConditions } from './tip-triggers';
import { createTutorial, type TutorialActions, type TutorialView } from './tutorial';
import { TIPS, deathTipBody, tipById, type TipText, type TutorialContext } from './tutorial-texts';

function memoryStorage(initial: string | null = null): TutorialStorage & { text: string | null; writes: number } {
  const store = {
    text: initial,
    writes: 0,
    getItem: (key: string) => (key === TUTORIAL_KEY ? store.text : null),
    setItem(key: string, value: string) {
      if (key !== TUTORIAL_KEY) return;
      store.text = value;
      store.writes += 1;
    },
  };
  return store;
}

const emptyContext = (): TutorialContext => ({
  foodUnits: 0, farmPlotCount: 0, woodUnits: 0, timberUnits: 0, stockpileCount: 1, stockpileBaseline: 1,
  hasFueledFire: false, bedCount: 0, colonistCount: 4, colonistBaseline: 4, stationCount: 0, hasShelter: false,
});

/** A tutorial with a recording view in place of the page's elements. */
function tutorialWith(storage = memoryStorage(), state = { gameOver: false, context: emptyContext() }) {
  const shown: Array<TipText | null> = [];
  let actions: TutorialActions | null = null;
  const view: TutorialView = {
    drawObjectives() {},
    drawHistory() {},
    drawDismissed() {},
    showTip: (tip) => void shown.push(tip),
    dispose() {},
  };
  const onReplay = vi.fn();
  const tutorial = createTutorial(
    { container: null as never, context: () => state.context, storage, isGameOver: () => state.gameOver, onReplay, warn: () => {} },
    (a) => {
      actions = a;
      return view;
    },
  );
  return { tutorial, shown, actions: actions!, storage, state, onReplay };
}

describe('loading the stored progress', () => {
  it.each([
    ['nothing stored', null, { dismissed: false, completed: [], seenTips: [], tipsHistory: [] }, false],
    ['not JSON', '{oops', { dismissed: false, completed: [], seenTips: [], tipsHistory: [] }, true],
    ['a list, not a record', '[1,2]', { dismissed: false, completed: [], seenTips: [], tipsHistory: [] }, true],
    ['dismissed only when true', '{"dismissed":"yes"}', { dismissed: false, completed: [], seenTips: [], tipsHistory: [] }, false],
    [
      'only text entries kept',
      '{"dismissed":true,"completed":["beds",3,null,"chop-tree"],"seenTips":"welcome"}',
      { dismissed: true, completed: ['beds', 'chop-tree'], seenTips: [], tipsHistory: [] },
      false,
    ],
    [
      'history entries need a text id; other fields become empty text',
      '{"tipsHistory":[{"id":"welcome","title":"W","body":"B"},{"id":7},{"title":"x"},null,{"id":"first-hunger","title":5}]}',
      {
        dismissed: false, completed: [], seenTips: [],
        tipsHistory: [{ id: 'welcome', title: 'W', body: 'B' }, { id: 'first-hunger', title: '', body: '' }],
      },
      false,
    ],
  ])('%s', (_name, text, progress, bad) => {
    expect(parseProgress(text)).toEqual({ progress, bad });
  });

  it('warns once about unreadable progress and starts fresh', () => {
    const warn = vi.fn();
    const tutorial = createTutorial(
      { container: null as never, context: emptyContext, storage: memoryStorage('nope'), isGameOver: () => false, onReplay() {}, warn },
      () => ({ drawObjectives() {}, drawHistory() {}, drawDismissed() {}, showTip() {}, dispose() {} }),
    );
    expect(warn).toHaveBeenCalledTimes(1);
    expect(tutorial.progress.seenTips).toEqual([]);
  });

  it('a restored game without stored progress stores every tip as seen, and leaves existing progress alone', () => {
    const empty = memoryStorage();
    markAllTipsSeenIfEmpty(empty);
    expect(parseProgress(empty.text).progress.seenTips).toEqual(TIPS.map((tip) => tip.id));
    const kept = memoryStorage('{"seenTips":["welcome"]}');
    markAllTipsSeenIfEmpty(kept);
    expect(kept.text).toBe('{"seenTips":["welcome"]}');
    expect(kept.writes).toBe(0);
  });
});

describe('arming tips', () => {
  it.each([
    ['no tip', null, false],
    ['no id', { title: 'x' }, false],
    ['an empty id', { id: '' }, false],
    ['a tip already seen', { id: 'welcome' }, false],
    ['a tip already queued', { id: 'first-hunger' }, false],
    ['a new tip', { id: 'first-wolf', title: 'T', body: 'B' }, true],
  ])('%s', (_name, tip, queued) => {
    const { tutorial } = tutorialWith(memoryStorage('{"seenTips":["welcome"]}'));
    tutorial.armTip({ id: 'first-hunger', title: 'H', body: 'h' });
    expect(tutorial.armTip(tip as Partial<TipText> | null)).toBe(queued);
  });

  it('two tips in one frame: the first shows, Got it shows the second at once, and time stays held until both are read', () => {
    const { tutorial, shown, actions, storage } = tutorialWith();
    tutorial.armTip(tipById('welcome'));
    tutorial.armTip({ ...tipById('first-death')!, body: deathTipBody('Ada', 'starved to death') });
    expect(tutorial.isHalting()).toBe(true);
    expect(shown.map((tip) => tip?.id)).toEqual(['welcome']);
    actions.gotIt();
    expect(tutorial.isHalting()).toBe(true);
    expect(shown.map((tip) => tip?.id)).toEqual(['welcome', 'first-death']);
    expect(shown[1]!.body.startsWith('Ada starved to death. Look at what failed')).toBe(true);
    actions.gotIt();
    expect(tutorial.isHalting()).toBe(false);
    expect(shown.at(-1)).toBeNull();
    const saved = parseProgress(storage.text).progress;
    expect(saved.seenTips).toEqual(['welcome', 'first-death']);
    // The history keeps the generic body, not the named one.
    expect(saved.tipsHistory[1]).toEqual(tipById('first-death'));
    expect(tutorial.armTip(tipById('welcome'))).toBe(false);
  });

  it('after game over a tip queues but neither shows nor holds time', () => {
    const { tutorial, shown, state } = tutorialWith();
    state.gameOver = true;
    expect(tutorial.armTip(tipById('first-death'))).toBe(true);
    tutorial.update();
    expect(tutorial.queue).toHaveLength(1);
    expect(tutorial.isHalting()).toBe(false);
    expect(shown).toEqual([]);
  });

  it('a queued tip that was never acknowledged is not saved', () => {
    const { tutorial, storage } = tutorialWith();
    tutorial.armTip(tipById('welcome'));
    tutorial.update();
    expect(storage.text).toBeNull();
  });
});

describe('objectives', () => {
  it('complete in the order reached, are saved, and stay completed when the condition is lost', () => {
    const { tutorial, state, storage } = tutorialWith();
    tutorial.update();
    expect(storage.writes).toBe(0);
    state.context = { ...emptyContext(), woodUnits: 3, bedCount: 4 };
    tutorial.update();
    state.context = { ...emptyContext(), foodUnits: 1, colonistCount: 3 };
    tutorial.update();
    expect(tutorial.progress.completed).toEqual(['chop-tree', 'beds', 'gather-food']);
    expect(parseProgress(storage.text).progress.completed).toEqual(['chop-tree', 'beds', 'gather-food']);
  });

  it.each([
    ['one more stockpile section than at the start', { stockpileCount: 3, stockpileBaseline: 2 }, 'expand-stockpiles', true],
    ['as many sections as at the start', { stockpileCount: 2, stockpileBaseline: 2 }, 'expand-stockpiles', false],
    ['beds for fewer colonists than at the start', { colonistCount: 3, colonistBaseline: 4, bedCount: 3 }, 'beds', false],
    ['no colonists left', { colonistCount: 0, colonistBaseline: 0, bedCount: 0 }, 'beds', false],
    ['a fire with fuel', { hasFueledFire: true }, 'build-fire', true],
    ['a sheltered fireplace', { hasShelter: true }, 'build-shelter', true],
  ])('%s', (_name, change, id, done) => {
    const { tutorial, state } = tutorialWith();
    state.context = { ...emptyContext(), ...change };
    tutorial.update();
    expect(tutorial.progress.completed.includes(id)).toBe(done);
  });

  it('Replay gives fresh progress, saves it, and tells the session', () => {
    const { tutorial, actions, storage, state, onReplay } = tutorialWith(memoryStorage('{"completed":["beds"],"seenTips":["welcome"]}'));
    state.context = { ...emptyContext(), foodUnits: 0 };
    actions.hide();
    expect(parseProgress(storage.text).progress.dismissed).toBe(true);
    actions.replay();
    expect(onReplay).toHaveBeenCalledTimes(1);
    expect(parseProgress(storage.text).progress).toEqual({ dismissed: false, completed: [], seenTips: [], tipsHistory: [] });
    expect(tutorial.armTip(tipById('welcome'))).toBe(true);
  });
});

describe('tip triggers', () => {
  const quiet: TipConditions = { hungry: false, winterNear: false, storageFull: false, night: false, stationBuilt: false };

  it('welcome every frame; a rising condition arms once, again only after it fell', () => {
    const triggers = createTipTriggers();
    expect(triggers.evaluate(quiet)).toEqual(['welcome']);
    expect(triggers.evaluate({ ...quiet, night: true })).toEqual(['welcome', 'first-nightfall']);
    expect(triggers.evaluate({ ...quiet, night: true })).toEqual(['welcome']);
    expect(triggers.evaluate(quiet)).toEqual(['welcome']);
    expect(triggers.evaluate({ ...quiet, night: true, hungry: true })).toEqual(['welcome', 'first-hunger', 'first-nightfall']);
  });

  it('conditions already true on the first frame rise then (they start false)', () => {
    const triggers = createTipTriggers();
    expect(triggers.evaluate({ hungry: true, winterNear: true, storageFull: true, night: true, stationBuilt: true })).toEqual([
      'welcome', 'first-hunger', 'winter-incoming', 'storage-full', 'first-nightfall', 'first-station-built',
    ]);
  });

  it('Replay during the night does not raise nightfall until the next night', () => {
    const triggers = createTipTriggers();
    triggers.evaluate(quiet);
    triggers.remember({ ...quiet, night: true });
    expect(triggers.evaluate({ ...quiet, night: true })).toEqual(['welcome']);
    triggers.evaluate(quiet);
    expect(triggers.evaluate({ ...quiet, night: true })).toEqual(['welcome', 'first-nightfall']);
  });
});

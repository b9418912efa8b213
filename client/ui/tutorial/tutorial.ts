// The tutorial: the Getting Started panel (objectives that tick themselves off, the tips seen so far,
// hide and replay) and the tip modal. A queued tip holds game time until its "Got it" (isHalting), except
// after game over, when tips still queue but neither show nor halt. Progress goes through the tutorial
// storage only. Texts come from data and reach the page through textContent.

import type { TutorialStorage } from '../../persistence/tutorial-storage';
import { freshProgress, loadProgress, saveProgress, type TutorialProgress } from './progress';
import { OBJECTIVES, tipById, type TipText, type TutorialContext } from './tutorial-texts';
import type { TipKeyGuard } from './tip-key-guard';

export interface TutorialOptions {
  container: HTMLElement;
  /** Read once a frame by update. */
  context(): TutorialContext;
  storage: TutorialStorage;
  isGameOver(): boolean;
  /** Replay was pressed: the session takes the current conditions as already seen. */
  onReplay(): void;
  /** The page's key guard that swallows keys while a tip is shown. */
  keyGuard?: TipKeyGuard;
  warn?: (message: string) => void;
}

export interface Tutorial {
  /** Queues a tip; false when it has no id, was seen, or is already queued. */
  armTip(tip: Partial<TipText> | null | undefined): boolean;
  isHalting(): boolean;
  update(): void;
  /** The tips waiting, the first on screen. */
  readonly queue: readonly TipText[];
  readonly progress: Readonly<TutorialProgress>;
  dispose(): void;
}

/** What the tutorial draws; the page's is built from DOM elements, tests use their own. */
export interface TutorialView {
  drawObjectives(completed: readonly string[]): void;
  drawHistory(history: readonly TipText[]): void;
  drawDismissed(dismissed: boolean): void;
  /** The tip on screen, or null to hide the modal; a new tip takes the focus. */
  showTip(tip: TipText | null): void;
  dispose(): void;
}

export interface TutorialActions {
  gotIt(): void;
  hide(): void;
  reopen(): void;
  replay(): void;
}

export function createTutorial(options: TutorialOptions, makeView?: (actions: TutorialActions) => TutorialView): Tutorial {
  const { storage } = options;
  let progress = loadProgress(storage, options.warn);
  const queue: TipText[] = [];
  let disposed = false;
  const save = (): void => saveProgress(storage, progress);

  let shownTip: TipText | null = null;
  const showing = (): boolean => !disposed && queue.length > 0 && !options.isGameOver();
  const refreshModal = (): void => {
    const tip = showing() ? queue[0]! : null;
    if (tip === shownTip) return;
    shownTip = tip;
    view.showTip(tip);
  };
  const actions: TutorialActions = {
    gotIt() {
      const tip = queue.shift();
      if (!tip) return;
      if (!progress.seenTips.includes(tip.id)) progress.seenTips.push(tip.id);
      // The history keeps the tip's own text, not a personalised body.
      const definition = tipById(tip.id);
      progress.tipsHistory.push({ id: tip.id, title: definition?.title ?? tip.title, body: definition?.body ?? tip.body });
      save();
      view.drawHistory(progress.tipsHistory);
      refreshModal();
    },
    hide() {
      progress.dismissed = true;
      save();
      view.drawDismissed(true);
    },
    reopen() {
      progress.dismissed = false;
      save();
      view.drawDismissed(false);
    },
    replay() {
      progress = freshProgress();
      save();
      view.drawObjectives(progress.completed);
      view.drawHistory(progress.tipsHistory);
      view.drawDismissed(progress.dismissed);
      refreshModal();
      options.onReplay();
    },
  };
  const view = (makeView ?? ((a: TutorialActions) => createTutorialDom(options.container, a, options.keyGuard)))(actions);
  view.drawObjectives(progress.completed);
  view.drawHistory(progress.tipsHistory);
  view.drawDismissed(progress.dismissed);

  return {
    armTip(tip) {
      if (!tip || typeof tip.id !== 'string' || tip.id.length === 0) return false;
      const id = tip.id;
      if (progress.seenTips.includes(id) || queue.some((queued) => queued.id === id)) return false;
      queue.push({ id, title: typeof tip.title === 'string' ? tip.title : '', body: typeof tip.body === 'string' ? tip.body : '' });
      refreshModal();
      return true;
    },
    isHalting: showing,
    update() {
      if (disposed) return;
      const context = options.context();
      let added = false;
      for (const objective of OBJECTIVES) {
        if (progress.completed.includes(objective.id) || !objective.done(context)) continue;
        progress.completed.push(objective.id);
        added = true;
      }
      if (added) {
        save();
        view.drawObjectives(progress.completed);
      }
      refreshModal();
    },
    get queue() { return queue; },
    get progress() { return progress; },
    dispose() {
      if (disposed) return;
      disposed = true;
      view.dispose();
    },
  };
}

/** The panel at the top right, the "📖 Guide" button and the tip modal. */
function createTutorialDom(container: HTMLElement, actions: TutorialActions, keyGuard: TipKeyGuard | undefined): TutorialView {
  const doc = container.ownerDocument;
  const el = <K extends keyof HTMLElementTagNameMap>(tag: K, className: string, text?: string): HTMLElementTagNameMap[K] => {
    const node = doc.createElement(tag);
    node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  };
  const button = (className: string, text: string, title?: string): HTMLButtonElement => {
    const node = el('button', className, text);
    node.type = 'button';
    if (title !== undefined) node.title = title;
    return node;
  };

  const panel = el('div', 'tutorial-panel');
  const header = el('div', 'tutorial-header');
  const collapse = button('tutorial-collapse', '▾', 'Collapse');
  const hide = button('tutorial-hide', '✕', 'Hide the guide (reopen it any time)');
  header.append(el('span', 'tutorial-heading', '📖 Getting Started'), collapse, hide);
  const body = el('div', 'tutorial-body');
  const objectiveList = el('ul', 'tutorial-objectives');
  const historyList = el('div', 'tutorial-history');
  const replay = button('tutorial-replay', '↻ Replay tutorial', 'Reset the checklist and tips so they show again');
  body.append(objectiveList, el('div', 'tutorial-history-heading', '💡 Tips you’ve seen'), historyList, replay);
  panel.append(header, body);
  const reopen = button('tutorial-reopen', '📖 Guide', 'Reopen the Getting Started guide');

  // The modal: a veil that swallows pointer presses, with the tip's box.
  const modal = el('div', 'tutorial-modal');
  modal.hidden = true;
  modal.setAttribute('role', 'dialog');
  modal.setAttribute('aria-modal', 'true');
  const box = el('div', 'tutorial-tip');
  const tipTitle = el('div', 'tutorial-tip-title');
  tipTitle.id = 'tutorial-tip-title';
  modal.setAttribute('aria-labelledby', tipTitle.id);
  const tipBody = el('div', 'tutorial-tip-body');
  const gotIt = button('tutorial-got-it', 'Got it');
  box.append(tipTitle, tipBody, gotIt);
  modal.append(box);
  const swallow = (event: Event): void => {
    if (event.target === gotIt) return;
    event.stopPropagation();
    if (event.type !== 'pointerdown') event.preventDefault();
  };
  for (const type of ['pointerdown', 'mousedown', 'click', 'dblclick', 'wheel'] as const) modal.addEventListener(type, swallow);
  container.append(panel, reopen, modal);

  let focusBefore: Element | null = null;
  gotIt.addEventListener('click', () => actions.gotIt());
  let collapsed = false;
  collapse.addEventListener('click', () => {
    collapsed = !collapsed;
    body.hidden = collapsed;
    collapse.textContent = collapsed ? '▸' : '▾';
    collapse.title = collapsed ? 'Expand' : 'Collapse';
  });
  hide.addEventListener('click', () => actions.hide());
  reopen.addEventListener('click', () => actions.reopen());
  replay.addEventListener('click', () => actions.replay());

  return {
    drawObjectives(completed) {
      objectiveList.replaceChildren(
        ...OBJECTIVES.map((objective) => {
          const done = completed.includes(objective.id);
          const item = el('li', done ? 'tutorial-objective tutorial-objective--done' : 'tutorial-objective');
          item.append(el('span', 'tutorial-check', done ? '✅' : '⬜'), el('span', 'tutorial-objective-title', objective.title));
          if (!done) item.append(el('div', 'tutorial-hint', objective.hint));
          return item;
        }),
      );
    },
    drawHistory(history) {
      if (history.length === 0) {
        historyList.replaceChildren(el('div', 'tutorial-history-empty', 'Tips appear here as the game surfaces them.'));
        return;
      }
      historyList.replaceChildren(
        ...history.map((tip) => {
          const entry = el('div', 'tutorial-history-entry');
          entry.append(el('div', 'tutorial-history-title', tip.title), el('div', 'tutorial-history-body', tip.body));
          return entry;
        }),
      );
    },
    drawDismissed(dismissed) {
      panel.hidden = dismissed;
      reopen.hidden = !dismissed;
    },
    showTip(tip) {
      if (!tip) {
        if (modal.hidden) return;
        modal.hidden = true;
        keyGuard?.release(gotIt);
        // The focus goes back where it was before the first tip took it.
        if (focusBefore instanceof HTMLElement && focusBefore.isConnected) focusBefore.focus();
        focusBefore = null;
        return;
      }
      tipTitle.textContent = tip.title;
      tipBody.textContent = tip.body;
      if (modal.hidden) focusBefore = doc.activeElement;
      modal.hidden = false;
      keyGuard?.hold(gotIt);
      gotIt.focus();
    },
    dispose() {
      keyGuard?.release(gotIt);
      panel.remove();
      reopen.remove();
      modal.remove();
    },
  };
}

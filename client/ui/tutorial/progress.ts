// The tutorial's progress as it is kept between games and runs: which objectives are done, which tips
// were acknowledged with their texts, and whether the Getting Started panel is hidden. It lives only in
// the tutorial storage (never in the game's save). Loading accepts anything: a stored text that is not
// progress gives fresh progress, and each field keeps only the entries of the right kind.

import { TUTORIAL_KEY } from '../../persistence/storage';
import type { TutorialStorage } from '../../persistence/tutorial-storage';
import { TIPS, type TipText } from './tutorial-texts';

export interface TutorialProgress {
  dismissed: boolean;
  completed: string[];
  seenTips: string[];
  tipsHistory: TipText[];
}

export function freshProgress(): TutorialProgress {
  return { dismissed: false, completed: [], seenTips: [], tipsHistory: [] };
}

const texts = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === 'string') : [];

/** Progress from its stored text; `bad` tells that a text was there but was not progress. */
export function parseProgress(text: string | null): { progress: TutorialProgress; bad: boolean } {
  if (text === null) return { progress: freshProgress(), bad: false };
  let record: unknown;
  try {
    record = JSON.parse(text);
  } catch {
    return { progress: freshProgress(), bad: true };
  }
  if (typeof record !== 'object' || record === null || Array.isArray(record)) {
    return { progress: freshProgress(), bad: true };
  }
  const fields = record as Record<string, unknown>;
  const history = Array.isArray(fields.tipsHistory) ? fields.tipsHistory : [];
  const tipsHistory: TipText[] = [];
  for (const entry of history) {
    if (typeof entry !== 'object' || entry === null) continue;
    const { id, title, body } = entry as Record<string, unknown>;
    if (typeof id !== 'string') continue;
    tipsHistory.push({ id, title: typeof title === 'string' ? title : '', body: typeof body === 'string' ? body : '' });
  }
  return {
    progress: {
      dismissed: fields.dismissed === true,
      completed: texts(fields.completed),
      seenTips: texts(fields.seenTips),
      tipsHistory,
    },
    bad: false,
  };
}

export function progressText(progress: TutorialProgress): string {
  const { dismissed, completed, seenTips, tipsHistory } = progress;
  return JSON.stringify({ dismissed, completed, seenTips, tipsHistory });
}

/** Reads the stored progress; an unreadable text gives fresh progress and one warning. */
export function loadProgress(storage: TutorialStorage, warn: (message: string) => void = console.warn): TutorialProgress {
  let text: string | null = null;
  try {
    text = storage.getItem(TUTORIAL_KEY);
  } catch {
    text = null;
  }
  const { progress, bad } = parseProgress(text);
  if (bad) warn('[kelmarn tutorial] stored progress is unreadable — starting fresh');
  return progress;
}

/** Writes the progress; a failing write is ignored (storage logs it). */
export function saveProgress(storage: TutorialStorage, progress: TutorialProgress): void {
  try {
    storage.setItem(TUTORIAL_KEY, progressText(progress));
  } catch {
    // Ignored: the tutorial goes on with its progress in memory.
  }
}

/**
 * A restored game meeting a storage without progress: a player who already played this game is not
 * stopped by tips, so every tip is stored as seen first.
 */
export function markAllTipsSeenIfEmpty(storage: TutorialStorage): void {
  let text: string | null = null;
  try {
    text = storage.getItem(TUTORIAL_KEY);
  } catch {
    text = null;
  }
  if (text !== null) return;
  saveProgress(storage, { ...freshProgress(), seenTips: TIPS.map((tip) => tip.id) });
}

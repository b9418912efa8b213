// The tutorial's storage adapter: the progress text read at start-up, kept in memory, with every new
// text written through to save storage. Only the one tutorial key is ever used with it.

import { TUTORIAL_KEY } from './storage';

export interface TutorialStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export function createTutorialStorage(initial: string | null, write: (text: string) => Promise<unknown>): TutorialStorage {
  let text = initial;
  return {
    getItem: (key) => (key === TUTORIAL_KEY ? text : null),
    setItem(key, value) {
      if (key !== TUTORIAL_KEY) return;
      text = value;
      // Failures are caught and logged by storage; the in-memory text stays current either way.
      void write(value);
    },
  };
}

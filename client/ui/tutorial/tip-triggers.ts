// When the tutorial's tips are raised. "welcome" is armed on every frame after Play (once seen it is
// ignored). The others rise: each arms its tip only on a frame where its condition holds and did not on
// the frame before; the remembered conditions start false with the session, so a condition already true
// at the first frame after Play raises its tip then. Replay takes the current conditions as seen, so
// what already holds does not raise its tip again at once.

export interface TipConditions {
  /** Some colonist's hunger has reached 100. */
  hungry: boolean;
  /** The season is fall or winter. */
  winterNear: boolean;
  /** Some colonist stands idle with goods it cannot store. */
  storageFull: boolean;
  /** The day's phase is night. */
  night: boolean;
  /** A crafting station exists. */
  stationBuilt: boolean;
}

/** Each rising condition and the tip it raises. */
export const RISING_TIPS: ReadonlyArray<readonly [keyof TipConditions, string]> = [
  ['hungry', 'first-hunger'],
  ['winterNear', 'winter-incoming'],
  ['storageFull', 'storage-full'],
  ['night', 'first-nightfall'],
  ['stationBuilt', 'first-station-built'],
];

export interface TipTriggers {
  /** The tip ids to arm this frame, "welcome" first. */
  evaluate(now: TipConditions): string[];
  /** Takes the conditions as already seen (Replay). */
  remember(now: TipConditions): void;
}

export function createTipTriggers(): TipTriggers {
  const last: TipConditions = { hungry: false, winterNear: false, storageFull: false, night: false, stationBuilt: false };
  return {
    evaluate(now) {
      const armed = ['welcome'];
      for (const [condition, tip] of RISING_TIPS) {
        if (now[condition] && !last[condition]) armed.push(tip);
        last[condition] = now[condition];
      }
      return armed;
    },
    remember(now) {
      Object.assign(last, now);
    },
  };
}

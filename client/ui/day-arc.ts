// The day arc and the compass above the clock box, as pure functions of the time of day and the camera's
// heading: where each mark sits, in degrees from the top. The clock box draws them in SVG.

/** Degrees of arc per whole day. */
export const ARC_DEGREES_PER_DAY = 100;
/** A point of the day is drawn only while it lies within this much of a day of now. */
export const ARC_VISIBLE_DAYS = 0.4;
/** No eighth-of-the-day tick within this much of a day of the sun or moon mark. */
export const TICK_CLEARANCE = 0.06;
/** The arc is redrawn when the day fraction moves by one of these steps. */
export const ARC_STEPS_PER_DAY = 2048;

/** Where morning and night begin, as fractions of the day (the night is longer in winter). */
export function sunAndMoon(season: string): { sun: number; moon: number } {
  return { sun: 0, moon: season === 'winter' ? 0.6 : 0.8 };
}

/** (f − now) wrapped to the nearest day: in [−0.5, 0.5). */
export function dayOffset(f: number, now: number): number {
  const d = (f - now) % 1;
  const wrapped = d < -0.5 ? d + 1 : d >= 0.5 ? d - 1 : d;
  return wrapped;
}

/** The angle of a point of the day on the arc, or null while it is too far from now to show. */
export function arcAngle(f: number, now: number): number | null {
  const offset = dayOffset(f, now);
  return Math.abs(offset) <= ARC_VISIBLE_DAYS ? offset * ARC_DEGREES_PER_DAY : null;
}

/** Distance between two points of the day, around the day. */
function dayDistance(a: number, b: number): number {
  return Math.abs(dayOffset(a, b));
}

export interface ArcMarks {
  sun: number | null;
  moon: number | null;
  /** The eighths' ticks that show, as angles. */
  ticks: number[];
}

export function dayArcMarks(now: number, season: string): ArcMarks {
  const { sun, moon } = sunAndMoon(season);
  const ticks: number[] = [];
  for (let k = 0; k < 8; k++) {
    const f = k / 8;
    if (dayDistance(f, sun) < TICK_CLEARANCE || dayDistance(f, moon) < TICK_CLEARANCE) continue;
    const angle = arcAngle(f, now);
    if (angle !== null) ticks.push(angle);
  }
  return { sun: arcAngle(sun, now), moon: arcAngle(moon, now), ticks };
}

/** The arc's redraw key: the day fraction in steps of 1/2048. */
export function arcStep(now: number): number {
  return Math.floor(now * ARC_STEPS_PER_DAY);
}

// ---- compass ----

export const COMPASS_TICK_DEGREES = 15;
export const COMPASS_COMPRESSION = 0.62;
/** Marks are drawn only within this many degrees of the top. */
export const COMPASS_VISIBLE_DEGREES = 30;
const LETTERS: ReadonlyArray<[string, number]> = [['N', 0], ['E', 90], ['S', 180], ['W', 270]];

/**
 * The compass bearing the camera looks along, in degrees clockwise from north (north is −y on the map):
 * the camera sits at (sin yaw, cos yaw) from its target, so it looks along −yaw.
 */
export function headingFromYaw(yaw: number): number {
  const degrees = (-yaw * 180) / Math.PI;
  return ((degrees % 360) + 360) % 360;
}

/** A bearing's angle relative to the heading, in [−180, 180). */
export function relativeBearing(bearing: number, heading: number): number {
  const d = (((bearing - heading) % 360) + 360) % 360;
  return d >= 180 ? d - 360 : d;
}

export interface CompassMarks {
  ticks: number[];
  letters: Array<{ letter: string; angle: number }>;
}

export function compassMarks(heading: number): CompassMarks {
  const place = (bearing: number): number | null => {
    const angle = relativeBearing(bearing, heading) * COMPASS_COMPRESSION;
    return Math.abs(angle) <= COMPASS_VISIBLE_DEGREES ? angle : null;
  };
  const ticks: number[] = [];
  for (let bearing = 0; bearing < 360; bearing += COMPASS_TICK_DEGREES) {
    if (bearing % 90 === 0) continue;
    const angle = place(bearing);
    if (angle !== null) ticks.push(angle);
  }
  const letters: CompassMarks['letters'] = [];
  for (const [letter, bearing] of LETTERS) {
    const angle = place(bearing);
    if (angle !== null) letters.push({ letter, angle });
  }
  return { ticks, letters };
}

/** The compass's redraw key: the heading in half degrees. */
export function compassStep(heading: number): number {
  return Math.round(heading * 2);
}

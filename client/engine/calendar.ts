// The calendar as one record read from the frame block: the time of day, the phase and the season of
// the running game. The page asks for this record instead of one getter per figure; the phase and season
// names come from the engine's calendar tables, read once.

import type { FrameBlock } from './frame-block';
import type { CalendarTables, EngineModule, PhaseRecord, SeasonName } from './types';

export interface CalendarRecord {
  day: number;
  secondsIntoDay: number;
  /** Seconds into the day over the day's length. */
  dayFraction: number;
  /** The current phase (the winter schedule in winter). */
  phase: PhaseRecord;
  season: SeasonName;
  dayInSeason: number;
  daysUntilWinter: number;
  /** How far through its season the day is, 0 on a season's first day. */
  seasonProgress: number;
}

export function readCalendar(frame: FrameBlock, tables: CalendarTables): CalendarRecord {
  const values = frame.values;
  const { slots } = frame;
  const phaseIndex = values[slots.phase]!;
  return {
    day: values[slots.day]!,
    secondsIntoDay: values[slots.secondsIntoDay]!,
    dayFraction: values[slots.dayFraction]!,
    phase: {
      phase: tables.phases[phaseIndex]!,
      index: phaseIndex,
      elapsedInPhase: values[slots.phaseElapsed]!,
      remainingInPhase: values[slots.phaseRemaining]!,
    },
    season: tables.seasons[values[slots.season]!]!,
    dayInSeason: values[slots.dayInSeason]!,
    daysUntilWinter: values[slots.daysUntilWinter]!,
    seasonProgress: values[slots.seasonProgress]!,
  };
}

/** The engine's calendar tables, read once per module. */
export function calendarTablesOf(engine: EngineModule): CalendarTables {
  let tables = cachedTables.get(engine);
  if (!tables) {
    tables = engine.calendarTables();
    cachedTables.set(engine, tables);
  }
  return tables;
}

const cachedTables = new WeakMap<EngineModule, CalendarTables>();

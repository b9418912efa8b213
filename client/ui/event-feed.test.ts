import { describe, expect, it } from 'vitest';
import { CHIP_REMOVE_MS, LOG_LIMIT, createFeedState } from './event-feed';

describe('the feed\'s log and chips', () => {
  it('keeps the 150 newest events; the 151st drops the oldest, chips are not capped', () => {
    const feed = createFeedState();
    for (let i = 1; i <= LOG_LIMIT + 1; i++) feed.push({ text: `event ${i}` }, i, 1);
    expect(feed.log).toHaveLength(150);
    expect([feed.log[0]!.id, feed.log[0]!.text, feed.log.at(-1)!.id]).toEqual([2, 'event 2', 151]);
    expect(feed.chips).toHaveLength(151);
  });

  it('fills in a bare event: "•", empty text, info, no tile, the day and the clock', () => {
    const feed = createFeedState();
    expect(feed.push({ icon: '', tone: undefined }, 42.5, 3)).toEqual({
      id: 1, icon: '•', text: '', tone: 'info', tile: null, day: 3, born: 42.5,
    });
  });

  it('ages chips in game time only: none fade while paused, they go 740 ms after the fade begins', () => {
    const feed = createFeedState();
    feed.push({ text: 'old' }, 100, 1);
    feed.push({ text: 'new' }, 130, 1);
    // Paused: the clock stands at 150 however long the wall clock runs.
    for (let wall = 0; wall < 600000; wall += 1000) expect(feed.age(150, wall).faded).toEqual([]);
    // 60 game seconds exactly is not yet older than 60.
    expect(feed.age(160, 600000).faded).toEqual([]);
    const { faded } = feed.age(160.1, 600000);
    expect(faded.map((c) => c.event.text)).toEqual(['old']);
    expect(feed.age(160.1, 600000 + CHIP_REMOVE_MS - 1).removed).toEqual([]);
    expect(feed.age(160.1, 600000 + CHIP_REMOVE_MS).removed.map((c) => c.event.text)).toEqual(['old']);
    expect(feed.chips.map((c) => c.event.text)).toEqual(['new']);
    // The log keeps what the chips lost.
    expect(feed.log).toHaveLength(2);
  });
});

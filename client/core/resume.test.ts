import { describe, expect, it } from 'vitest';
import { RESUME_FAILED_WARNING, resumeOrStart } from './resume';
import type { SessionSource } from './session';

function start(snapshot: Record<string, unknown> | null, restoreThrows = false) {
  const calls: string[] = [];
  const warnings: string[] = [];
  const result = resumeOrStart({
    queue: {
      clearSave: async () => void calls.push('clear'),
      backupSave: async () => void calls.push('backup'),
    },
    snapshot,
    create(source: SessionSource) {
      if (source.snapshot !== undefined) {
        calls.push(`restore ${source.snapshot}`);
        if (restoreThrows) throw new Error('Invalid save: clock.elapsed must be a finite number');
        return 'resumed';
      }
      calls.push(`new ${source.seed}`);
      return 'fresh';
    },
    newSeed: () => 77,
    warn: (message) => warnings.push(message),
  });
  return { result, calls, warnings };
}

describe('the start-up resume rule', () => {
  it.each([
    ['no save', null, false, ['new 77'], false],
    ['a current save', { version: 46, health: { gameOver: false } }, false, ['restore {"version":46,"health":{"gameOver":false}}'], true],
    ['a finished game', { version: 46, health: { gameOver: true } }, false, ['clear', 'new 77'], false],
    ['a finished game of an older version (hunger record)', { version: 40, hunger: { gameOver: true } }, false, ['clear', 'new 77'], false],
    ['a health record that does not say game over', { version: 46, health: { gameOver: 'yes' }, hunger: { gameOver: true } }, false,
      ['restore {"version":46,"health":{"gameOver":"yes"},"hunger":{"gameOver":true}}'], true],
    ['an older version: backed up before restoring', { version: 45 }, false, ['backup', 'restore {"version":45}'], true],
    ['a save without a version', { world: {} }, true, ['backup', 'restore {"world":{}}', 'backup', 'new 77'], false],
    ['a current save that throws', { version: 46 }, true, ['restore {"version":46}', 'backup', 'new 77'], false],
  ])('%s', async (_, snapshot, throws, calls, resuming) => {
    const run = start(snapshot, throws);
    const { session, resuming: resumed } = await run.result;
    expect(run.calls).toEqual(calls);
    expect(resumed).toBe(resuming);
    expect(session).toBe(resuming ? 'resumed' : 'fresh');
    // The failed save stays in its slot: nothing here clears it.
    expect(run.warnings).toEqual(throws ? [RESUME_FAILED_WARNING] : []);
  });
});

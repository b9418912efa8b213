import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const RELEASE_ASSETS = fileURLToPath(new URL('../../build/client/assets', import.meta.url));

describe('the release build', () => {
  it('ships without the browser-test hook', () => {
    const scripts = readdirSync(RELEASE_ASSETS).filter((name) => name.endsWith('.js'));
    expect(scripts.length).toBeGreaterThan(0);
    for (const name of scripts) {
      expect(readFileSync(join(RELEASE_ASSETS, name), 'utf8')).not.toContain('__kelmarn');
    }
  });
});

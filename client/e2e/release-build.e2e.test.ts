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
      const script = readFileSync(join(RELEASE_ASSETS, name), 'utf8');
      // `window.__kelmarnShell` is the desktop program's marker, which the release page must read.
      expect(script).not.toMatch(/__kelmarn(?![A-Za-z])/);
      expect(script).not.toContain('[kelmarn-test]');
    }
  });
});

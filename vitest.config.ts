import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

const here = (path: string): string => fileURLToPath(new URL(path, import.meta.url));

// Unit and integration tests of the page code, in node, with the real WebAssembly engine.
// Browser tests live in client/e2e/ and have their own configuration.
export default defineConfig({
  resolve: {
    alias: {
      '@kelmarn/engine-module': here('build/wasm/kelmarn-engine.mjs'),
      '@kelmarn/mesher-module': here('build/wasm/kelmarn-mesher.mjs'),
    },
  },
  define: { __KELMARN_TEST_HOOK__: 'false' },
  test: {
    include: ['client/**/*.test.ts'],
    exclude: ['client/e2e/**', 'node_modules/**'],
    environment: 'node',
    testTimeout: 30000,
  },
});

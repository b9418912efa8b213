import { defineConfig } from 'vitest/config';

// Browser tests: the e2e build (build/client-e2e) served on 127.0.0.1 and driven in headless Chromium.
// One file at a time: software WebGL on two cores is slow enough without two browsers at once.
export default defineConfig({
  test: {
    include: ['client/e2e/**/*.e2e.test.ts'],
    environment: 'node',
    testTimeout: 300000,
    hookTimeout: 300000,
    fileParallelism: false,
  },
});

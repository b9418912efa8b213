import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';

const here = (path: string): string => fileURLToPath(new URL(path, import.meta.url));

// The page: client/ is the root; the engine module comes from the WebAssembly build. The "e2e" mode
// builds the same page with the browser-test hook into build/client-e2e; the normal build never has it.
export default defineConfig(({ mode }) => ({
  root: here('client'),
  base: './',
  publicDir: false,
  resolve: {
    alias: { '@kelmarn/engine-module': here('build/wasm/kelmarn-engine.mjs') },
  },
  define: {
    __KELMARN_TEST_HOOK__: JSON.stringify(mode === 'e2e'),
  },
  worker: { format: 'es' },
  build: {
    outDir: here(mode === 'e2e' ? 'build/client-e2e' : 'build/client'),
    emptyOutDir: true,
    assetsInlineLimit: 0,
    target: 'es2022',
    chunkSizeWarningLimit: 2048,
  },
  server: { host: '127.0.0.1' },
  preview: { host: '127.0.0.1' },
}));

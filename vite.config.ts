import { existsSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig, type Plugin } from 'vite';
import { buildColonistModel } from './client/assets/colonist-model';
import { buildThemeWav } from './client/assets/theme-music';
import { buildLionBanner } from './client/assets/lion-banner';

const here = (path: string): string => fileURLToPath(new URL(path, import.meta.url));
// The WebAssembly build the page takes its modules from; an engineer may point at their own build folder.
const wasmDir = process.env.KELMARN_WASM_DIR ?? 'build/wasm';
// Before the terrain mesher's module is built, a stub makes the page fall back to its stand-in meadow.
const mesherModule = existsSync(here(`${wasmDir}/kelmarn-mesher.mjs`))
  ? here(`${wasmDir}/kelmarn-mesher.mjs`)
  : here('client/render/terrain/no-mesher-module.ts');

// The colonist's model is generated, never stored: written into every build as models/colonist.glb and
// served at the same path by the development server.
function colonistModel(): Plugin {
  const path = 'models/colonist.glb';
  return {
    name: 'kelmarn-colonist-model',
    async generateBundle() {
      this.emitFile({ type: 'asset', fileName: path, source: await buildColonistModel() });
    },
    configureServer(server) {
      server.middlewares.use(`/${path}`, (_request, response, next) => {
        buildColonistModel().then((bytes) => {
          response.setHeader('Content-Type', 'model/gltf-binary');
          response.end(bytes);
        }, next);
      });
    },
  };
}

// The theme music is generated too: audio/theme.wav in every build and from the development server.
function themeMusic(): Plugin {
  const path = 'audio/theme.wav';
  return {
    name: 'kelmarn-theme-music',
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: path, source: buildThemeWav() });
    },
    configureServer(server) {
      server.middlewares.use(`/${path}`, (_request, response) => {
        response.setHeader('Content-Type', 'audio/wav');
        response.end(buildThemeWav());
      });
    },
  };
}

// The home flag's banner is drawn, never stored: written into every build as flag-lion.png and served at
// the same path by the development server.
function lionBanner(): Plugin {
  const path = 'flag-lion.png';
  return {
    name: 'kelmarn-lion-banner',
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: path, source: buildLionBanner() });
    },
    configureServer(server) {
      server.middlewares.use(`/${path}`, (_request, response) => {
        response.setHeader('Content-Type', 'image/png');
        response.end(buildLionBanner());
      });
    },
  };
}

// The pixel font, copied from the pinned @fontsource/press-start-2p package with its licence beside it.
function pixelFont(): Plugin {
  const files = [
    ['fonts/PressStart2P.woff', 'node_modules/@fontsource/press-start-2p/files/press-start-2p-latin-400-normal.woff', 'font/woff'],
    ['fonts/PressStart2P-OFL.txt', 'node_modules/@fontsource/press-start-2p/LICENSE', 'text/plain; charset=utf-8'],
  ] as const;
  return {
    name: 'kelmarn-pixel-font',
    generateBundle() {
      for (const [fileName, from] of files) this.emitFile({ type: 'asset', fileName, source: readFileSync(here(from)) });
    },
    configureServer(server) {
      for (const [path, from, type] of files) {
        server.middlewares.use(`/${path}`, (_request, response) => {
          response.setHeader('Content-Type', type);
          response.end(readFileSync(here(from)));
        });
      }
    },
  };
}

// The page: client/ is the root; the engine module comes from the WebAssembly build. The "e2e" mode
// builds the same page with the browser-test hook into build/client-e2e; the normal build never has it.
export default defineConfig(({ mode }) => ({
  root: here('client'),
  base: './',
  publicDir: false,
  plugins: [colonistModel(), themeMusic(), pixelFont(), lionBanner()],
  resolve: {
    alias: { '@kelmarn/engine-module': here(`${wasmDir}/kelmarn-engine.mjs`), '@kelmarn/mesher-module': mesherModule },
  },
  define: {
    __KELMARN_TEST_HOOK__: JSON.stringify(mode === 'e2e'),
  },
  worker: { format: 'es' },
  build: {
    outDir: process.env.KELMARN_CLIENT_OUT ?? here(mode === 'e2e' ? 'build/client-e2e' : 'build/client'),
    emptyOutDir: true,
    assetsInlineLimit: 0,
    target: 'es2022',
    chunkSizeWarningLimit: 2048,
  },
  server: { host: '127.0.0.1' },
  preview: { host: '127.0.0.1' },
}));

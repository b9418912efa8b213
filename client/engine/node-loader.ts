// Loading the engine under node (tests, tools): the module's own fetch path is the page's, so the
// .wasm bytes are read from the build folder and handed over.

import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { loadEngine } from './engine';
import type { EngineModule } from './types';

export const ENGINE_WASM_PATH = fileURLToPath(new URL('../../build/wasm/kelmarn-engine.wasm', import.meta.url));

export function loadEngineForNode(): Promise<EngineModule> {
  return loadEngine({ wasmBinary: readFileSync(ENGINE_WASM_PATH) });
}

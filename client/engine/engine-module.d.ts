// The emscripten factory of build/wasm/kelmarn-engine.mjs, resolved through the build's alias.
declare module '@kelmarn/engine-module' {
  import type { EngineFactory } from './types';
  const createKelmarnEngine: EngineFactory;
  export default createKelmarnEngine;
}

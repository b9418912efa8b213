// The emscripten factory of build/wasm/kelmarn-engine.mjs, resolved through the build's alias.
declare module '@kelmarn/engine-module' {
  import type { EngineFactory } from './types';
  const createKelmarnEngine: EngineFactory;
  export default createKelmarnEngine;
}

// The terrain mesher's emscripten factory (build/wasm/kelmarn-mesher.mjs), resolved through the build's
// alias. (A .d.ts beside a .ts of the same name is ignored by the compiler, so it is declared here.)
declare module '@kelmarn/mesher-module' {
  const createKelmarnMesher: (options?: { wasmBinary?: ArrayBuffer | Uint8Array }) => Promise<unknown>;
  export default createKelmarnMesher;
}

// The emscripten factory of build/wasm/kelmarn-mesher.mjs, resolved through the build's alias; its
// module's shape is MesherModule in mesher-module.ts.
declare module '@kelmarn/mesher-module' {
  const createKelmarnMesher: (options?: { wasmBinary?: ArrayBuffer | Uint8Array }) => Promise<unknown>;
  export default createKelmarnMesher;
}

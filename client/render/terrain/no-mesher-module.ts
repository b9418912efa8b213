// Stands in for the mesher's WebAssembly module in a build made before that module existed: the page
// then shows its stand-in meadow instead of the terrain.

export default function createKelmarnMesher(): Promise<never> {
  return Promise.reject(new Error('the terrain mesher module was not built'));
}

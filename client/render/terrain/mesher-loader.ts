// Loads the mesher's WebAssembly module for the page's main thread (its .wasm is fetched beside it).

import createKelmarnMesher from '@kelmarn/mesher-module';
import type { MesherModule, MesherModuleFactory } from '../worker/mesher-module';

export function loadMesherModule(): Promise<MesherModule> {
  return (createKelmarnMesher as MesherModuleFactory)();
}

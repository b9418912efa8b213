// The mesh worker's entry (a module worker). It loads the mesher module once and answers every request
// with a result or a failure reply; the result's arrays are transferred back.

import createKelmarnMesher from '@kelmarn/mesher-module';
import { createChunkMeshing, replyTransfer, type MesherModuleFactory } from './mesher-module';
import type { MeshRequest } from './mesh-protocol';

interface WorkerScope {
  onmessage: ((event: MessageEvent<MeshRequest>) => void) | null;
  postMessage(message: unknown, transfer: Transferable[]): void;
}

const scope = self as unknown as WorkerScope;
const meshing = (createKelmarnMesher as MesherModuleFactory)().then(createChunkMeshing);

scope.onmessage = (event) => {
  const request = event.data;
  void meshing.then(
    (m) => {
      const reply = m.meshRequest(request);
      scope.postMessage(reply, replyTransfer(reply));
    },
    (error: unknown) => {
      const text = error instanceof Error ? error.message : String(error);
      scope.postMessage({ jobId: request.jobId, chunkCol: request.chunkCol, chunkRow: request.chunkRow, error: text }, []);
    },
  );
};

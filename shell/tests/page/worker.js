// A module worker that compiles WebAssembly from the packed page, as the mesh worker does.
import { addWith } from './add.js';

self.onmessage = async (event) => {
  try {
    self.postMessage({ sum: await addWith(event.data[0], event.data[1]) });
  } catch (error) {
    self.postMessage({ error: String(error) });
  }
};

// Streaming compile needs the "application/wasm" type in the response headers.
export async function addWith(a, b) {
  const { instance } = await WebAssembly.instantiateStreaming(fetch(new URL('./add.wasm', import.meta.url)));
  return instance.exports.add(a, b);
}

// Screenshots onto the clipboard inside the desktop program: the canvas's raw RGBA pixels go to the
// program with their width and height, which makes the image and puts it on the clipboard. Only
// JSON-like values cross into the program intact, so the pixels travel as Base64 text.

import type { Shell } from './shell';

/** Base64 of bytes, in slices so that large images stay within the engine's argument limits. */
export function bytesToBase64(bytes: Uint8Array | Uint8ClampedArray): string {
  const slice = 0x8000;
  let binary = '';
  for (let start = 0; start < bytes.length; start += slice) {
    binary += String.fromCharCode(...bytes.subarray(start, start + slice));
  }
  return btoa(binary);
}

export async function writeShellClipboardImage(
  shell: Shell,
  rgba: Uint8Array | Uint8ClampedArray,
  width: number,
  height: number,
): Promise<void> {
  if (!Number.isInteger(width) || !Number.isInteger(height) || width <= 0 || height <= 0) {
    throw new Error(`image size ${width} × ${height} is not a whole positive size`);
  }
  if (rgba.length !== width * height * 4) {
    throw new Error(`image has ${rgba.length} bytes, expected ${width * height * 4}`);
  }
  await shell.invoke('clipboard_write_image', { width, height, rgba: bytesToBase64(rgba) });
}

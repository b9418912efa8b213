import { describe, expect, it } from 'vitest';
import { bytesToBase64, writeShellClipboardImage } from './clipboard';
import { detectShell } from './shell';
import { fakeHost } from './fake-shell';

describe('screenshots onto the clipboard', () => {
  it('sends the pixels as Base64 with the size', async () => {
    const host = fakeHost({ clipboard_write_image: () => null });
    const pixels = new Uint8ClampedArray([255, 0, 0, 255, 0, 128, 255, 64]);
    await writeShellClipboardImage(detectShell(host)!, pixels, 2, 1);
    expect(host.calls[0]).toEqual({
      cmd: 'clipboard_write_image',
      args: { width: 2, height: 1, rgba: Buffer.from(pixels).toString('base64') },
    });
  });

  it('encodes large images exactly', () => {
    const big = new Uint8Array(1280 * 4 * 50);
    for (let i = 0; i < big.length; i += 1) big[i] = (i * 7919) & 0xff;
    expect(bytesToBase64(big)).toBe(Buffer.from(big).toString('base64'));
  });

  it.each([
    [new Uint8Array(8), 3, 1],
    [new Uint8Array(0), 0, 0],
    [new Uint8Array(8), 2.5, 0.8],
  ])('refuses pixels that do not fit the size', async (pixels, width, height) => {
    const host = fakeHost({ clipboard_write_image: () => null });
    await expect(writeShellClipboardImage(detectShell(host)!, pixels, width, height)).rejects.toThrow();
    expect(host.calls).toEqual([]);
  });
});

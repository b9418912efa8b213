import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startBrowser, type BrowserSession, type GamePage } from './browser';

// The generated world on screen: chunks stream in around the opening view, flora stands on them, picking
// finds the tile under a screen point, and the "colors" wireframe mode shows no magenta fill floor (which
// would mean a hole in the land). Set KELMARN_SCREENSHOTS to a folder to keep the pictures.

const SEED = 20261216;

interface TerrainReadout {
  lod: { full: number; far: number; worker: { enabled: boolean; inFlight: number; built: number; dropped: number; errors: number } };
  budget: { chunks: number; total: number; groups: { name: string; tris: number; instances: number; meshes: number }[] };
  loadedChunks: number;
}

let browser: BrowserSession;
let game: GamePage;

const readTerrain = () =>
  game.page.evaluate(() => {
    const t = window.__kelmarn!.read('terrain') as (TerrainReadout & { renderer: unknown }) | null;
    return t ? { lod: t.lod, budget: t.budget, loadedChunks: t.loadedChunks } : null;
  });

const nextFrames = () =>
  game.page.evaluate(() => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))));

/** Waits until the loaded chunk count has stopped rising and no job is in flight. */
async function settle(): Promise<TerrainReadout> {
  let last = -1;
  let steady = 0;
  for (let i = 0; i < 240; i++) {
    const t = await readTerrain();
    if (t && t.loadedChunks > 0 && t.loadedChunks === last && t.lod.worker.inFlight === 0) {
      if (++steady >= 3) return t;
    } else {
      steady = 0;
    }
    last = t?.loadedChunks ?? -1;
    await game.page.waitForTimeout(500);
  }
  throw new Error('the terrain never settled');
}

async function screenshot(name: string): Promise<void> {
  const folder = process.env.KELMARN_SCREENSHOTS;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  const dataUrl = await game.page.evaluate(() => document.querySelector<HTMLCanvasElement>('#game canvas')!.toDataURL('image/png'));
  writeFileSync(join(folder, name), Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64'));
}

beforeAll(async () => {
  browser = await startBrowser();
  game = await browser.open({ width: 1280, height: 800 });
  await game.page.goto(`${browser.url}?seed=${SEED}`);
  await game.page.waitForFunction(() => window.__kelmarn?.ready === true, undefined, { timeout: 60000 });
  await game.page.click('.start-play');
  await game.page.waitForSelector('.start-screen', { state: 'detached', timeout: 10000 });
  // Paused: the world stays as generated while the view is checked. Fully zoomed in over the map centre,
  // the stream radius stays small enough for software WebGL to fill it in reasonable time.
  await game.page.keyboard.press('p');
  await game.page.evaluate(() => {
    const camera = window.__kelmarn!.read('cameraControl') as { snapTo(x: number, y: number, z: number, zoom: number): void };
    const terrain = window.__kelmarn!.read('terrain') as { renderer: { columnTopY(x: number, z: number): number } };
    camera.snapTo(0, terrain.renderer.columnTopY(544, 544), 0, 1);
  });
});

afterAll(async () => {
  await browser?.close();
});

describe('terrain in the browser', () => {
  it('streams the chunks around the opening view without errors and stands flora on them', async () => {
    const t = await settle();
    expect(t.lod.worker.errors).toBe(0);
    expect(t.loadedChunks).toBe(t.lod.full + t.lod.far);
    if (t.lod.worker.enabled) expect(t.lod.worker.built).toBeGreaterThan(0);
    const instances = Object.fromEntries(t.budget.groups.map((g) => [g.name, g.instances]));
    for (const group of ['tree', 'bush', 'grass']) expect(instances[group], group).toBeGreaterThan(0);
    expect(t.budget.groups.find((g) => g.name === 'terrain')!.tris).toBeGreaterThan(0);
    await nextFrames();
    await screenshot('terrain-opening.png');
    expect(game.errors).toEqual([]);
  });

  it('picks the tile whose top centre is under the screen point', async () => {
    await settle();
    const results = await game.page.evaluate(() => {
      const t = window.__kelmarn!.read('terrain') as {
        renderer: { originX: number; originZ: number };
        pickThroughTile(x: number, y: number): { screen: { x: number; y: number }; picked: { x: number; y: number } | null };
      };
      const target = (window.__kelmarn!.read('camera') as { target: { x: number; z: number } }).target;
      const cx = Math.floor((target.x - t.renderer.originX) / 0.25);
      const cy = Math.floor((target.z - t.renderer.originZ) / 0.25);
      const offsets = [[0, 0], [-4, 3], [5, -2], [-3, -5], [6, 4]] as const;
      return offsets.map(([dx, dy]) => {
        const pick = t.pickThroughTile(cx + dx, cy + dy);
        return { want: { x: cx + dx, y: cy + dy }, got: pick.picked, screen: pick.screen };
      });
    });
    for (const r of results) expect(Math.max(Math.abs(r.screen.x), Math.abs(r.screen.y))).toBeLessThan(1);
    // A tile hidden behind a higher column picks that column instead; most of a view's tiles are open.
    const hits = results.filter((r) => r.got && r.got.x === r.want.x && r.got.y === r.want.y);
    expect(hits.length, JSON.stringify(results)).toBeGreaterThanOrEqual(4);
  });

  it('shows a column edit in the very next frame’s mesh', async () => {
    await settle();
    const edit = await game.page.evaluate(() => {
      const t = window.__kelmarn!.read('terrain') as {
        renderer: { originX: number; originZ: number; chunkIndexOf(x: number, z: number): number; group: { getObjectByName(n: string): { geometry: { getAttribute(n: string): { array: Float32Array } } } | undefined } };
        world: { width: number; views(): { heights: Uint8Array }; setHeight(x: number, y: number, h: number): number };
      };
      const target = (window.__kelmarn!.read('camera') as { target: { x: number; z: number } }).target;
      const x = Math.floor((target.x - t.renderer.originX) / 0.25) + 2;
      const y = Math.floor((target.z - t.renderer.originZ) / 0.25) + 1;
      const raised = Math.min(32, t.world.views().heights[y * t.world.width + x]! + 7);
      (window as unknown as { __editTile: unknown }).__editTile = { x, y, raised, chunk: t.renderer.chunkIndexOf(x, y) };
      return { x, y, stored: t.world.setHeight(x, y, raised), raised };
    });
    expect(edit.stored).toBe(edit.raised);
    // One frame later the land mesh drawing the chunk reaches the new top over that tile.
    const top = await game.page.evaluate(() => new Promise<number>((done) => requestAnimationFrame(() => {
      const { x, y, chunk } = (window as unknown as { __editTile: { x: number; y: number; chunk: number } }).__editTile;
      const t = window.__kelmarn!.read('terrain') as { renderer: { originX: number; originZ: number; landMeshOf(i: number): { geometry: { getAttribute(n: string): { array: Float32Array } } } | null } };
      const mesh = t.renderer.landMeshOf(chunk)!;
      const pos = mesh.geometry.getAttribute('position').array;
      const x0 = t.renderer.originX + x * 0.25;
      const z0 = t.renderer.originZ + y * 0.25;
      let highest = 0;
      for (let i = 0; i < pos.length; i += 3) {
        if (pos[i]! > x0 && pos[i]! < x0 + 0.25 && pos[i + 2]! > z0 && pos[i + 2]! < z0 + 0.25) highest = Math.max(highest, pos[i + 1]!);
      }
      done(highest);
    })));
    expect(top).toBeCloseTo((edit.raised + 1) * 0.25, 5);
    expect(game.errors).toEqual([]);
  });

  it('shows no magenta fill floor in the "colors" wireframe mode', async () => {
    await game.page.evaluate(() => {
      const t = window.__kelmarn!.read('terrain') as { renderer: { setWireframe(mode: string): string } };
      t.renderer.setWireframe('colors');
    });
    await nextFrames();
    await nextFrames();
    await screenshot('terrain-colors.png');
    const magenta = await game.page.evaluate(() => {
      const source = document.querySelector<HTMLCanvasElement>('#game canvas')!;
      const probe = document.createElement('canvas');
      probe.width = source.width;
      probe.height = source.height;
      const ctx = probe.getContext('2d')!;
      ctx.drawImage(source, 0, 0);
      const pixels = ctx.getImageData(0, 0, probe.width, probe.height).data;
      let count = 0;
      for (let i = 0; i < pixels.length; i += 4) {
        if (Math.abs(pixels[i]! - 0xff) <= 2 && Math.abs(pixels[i + 1]! - 0x3b) <= 2 && Math.abs(pixels[i + 2]! - 0xd0) <= 2) count++;
      }
      return count;
    });
    expect(magenta).toBe(0);
    await game.page.evaluate(() => {
      const t = window.__kelmarn!.read('terrain') as { renderer: { setWireframe(mode: string): string } };
      t.renderer.setWireframe('off');
    });
  });
});

import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startBrowser, type BrowserSession, type GamePage } from './browser';

// The scene in a real browser: the lit canvas, day and night, the camera under
// mouse and wheel, and the render flags across a reload. Set KELMARN_SCREENSHOTS
// to a folder to keep the noon and night pictures for a look.

interface CameraReadout {
  target: { x: number; y: number; z: number };
  yaw: number;
  distance: number;
  streamRadius: number;
}

let browser: BrowserSession;
let game: GamePage;

beforeAll(async () => {
  browser = await startBrowser();
  game = await browser.open({ width: 960, height: 600 });
});

afterAll(async () => {
  await browser?.close();
});

const camera = () => game.page.evaluate(() => window.__kelmarn!.read('camera') as CameraReadout);

/** Resolves after two drawn frames, so the page shows the latest state. */
const nextFrames = () =>
  game.page.evaluate(
    () => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))),
  );

/** Mean brightness (0..255) of the drawn scene, read back from the canvas. */
const canvasBrightness = () =>
  game.page.evaluate(() => {
    const source = document.querySelector<HTMLCanvasElement>('#game canvas')!;
    const probe = document.createElement('canvas');
    probe.width = 96;
    probe.height = 60;
    const ctx = probe.getContext('2d')!;
    ctx.drawImage(source, 0, 0, probe.width, probe.height);
    const pixels = ctx.getImageData(0, 0, probe.width, probe.height).data;
    let sum = 0;
    for (let i = 0; i < pixels.length; i += 4) sum += 0.2126 * pixels[i]! + 0.7152 * pixels[i + 1]! + 0.0722 * pixels[i + 2]!;
    return sum / (pixels.length / 4);
  });

/** Runs fixed steps until the clock stands at the given second of the day. */
async function advanceTo(secondsIntoDay: number): Promise<void> {
  const now = (await game.page.evaluate(() => window.__kelmarn!.clock()!)).secondsIntoDay;
  const steps = Math.round((secondsIntoDay - now) * 30);
  expect(steps).toBeGreaterThan(0);
  await game.page.evaluate((n) => window.__kelmarn!.advance(n), steps);
  expect((await game.page.evaluate(() => window.__kelmarn!.clock()!)).secondsIntoDay).toBeCloseTo(secondsIntoDay, 1);
}

/** Keeps the drawn scene itself (no interface over it) as a PNG when asked to. */
async function keepScreenshot(name: string): Promise<void> {
  const folder = process.env.KELMARN_SCREENSHOTS;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  const dataUrl = await game.page.evaluate(() => document.querySelector<HTMLCanvasElement>('#game canvas')!.toDataURL('image/png'));
  writeFileSync(join(folder, `${name}.png`), Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64'));
}

describe('the scene', () => {
  it('draws a lit canvas filling the page, with no console errors', async () => {
    await game.page.click('.start-play');
    await game.page.waitForSelector('.start-screen', { state: 'detached', timeout: 10000 });
    await game.page.keyboard.press('p');
    expect((await game.page.evaluate(() => window.__kelmarn!.state())).paused).toBe(true);
    await nextFrames();
    const canvas = await game.page.evaluate(() => {
      const c = document.querySelector<HTMLCanvasElement>('#game canvas')!;
      return { width: c.clientWidth, height: c.clientHeight, webgl: c.getContext('webgl2') !== null };
    });
    expect(canvas).toEqual({ width: 960, height: 600, webgl: true });
    expect(await canvasBrightness()).toBeGreaterThan(20);
    expect(game.errors).toEqual([]);
  });

  it('is clearly brighter at noon than at night', async () => {
    // Noon on the standard day is 120 s in, the middle of the night 270 s in;
    // the game is paused, and the hook runs whole 1/30 s steps.
    await advanceTo(120);
    await nextFrames();
    const noon = await canvasBrightness();
    await keepScreenshot('noon');

    await advanceTo(270);
    await nextFrames();
    const night = await canvasBrightness();
    await keepScreenshot('night');

    expect(noon).toBeGreaterThan(night * 2.5);
    expect(noon - night).toBeGreaterThan(60);
    expect(game.errors).toEqual([]);
  });

  it('pans on a left drag and zooms on the wheel, also while paused', async () => {
    const start = await camera();
    await game.page.mouse.move(480, 300);
    await game.page.mouse.down();
    await game.page.mouse.move(560, 340, { steps: 4 });
    await game.page.mouse.up();
    await nextFrames();
    const panned = await camera();
    const moved = Math.hypot(panned.target.x - start.target.x, panned.target.z - start.target.z);
    // 80 × 40 pixels of drag at distance d move the target d × 0.022 × 768 ÷ 600 per pixel.
    const perPixel = (start.distance * 0.022 * 768) / 600;
    expect(moved).toBeCloseTo(Math.hypot(80, 40) * perPixel, 4);
    expect(panned.distance).toBe(start.distance);

    await game.page.mouse.wheel(0, -120);
    await game.page.waitForFunction(
      (d) => (window.__kelmarn!.read('camera') as { distance: number }).distance < d,
      start.distance,
    );
    expect((await camera()).distance).toBeCloseTo(start.distance / 1.06, 9);

    await game.page.mouse.wheel(0, 120);
    await game.page.waitForFunction(
      (d) => (window.__kelmarn!.read('camera') as { distance: number }).distance > d,
      start.distance / 1.06 + 1e-9,
    );
    expect((await camera()).distance).toBeCloseTo(start.distance, 9);
    expect(game.errors).toEqual([]);
  });

  it('moves the target while W is held', async () => {
    const before = await camera();
    await game.page.keyboard.down('w');
    await game.page.waitForFunction(
      (z) => Math.abs((window.__kelmarn!.read('camera') as { target: { z: number } }).target.z - z) > 0.5,
      before.target.z,
    );
    await game.page.keyboard.up('w');
    const after = await camera();
    // Forward is away from the camera, which sits towards +x, +z at the opening yaw.
    expect(after.target.x).toBeLessThan(before.target.x);
    expect(after.target.z).toBeLessThan(before.target.z);
  });

  it('answers the developer settings for shadows, pixel ratio and fog, and follows window resizes', async () => {
    const result = await game.page.evaluate(() => {
      const scene = (window.__kelmarn!.read('render') as { scene: import('../render/scene-renderer').SceneRenderer })
        .scene;
      const canvas = scene.renderer.domElement;
      const out: Record<string, unknown> = {};
      out.mapSizes = [5000, 100, 1023.6, 'big'].map((size) => scene.setShadowMapSize(size));
      out.mapSizeInForce = scene.shadowInfo().mapSize;
      out.filters = ['soft', 'nonsense', 'basic', 'pcf'].map((name) => scene.setShadowFilter(name));
      out.shadowsOff = [scene.setShadows(false), scene.shadowsEnabled];
      out.shadowsOn = [scene.setShadows(true), scene.shadowsEnabled];
      out.ratios = [scene.setPixelRatio('abc'), scene.setPixelRatio(0.1), scene.setPixelRatio(9)];
      out.bufferAtFour = [canvas.width, canvas.height, canvas.style.width];
      out.ratioCleared = scene.setPixelRatio();
      out.flags = scene.renderFlags;
      out.bufferAtDefault = [canvas.width, canvas.height];
      const fogNow = () => ({ near: (scene.scene.fog as { near: number }).near, far: (scene.scene.fog as { far: number }).far });
      const fogOff = scene.setHorizonFog(false);
      const fogWhenOff = fogNow();
      const fogOn = scene.setHorizonFog(true);
      out.fog = [fogOff, fogWhenOff, fogOn, fogNow()];
      return out;
    });
    expect(result).toEqual({
      mapSizes: [4096, 256, 1024, 1024],
      mapSizeInForce: 1024,
      filters: ['soft', 'soft', 'basic', 'pcf'],
      shadowsOff: [false, false],
      shadowsOn: [true, true],
      ratios: [1, 0.25, 4],
      bufferAtFour: [3840, 2400, '960px'],
      ratioCleared: 1,
      flags: { antialias: true, preserveDrawingBuffer: true, lambert: true, pixelRatio: 1, defaultPixelRatio: 1 },
      bufferAtDefault: [960, 600],
      fog: [false, { near: 1_000_000, far: 2_000_000 }, true, { near: 55, far: 80 }],
    });

    await game.page.setViewportSize({ width: 720, height: 480 });
    await game.page.waitForFunction(() => document.querySelector<HTMLCanvasElement>('#game canvas')!.width === 720);
    expect(
      await game.page.evaluate(() => {
        const c = document.querySelector<HTMLCanvasElement>('#game canvas')!;
        return [c.width, c.height, c.style.width, c.style.height];
      }),
    ).toEqual([720, 480, '720px', '480px']);
    await game.page.setViewportSize({ width: 960, height: 600 });
    expect(game.errors).toEqual([]);
  });

  it('keeps the render flags across a reload', async () => {
    const render = () =>
      game.page.evaluate(() => {
        const r = window.__kelmarn!.read('render') as {
          flags: { antialias: boolean; lambert: boolean };
          stored: { antialias: boolean; lambert: boolean };
          litMaterial: string;
        };
        return {
          antialias: r.flags.antialias,
          storedLambert: r.stored.lambert,
          litMaterial: r.litMaterial,
          key: localStorage.getItem('kelmarn.renderFlags'),
        };
      });
    const writeFlag = (name: string, value: boolean) =>
      game.page.evaluate(
        ([n, v]) => {
          const r = window.__kelmarn!.read('render') as { writeFlag(name: string, value: boolean): unknown };
          r.writeFlag(n as string, v as boolean);
        },
        [name, value] as const,
      );
    const reload = async () => {
      await game.page.reload();
      await game.page.waitForFunction(() => window.__kelmarn?.ready === true, undefined, { timeout: 60000 });
    };

    expect(await render()).toEqual({ antialias: true, storedLambert: true, litMaterial: 'lambert', key: null });
    await writeFlag('antialias', false);
    await writeFlag('lambert', false);
    // The context flags apply on the next launch only.
    expect((await render()).antialias).toBe(true);

    await reload();
    expect(await render()).toEqual({
      antialias: false,
      storedLambert: false,
      litMaterial: 'standard',
      key: '{"antialias":false,"lambert":false}',
    });

    await writeFlag('antialias', true);
    await writeFlag('lambert', true);
    await reload();
    expect(await render()).toEqual({ antialias: true, storedLambert: true, litMaterial: 'lambert', key: null });
    expect(game.errors).toEqual([]);
  });
});

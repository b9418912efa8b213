import { writeFileSync } from 'node:fs';
import { it } from 'vitest';
import { startBrowser } from './browser';
it('debug', async () => {
  const browser = await startBrowser();
  const game = await browser.open({ width: 640, height: 400 });
  await game.page.click('.start-play');
  await game.page.keyboard.press('p');
  const r = await game.page.evaluate(() => {
    const hook = window.__kelmarn!;
    const sim = hook.read('simulation') as any;
    const m = sim.runCommand('season', { season: 'winter', dayInSeason: 20 });
    return { m, day: sim.day };
  });
  console.log(JSON.stringify(r));
  for (let k = 0; k < 4; k++) {
    await game.page.waitForTimeout(10000);
    const info = await game.page.evaluate(() => {
      const t = window.__kelmarn!.read('terrain') as any;
      (window.__kelmarn!.read('render') as any).scene.render();
      return { inFlight: t.lod.worker.inFlight, built: t.lod.worker.built, url: document.querySelector<HTMLCanvasElement>('#game canvas')!.toDataURL('image/png') };
    });
    console.log(k, info.inFlight, info.built);
    writeFileSync(`/tmp/c23/shots/debug-${k}.png`, Buffer.from(info.url.slice(info.url.indexOf(',') + 1), 'base64'));
  }
  console.log(game.errors);
  await browser.close();
});

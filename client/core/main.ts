// Page start-up: mark the page pre-start, show the start screen, load the engine, build the session,
// start the frame loop, and wire the page-level controls. Game time does not move until Play.

import { loadEngine } from '../engine/engine';
import { litMaterialName } from '../render/lit-material';
import { readRenderFlags, writeRenderFlag } from '../render/render-flags';
import { createSceneRenderer } from '../render/scene-renderer';
import { terrainReadout } from '../render/terrain/terrain-readout';
import { terrainMeshingWith } from '../render/terrain/mesher-link';
import { loadMesherModule } from '../render/terrain/mesher-loader';
import { createStartScreen } from '../ui/start-screen';
import { createPauseOverlay } from '../ui/pause-overlay';
import { createFrameLoop } from './frame-loop';
import { newGameSeed } from './seed';
import { createGameSession, type GameSession } from './session';
import { attachPauseKeys, createSpeedControl } from './speed';
import { installTestHook } from './test-hook';

export const GAME_VERSION = '0.3.7';

/** The browser tests' fixed world: `?seed=N` in the test build only. */
function testSeed(): number | null {
  if (!__KELMARN_TEST_HOOK__) return null;
  const seed = Number(new URLSearchParams(window.location.search).get('seed'));
  return Number.isInteger(seed) && seed > 0 && seed < 4294967296 ? seed : null;
}

async function startPage(): Promise<void> {
  const container = document.getElementById('game');
  if (!container) throw new Error('the page has no #game container');

  let session: GameSession | null = null;
  let started = false;
  // The renderer lives for the page's life: created before any session, kept across restarts.
  const sceneRenderer = createSceneRenderer(container);

  container.classList.add('pre-start');
  const startScreen = createStartScreen({
    container,
    version: GAME_VERSION,
    onPlay() {
      started = true;
      container.classList.remove('pre-start');
    },
  });

  const speed = createSpeedControl(() => session !== null && !session.gameOver);
  const pauseOverlay = createPauseOverlay(container);
  const speedBadge = document.createElement('div');
  speedBadge.className = 'speed-badge';
  container.append(speedBadge);
  const showSpeed = (): void => {
    pauseOverlay.setPaused(speed.paused);
    speedBadge.textContent = `${speed.speed}×`;
  };
  speed.onChange(showSpeed);
  showSpeed();
  attachPauseKeys(window, speed);

  if (__KELMARN_TEST_HOOK__) {
    const hook = installTestHook(window, { getSession: () => session, isStarted: () => started, speed });
    hook.registerReadout('camera', () => session?.view?.readout() ?? null);
    hook.registerReadout('terrain', () => (session?.terrain ? terrainReadout(session.terrain, sceneRenderer.camera) : null));
    hook.registerReadout('cameraControl', () => session?.view?.camera ?? null);
    hook.registerReadout('seekDay', () => (day: number) => session?.simulation.seekClock((day - 1) * 300));
    hook.registerReadout('render', () => ({
      flags: sceneRenderer.renderFlags,
      stored: readRenderFlags(),
      litMaterial: litMaterialName(),
      writeFlag: writeRenderFlag,
      scene: sceneRenderer,
    }));
  }

  const [engine, mesher] = await Promise.all([
    loadEngine(),
    loadMesherModule().catch((error: unknown) => {
      console.warn('[kelmarn] terrain mesher unavailable — showing the stand-in meadow:', error);
      return null;
    }),
  ]);
  session = createGameSession({
    engine,
    seed: testSeed() ?? newGameSeed(),
    scene: sceneRenderer,
    terrainMeshing: mesher ? terrainMeshingWith(mesher) : undefined,
  });

  const loop = createFrameLoop({
    requestFrame: (callback) => void requestAnimationFrame(callback),
    now: () => performance.now(),
    getSession: () => session,
    isStarted: () => started,
    speed,
    render: () => {
      sceneRenderer.render();
      return { info: sceneRenderer.renderer.info, sceneChildren: sceneRenderer.scene.children.length };
    },
    warn: (message) => console.warn(message),
  });
  loop.start(performance.now());
  startScreen.setReady({ resuming: false, day: session.day });
}

startPage().catch((error: unknown) => {
  console.error('[kelmarn] the game could not start', error);
});

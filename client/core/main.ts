// Page start-up: mark the page pre-start, show the start screen, load the engine while reading the save
// and the tutorial progress, resume or start a game, start the frame loop, and wire the page-level
// controls. Game time does not move until Play. Every save goes through one ordered queue.

import { loadEngine } from '../engine/engine';
import { litMaterialName, setLitMaterial } from '../render/lit-material';
import { readRenderFlags, writeRenderFlag } from '../render/render-flags';
import { createSceneRenderer } from '../render/scene-renderer';
import { colonistSleepTune, colonistToolTune, colonistWeaponTune } from '../render/colonists/colonist-renderer';
import { colonistAnimTune, forceGesture, gestureOverride } from '../render/colonists/colonist-gestures';
import { createColonistShowcase } from '../render/colonists/colonist-showcase';
import { createBuildingShowcase } from '../render/buildings/building-showcase';
import { createWorldGround } from '../render/world-ground';
import { terrainReadout } from '../render/terrain/terrain-readout';
import { terrainMeshingWith } from '../render/terrain/mesher-link';
import { loadMesherModule } from '../render/terrain/mesher-loader';
import { createStartScreen } from '../ui/start-screen';
import { createAutosave } from '../persistence/autosave';
import { installLeaveSaves, installQuitHook } from '../persistence/page-hooks';
import { createSaveQueue } from '../persistence/save-queue';
import { createSaveStorage } from '../persistence/storage';
import { createTutorialStorage, type TutorialStorage } from '../persistence/tutorial-storage';
import { detectShell } from '../platform/shell';
import { checkForUpdate } from '../platform/updates';
import { createPauseOverlay } from '../ui/pause-overlay';
import { createGameOverScreen } from '../ui/game-over-screen';
import { createDevConsole } from '../ui/console/dev-console';
import { createScreenshotKeys } from '../ui/screenshot-keys';
import { createDigMode } from '../ui/tools/dig-mode';
import { createTilePicker } from '../ui/tools/tile-picker';
import { createPerfOverlay } from '../ui/perf-overlay';
import { homeTile, installHomeKey } from '../ui/home-key';
import { createControlsHelp } from '../ui/help/controls-help';
import { createWhatsNew } from '../ui/help/whats-new';
import { createMusicPlayer } from '../ui/music-player';
import { loadPixelFont } from '../ui/pixel-font';
import { writeShellClipboardImage } from '../platform/clipboard';
import { createFrameLoop, type FrameLoop } from './frame-loop';
import { newGameSeed } from './seed';
import { resumeOrStart } from './resume';
import { createGameSession, type GameSession, type SessionSource } from './session';
import { createSessionUi } from './session-ui';
import type { GameUi } from '../ui/game-ui';
import { attachPauseKeys, createSpeedControl } from './speed';
import { installTestHook } from './test-hook';
import { wolfFogSetting } from '../render/threats/wolf-renderer';
import { installTipKeyGuard } from '../ui/tutorial/tip-key-guard';
import { createSessionTutorial, type SessionTutorial } from '../ui/tutorial/session-tutorial';

export const GAME_VERSION = '0.3.7';

declare global {
  interface Window {
    colonistSleepTune?: typeof colonistSleepTune;
    colonistAnimTune?: typeof colonistAnimTune;
    colonistWeaponTune?: typeof colonistWeaponTune;
    colonistToolTune?: typeof colonistToolTune;
    /** One of "eat", "melee", "bow", "rally" forces it on every colonist; anything else lets them be. */
    colonistForceGesture?: unknown;
    /** true shows wolves only where a colonist could see them; anything else turns the fog of war off. */
    wolfFogOfWar?: unknown;
  }
}

/**
 * Performance marks of the start-up's stages, before the frame loop's first-frame mark: the renderer made,
 * the engine and mesher compiled with the save read, the session built. The bench reports the stages.
 */
const START_MARKS = {
  renderer: 'kelmarn:renderer-made',
  loaded: 'kelmarn:engine-loaded',
  session: 'kelmarn:session-made',
} as const;

/** The browser tests' fixed world: `?seed=N` in the test build only. */
function testSeed(): number | null {
  if (!__KELMARN_TEST_HOOK__) return null;
  const seed = Number(new URLSearchParams(window.location.search).get('seed'));
  return Number.isInteger(seed) && seed > 0 && seed < 4294967296 ? seed : null;
}

/**
 * The desktop program's tests read the page's console from the program's output; the test build inside
 * the program reports there when it is ready and when Play is pressed.
 */
function desktopTestLog(text: string): void {
  if (__KELMARN_TEST_HOOK__ && detectShell()) console.info(`[kelmarn-test] ${text}`);
}

async function startPage(container: HTMLElement): Promise<void> {
  // The tip modal's key hold comes before every other key handler of the page.
  const tipKeyGuard = installTipKeyGuard(window);
  let session: GameSession | null = null;
  let started = false;
  // The engine and the terrain mesher are fetched and compiled while the renderer and the start screen are
  // made: the first frame waits for both. Nothing awaits before the Promise.all below takes them and the
  // storage reads over.
  const engineLoading = loadEngine();
  const mesherLoading = loadMesherModule().catch((error: unknown) => {
    console.warn('[kelmarn] terrain mesher unavailable — showing the stand-in meadow:', error);
    return null;
  });
  // Saving: one storage and one ordered queue for the page's life; the quit hook and the leave
  // handlers are installed before anything slow, so a close during loading still finds them. The saved
  // game and the tutorial progress are read from storage while the renderer is made.
  const saveQueue = createSaveQueue(createSaveStorage());
  const autosave = createAutosave({
    queue: saveQueue,
    getSession: () => session,
    isStarted: () => started,
    now: () => performance.now(),
  });
  const flushSave = (): Promise<boolean> => autosave.flushSave();
  const requestSave = (): void => autosave.requestSave();
  const shell = detectShell();
  let loop: FrameLoop | null = null;
  installQuitHook({ shell, flushSave, onClosing: () => loop?.stop() });
  installLeaveSaves({ window, document }, requestSave);
  const savedReading = saveQueue.readSave();
  const tutorialReading = saveQueue.readTutorialProgress();

  // The renderer lives for the page's life: created before any session, kept across restarts.
  const sceneRenderer = createSceneRenderer(container);
  performance.mark(START_MARKS.renderer);
  // The colonist figures' live-tunable numbers, for adjusting poses in the running page.
  window.colonistSleepTune = colonistSleepTune;
  window.colonistAnimTune = colonistAnimTune;
  window.colonistWeaponTune = colonistWeaponTune;
  window.colonistToolTune = colonistToolTune;
  Object.defineProperty(window, 'colonistForceGesture', {
    configurable: true,
    get: () => gestureOverride.gesture,
    set: (value: unknown) => forceGesture(value),
  });

  Object.defineProperty(window, 'wolfFogOfWar', {
    configurable: true,
    get: () => wolfFogSetting.on,
    set: (value: unknown) => {
      wolfFogSetting.on = value === true;
    },
  });

  container.classList.add('pre-start');
  loadPixelFont(document);
  // Page-level dialogs, before any game's keys: their Escape comes first while they are open.
  const music = createMusicPlayer({ store: localStorageOrNull() });
  const whatsNew = createWhatsNew(container);
  const controlsHelp = createControlsHelp(container);
  const startScreen = createStartScreen({
    container,
    version: GAME_VERSION,
    onWhatsNew: () => whatsNew.open(),
    onControls: () => controlsHelp.open(),
    music,
    onPlay() {
      started = true;
      music.start();
      container.classList.remove('pre-start');
      desktopTestLog('play');
    },
  });

  const speed = createSpeedControl(() => session !== null && !session.gameOver);
  const pauseOverlay = createPauseOverlay(container);
  // The speed and pause buttons live in the game's clock box (client/ui/hud.ts), redrawn every frame.
  const showSpeed = (): void => {
    pauseOverlay.setPaused(speed.paused);
  };
  speed.onChange(showSpeed);
  showSpeed();
  attachPauseKeys(window, speed);


  const [engine, mesher, saved, tutorialText] = await Promise.all([engineLoading, mesherLoading, savedReading, tutorialReading]);
  performance.mark(START_MARKS.loaded);
  // Kept for the tutorial; every change is written through to storage.
  const tutorialStorage: TutorialStorage = createTutorialStorage(tutorialText, (text) => saveQueue.writeTutorialProgress(text));
  // Each game gets its own interface; the camera pans only while no tool holds the pointer.
  let gameUi: GameUi | null = null;
  let tutorial: SessionTutorial | null = null;
  const build = (source: SessionSource): GameSession => {
    let ui: GameUi | null = null;
    return createGameSession({
      ...source,
      engine,
      scene: sceneRenderer,
      terrainMeshing: mesher ? terrainMeshingWith(mesher) : undefined,
      canPan: () => !(ui?.toolActive ?? false),
      requestSave,
      ui: (built) => {
        const made = createSessionUi(built, { container, speed, scene: sceneRenderer });
        ui = made;
        gameUi = made;
        // The tutorial after the HUD: its triggers run once Play was pressed, then its own update.
        const tips = createSessionTutorial({
          container,
          simulation: built.simulation,
          events: built.events,
          storage: tutorialStorage,
          isStarted: () => started,
          restored: source.snapshot !== undefined,
          keyGuard: tipKeyGuard,
        });
        tutorial = tips;
        return {
          update(dt) {
            made.update(dt);
            tips.update();
          },
          halting: () => tips.isHalting(),
          dispose() {
            tips.dispose();
            made.dispose();
          },
        };
      },
    });
  };

  // The test build may pin the world; its saved game still resumes.
  const resumed = await resumeOrStart({
    queue: saveQueue,
    snapshot: saved,
    create: build,
    newSeed: () => testSeed() ?? newGameSeed(),
  });
  session = resumed.session;
  performance.mark(START_MARKS.session);
  autosave.reset();

  const restart = (seed: number = newGameSeed()): void => {
    // The old game's saves end before it goes; the deletion waits behind any save still under way.
    autosave.retire();
    session?.dispose();
    session = null;
    void saveQueue.clearSave();
    session = build({ seed });
    autosave.reset();
    speed.reset();
    showSpeed();
  };

  // Follows the current game: shows when it ends, hides after a restart; Restart takes a fresh world.
  const gameOverScreen = createGameOverScreen({
    container,
    getGameOver: () => session?.gameOver ?? false,
    getSummary: () => session?.summary ?? { cause: null, daysSurvived: 0, foodGathered: 0, peakFood: 0, tasksCompleted: 0 },
    onRestart: () => restart(),
  });

  // The performance overlay samples every frame, shown or not; F3 shows or hides it.
  const perfOverlay = createPerfOverlay(container);
  window.addEventListener('keydown', (event) => {
    if (event.key !== 'F3' || event.ctrlKey || event.metaKey || event.altKey) return;
    event.preventDefault();
    perfOverlay.toggle();
  });
  /** The running game's terrain renderer, for the console's view controls. */
  const gameTerrain = () => {
    const terrain = session?.terrain?.renderer;
    if (!terrain) throw new Error('no terrain is drawn in this game');
    return terrain;
  };
  // The console's dig mode: a click lowers the column under the pointer one step.
  const digMode = createDigMode({
    canvas: sceneRenderer.renderer.domElement,
    keyTarget: window,
    pick(sx, sy) {
      const terrain = session?.terrain?.renderer;
      const world = session?.simulation.world;
      if (!terrain || !world) return null;
      return createTilePicker(sceneRenderer.camera, sceneRenderer.renderer.domElement, terrain, world).pick(sx, sy);
    },
    lower(x, y) {
      const world = session?.simulation.world;
      if (!world || !gameUi) return;
      const height = world.views().heights[y * world.width + x];
      // One engine command, logged like every gesture, so a play-through with digs replays headless.
      if (height !== undefined && height > 0) gameUi.runCommand('setColumnHeight', { x, y, height: height - 1 });
    },
  });
  // The developer console ships in every build; its game commands go through the engine's command table.
  const devConsole = createDevConsole(container, {
    onTogglePerf: () => perfOverlay.toggle(),
    onToggleDig: () => digMode.toggle(),
    simulation: () => session?.simulation ?? null,
    runCommand: (name, args) => (gameUi ? gameUi.runCommand(name, args) : session!.simulation.runCommand(name, args)),
    armTip: (id, body) => tutorial?.armTipById(id, body) ?? false,
    restart: (seed) => restart(seed),
    focusTile: (x, y) => gameUi?.focusTile(x, y),
    newSeed: () => newGameSeed(),
    onRenderFlag: (name, on) => void writeRenderFlag(name, on),
    onLitMaterial: (name) => setLitMaterial(name),
    onShadows(change) {
      if (change.on !== undefined) sceneRenderer.setShadows(change.on);
      if (change.filter !== undefined) sceneRenderer.setShadowFilter(change.filter);
      if (change.mapSize !== undefined) sceneRenderer.setShadowMapSize(change.mapSize);
      return sceneRenderer.shadowInfo();
    },
    onPixelRatio: (ratio) => ({ ratio: sceneRenderer.setPixelRatio(ratio ?? undefined), device: window.devicePixelRatio }),
    onWireframe: (mode) => {
      const terrain = gameTerrain();
      return mode === null ? terrain.cycleWireframe() : terrain.setWireframe(mode);
    },
    onLod(radius) {
      const terrain = gameTerrain();
      if (radius !== undefined) terrain.setLodNearRadius(radius);
      const state = terrain.getLodState();
      return { nearRadius: state.nearRadius, defaultRadius: state.defaultRadius, full: state.full, far: state.far, workerEnabled: state.worker.enabled };
    },
    onPolys() {
      const census = gameTerrain().polyBudget();
      const drawn = sceneRenderer.renderer.info.render;
      return { ...census, drawn: drawn.triangles, drawCalls: drawn.calls };
    },
    onFogOfWar(on) {
      // One flag: the wolf renderer hides unseen wolves, the horizon haze comes up and the wheel keeps to
      // the player's zoom-out cap; off is the designer's x-ray view.
      const next = on ?? !wolfFogSetting.on;
      wolfFogSetting.on = next;
      sceneRenderer.setHorizonFog(next);
      session?.view?.camera.setZoomOutCap(!next);
      return next;
    },
    onCinePan: (factor) => session?.view?.camera.setCinePan(factor) ?? 0,
    onArrow(from, to, hit) {
      if (!session?.arrows) return false;
      session.arrows.spawn({ from, to, hit });
      return true;
    },
  });
  installHomeKey(window, () => {
    const home = session ? homeTile(session.simulation.colony.zones().flatMap((zone) => zone.tiles)) : null;
    if (home) gameUi?.focusTile(home.x, home.y);
  });
  const screenshots = createScreenshotKeys({
    container,
    canvas: sceneRenderer.renderer.domElement,
    render: () => sceneRenderer.render(),
    writeShellImage: shell ? (rgba, width, height) => writeShellClipboardImage(shell, rgba, width, height) : undefined,
    onCopied: (width, height) => desktopTestLog(`screenshot ${width}x${height}`),
  });

  if (__KELMARN_TEST_HOOK__) {
    const hook = installTestHook(window, {
      getSession: () => session,
      isStarted: () => started,
      speed,
      restart,
      flushSave,
      requestSave,
      tutorialStorage: () => tutorialStorage,
    });
    hook.registerReadout('camera', () => session?.view?.readout() ?? null);
    hook.registerReadout('terrain', () => (session?.terrain ? terrainReadout(session.terrain, sceneRenderer.camera) : null));
    hook.registerReadout('cameraControl', () => session?.view?.camera ?? null);
    // The running game's facade: commands and the colony's reads for the browser tests.
    hook.registerReadout('simulation', () => session?.simulation ?? null);
    // The colonist card's settings as the page changes them (each applied change saves the game).
    hook.registerReadout('colonistSettings', () => session?.colonistSettings ?? null);
    // The running game's outbox records as the page hears them, for tests that wait on one.
    hook.registerReadout('events', () => session?.events ?? null);
    // The running game's interface: the feed, the placement mode and its preview.
    hook.registerReadout('ui', () => gameUi);
    hook.registerReadout('tutorial', () => tutorial);
    hook.registerReadout('console', () => devConsole);
    hook.registerReadout('perfOverlay', () => perfOverlay);
    hook.registerReadout('dialogs', () => ({ whatsNew: whatsNew.isOpen(), controls: controlsHelp.isOpen(), perf: perfOverlay.visible }));
    hook.registerReadout('screenshots', () => screenshots);
    hook.registerReadout('seekDay', () => (day: number) => session?.simulation.seekClock((day - 1) * 300));
    hook.registerReadout('colonists', () => session?.colonists?.readout() ?? null);
    hook.registerReadout('arrows', () => session?.arrows ?? null);
    hook.registerReadout('wolves', () => (session?.wolves ? { drawn: session.wolves.drawnIds(), bars: session.wolves.bars.count } : null));
    hook.registerReadout('effects', () => {
      const effects = session?.effects;
      return effects
        ? { texts: effects.texts.count(), fish: effects.fish.activeShoals(), snow: effects.snow.readout(), badges: effects.badges.counts() }
        : null;
    });
    hook.registerReadout('effectsControl', () => session?.effects ?? null);
    hook.registerReadout('fires', () => {
      const fires = session?.fires;
      return fires ? { fires: fires.renderer.readout(), glow: fires.glow.readout(), lights: fires.lights.readout() } : null;
    });
    // A line-up of figures on hand-made rows in the running game's scene, for looking at colonists up close.
    hook.registerReadout('colonistShowcase', () => {
      if (!session) return null;
      const { world, colony } = session.simulation;
      const showcase = createColonistShowcase(colony.tables, createWorldGround(world), world.seed);
      sceneRenderer.scene.add(showcase.renderer.group);
      // Its torches shine from the session's light pool while it lives.
      const removeLights = session.fires?.addLights(() => showcase.renderer.lightSources());
      const dispose = showcase.dispose;
      showcase.dispose = () => {
        removeLights?.();
        dispose();
      };
      return showcase;
    });
    // Buildings on hand-made tiles over the running game's land, for looking at them up close.
    hook.registerReadout('buildingShowcase', () => {
      if (!session) return null;
      const showcase = createBuildingShowcase(session.simulation.world, sceneRenderer.scene, sceneRenderer.renderer, sceneRenderer.camera);
      // Its wall torches shine from the session's light pool while it lives.
      const torches = showcase.buildings.torches;
      const removeLights = torches ? session.fires?.addLights(() => torches.lightSources()) : undefined;
      const dispose = showcase.dispose;
      showcase.dispose = () => {
        removeLights?.();
        dispose();
      };
      return showcase;
    });
    hook.registerReadout('buildings', () => session?.buildings?.structures.readout() ?? null);
    // The warmth, light and wear overlays and the path stones: what each draws now.
    hook.registerReadout('overlays', () => session?.overlays?.readout() ?? null);
    hook.registerReadout('stockpilePreview', () => session?.buildings?.stockpilePreview.readout() ?? null);
    hook.registerReadout('render', () => ({
      flags: sceneRenderer.renderFlags,
      stored: readRenderFlags(),
      litMaterial: litMaterialName(),
      writeFlag: writeRenderFlag,
      scene: sceneRenderer,
    }));
  }

  loop = createFrameLoop({
    requestFrame: (callback) => void requestAnimationFrame(callback),
    now: () => performance.now(),
    getSession: () => session,
    isStarted: () => started,
    speed,
    render: () => {
      sceneRenderer.render();
      return { info: sceneRenderer.renderer.info, sceneChildren: sceneRenderer.scene.children.length };
    },
    autosaveCheck: () => autosave.check(),
    gameOverPoll: () => gameOverScreen.update(),
    perfSample: (sample) => perfOverlay.sample(sample),
    warn: (message) => console.warn(message),
  });
  loop.start(performance.now());
  startScreen.setReady({ resuming: resumed.resuming, day: session.day });
  desktopTestLog(`ready resuming=${resumed.resuming} day=${session.day} elapsed=${session.simulation.elapsed}`);

  if (shell) {
    // Failures are logged inside the check; an offer after Play is ignored by the start screen.
    void checkForUpdate(shell, { flushSave }).then((update) => startScreen.showUpdate(update));
  }
}

/** The page's local storage, or null where reading it throws (a locked-down profile). */
function localStorageOrNull(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

/** A page that cannot start says why instead of staying blank. */
function showStartFailure(error: unknown): void {
  const reason = error instanceof Error ? error.message : String(error);
  const box = document.createElement('div');
  box.className = 'start-failure';
  box.setAttribute('role', 'alert');
  box.textContent = `Kelmarn could not start: ${reason}`;
  document.body.append(box);
}

const gameContainer = document.getElementById('game');
if (!gameContainer) {
  showStartFailure(new Error('the page has no #game container'));
} else {
  startPage(gameContainer).catch((error: unknown) => {
    console.error('[kelmarn] the game could not start', error);
    showStartFailure(error);
  });
}

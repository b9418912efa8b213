// Builds one game's interface (client/ui/game-ui.ts) from the session and the page's renderer: the
// camera, the terrain's picking and tile overlays, and the focus on a tile the feed asks for.

import type { SceneRenderer } from '../render/scene-renderer';
import { createGameUi, type GameUi, type HudSpeed } from '../ui/game-ui';
import type { FloatingSink } from '../ui/floating-feedback';
import { createTilePicker } from '../ui/tools/tile-picker';
import type { GameSession } from './session';

/** The size of a tile in scene units, and the scene's origin at the world's centre. */
const TILE = 0.25;

export interface SessionUiPage {
  container: HTMLElement;
  speed: HudSpeed;
  scene: SceneRenderer | null;
}

export function createSessionUi(session: GameSession, page: SessionUiPage): GameUi {
  const { simulation } = session;
  const world = simulation.world;
  const terrain = session.terrain;
  const camera = session.view?.camera ?? null;
  const canvas = page.scene?.renderer.domElement ?? null;
  const picking = page.scene && terrain && canvas
    ? createTilePicker(page.scene.camera, canvas, terrain.renderer, { width: world.width, height: world.height }, (x, y) => {
        const content = world.contentAt(x, y);
        return content && typeof content.type === 'string' ? content.type : null;
      })
    : null;
  return createGameUi({
    container: page.container,
    simulation,
    events: session.events,
    speed: page.speed,
    camera,
    picking,
    layers: terrain
      ? {
          placeable: terrain.highlights.preview.tiles,
          blocked: terrain.highlights.hover.tiles,
          targets: terrain.highlights.marks.tiles,
          // The chop or mine tile: its tree, bush or boulder glows, bare ground gets a tile quad.
          hover: { show: (tiles) => terrain.highlights.hover.show(tiles), hide: () => terrain.highlights.hover.hide() },
          // The work panel's hovered or pinned group, in its own yellow.
          task: { show: (tiles) => terrain.highlights.task.show(tiles), hide: () => terrain.highlights.task.hide() },
        }
      : null,
    canvas,
    floating: floatingOnScreen(session),
    markColonist: (id) => session.colonists?.setHighlighted(id),
    colonistSettings: session.colonistSettings,
    requestSave: session.requestSave,
    badges: session.effects?.badges,
    overlays: session.overlays,
    stockpilePreview: session.buildings?.stockpilePreview,
    focusTile(x, y) {
      if (!camera || !Number.isInteger(x) || !Number.isInteger(y)) return;
      if (x < 0 || y < 0 || x >= world.width || y >= world.height) return;
      const top = ((world.views().heights[y * world.width + x] ?? 0) + 1) * TILE;
      camera.focusOn((x + 0.5 - world.width / 2) * TILE, top, (y + 0.5 - world.height / 2) * TILE);
    },
  });
}

/**
 * The interface's floating texts drawn by the session's effects; a text that asks for a shake shakes the
 * colonist it names, or else the colonist standing on that tile.
 */
function floatingOnScreen(session: GameSession): FloatingSink {
  return (float) => {
    if (float.text.length > 0) session.effects?.texts.spawn({ x: float.x, y: float.y }, float.text, float.colour, null, float.size);
    if (!float.shake || !session.colonists) return;
    if (float.colonistId !== undefined) {
      session.colonists.shake(float.colonistId);
      return;
    }
    const colony = session.simulation.colony;
    const rows = colony.rows();
    for (let row = 0; row < rows.count; row++) {
      if (Math.round(colony.rowValue(row, 'x')) === Math.round(float.x) && Math.round(colony.rowValue(row, 'y')) === Math.round(float.y)) {
        session.colonists.shake(colony.rowValue(row, 'id'));
      }
    }
  };
}

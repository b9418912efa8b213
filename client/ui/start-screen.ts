// The start screen: title, version and the Play button. It shows while the world loads behind it,
// becomes ready once the session exists, and removes itself after Play. Inside the desktop program an
// available update adds a button above Play.

import type { AvailableUpdate } from '../platform/updates';
import { createTipsRotator } from './tips/tips-rotator';
import type { MusicPlayer } from './music-player';

export interface StartScreenOptions {
  container: HTMLElement;
  version: string;
  onPlay(): void;
  /** The "SEE WHAT'S NEW" and "CONTROLS" links; each works before and after ready. */
  onWhatsNew?(): void;
  onControls?(): void;
  /** The music controls drive this player; none are shown without one. */
  music?: MusicPlayer;
}

export interface StartScreen {
  readonly element: HTMLElement;
  setReady(state: { resuming: boolean; day?: number }): void;
  /** Offers an update; ignored when there is none, one is already offered, or after Play. */
  showUpdate(update: AvailableUpdate | null): void;
  dispose(): void;
}

const FADE_LIMIT_MS = 700;

export function createStartScreen(options: StartScreenOptions): StartScreen {
  const doc = options.container.ownerDocument;
  const element = doc.createElement('div');
  element.className = 'start-screen';

  const eyebrow = doc.createElement('div');
  eyebrow.className = 'start-eyebrow';
  eyebrow.textContent = 'A LOW-POLY COLONY-BUILDER';
  const title = doc.createElement('h1');
  title.className = 'start-title';
  title.textContent = 'KELMARN';
  const titleRow = doc.createElement('div');
  titleRow.className = 'start-title-row';
  const sticker = doc.createElement('span');
  sticker.className = 'start-sticker';
  sticker.textContent = 'ALPHA!';
  titleRow.append(title, sticker);
  const tagline = doc.createElement('p');
  tagline.className = 'start-tagline';
  tagline.textContent = '“The king sent us to bolster the frontier kelmarn, but when we got here…”';
  const play = doc.createElement('button');
  play.className = 'start-play';
  play.type = 'button';
  play.disabled = true;
  play.textContent = 'LOADING…';
  const corner = doc.createElement('div');
  corner.className = 'start-corner';
  // Under the music controls, one row: the two links and the version.
  const links = doc.createElement('div');
  links.className = 'start-links';
  const link = (text: string, action: (() => void) | undefined): void => {
    if (!action) return;
    const button = doc.createElement('button');
    button.type = 'button';
    button.className = 'start-link';
    button.textContent = text;
    button.addEventListener('click', () => action());
    links.append(button);
  };
  const music = options.music;
  if (music) {
    // The toggle flips muted and starts the music; the slider sets the volume, unmutes and starts it.
    const controls = doc.createElement('div');
    controls.className = 'start-music';
    const toggle = doc.createElement('button');
    toggle.type = 'button';
    toggle.className = 'start-music-toggle';
    const label = doc.createElement('span');
    label.className = 'start-music-label';
    label.textContent = 'MUSIC';
    const slider = doc.createElement('input');
    slider.type = 'range';
    slider.className = 'start-music-volume';
    slider.min = '0';
    slider.max = '100';
    slider.step = '1';
    slider.value = String(Math.round(music.getVolume() * 100));
    slider.setAttribute('aria-label', 'Music volume');
    const show = (): void => {
      const muted = music.isMuted();
      toggle.textContent = muted ? '🔇' : '🔊';
      toggle.title = muted ? 'Turn music on' : 'Turn music off';
      label.classList.toggle('start-music-label--muted', muted);
    };
    toggle.addEventListener('click', () => {
      music.setMuted(!music.isMuted());
      music.start();
      show();
    });
    slider.addEventListener('input', () => {
      const value = Number(slider.value);
      music.setVolume(Number.isFinite(value) ? value / 100 : music.getVolume());
      music.setMuted(false);
      music.start();
      show();
    });
    show();
    controls.append(toggle, label, slider);
    corner.append(controls);
  }
  corner.append(links);
  link('CONTROLS', options.onControls);
  link("SEE WHAT'S NEW", options.onWhatsNew);
  const version = doc.createElement('div');
  version.className = 'start-version';
  version.textContent = `ALPHA · v${options.version}`;
  links.append(version);

  // Bottom left: the rotating tips, running until Play.
  const tips = createTipsRotator(doc, 'start');
  element.append(eyebrow, titleRow, tagline, play, corner, tips.element);
  tips.start();
  options.container.append(element);

  let ready = false;
  let played = false;
  play.addEventListener('click', () => {
    if (!ready || played) return;
    played = true;
    play.disabled = true;
    tips.stop();
    options.onPlay();
    element.classList.add('start-screen--leaving');
    const remove = (): void => element.remove();
    element.addEventListener('transitionend', remove, { once: true });
    setTimeout(remove, FADE_LIMIT_MS);
  });

  let updateOffered = false;
  const showUpdate = (update: AvailableUpdate | null): void => {
    if (!update || updateOffered || played) return;
    updateOffered = true;
    const button = doc.createElement('button');
    button.className = 'start-update';
    button.type = 'button';
    button.textContent = `⬇ UPDATE TO v${update.version}`;
    let applying = false;
    button.addEventListener('click', () => {
      if (applying) return;
      applying = true;
      button.textContent = 'UPDATING…';
      update
        .apply((fraction) => {
          button.textContent = fraction >= 1 ? 'RESTARTING…' : `UPDATING… ${Math.round(fraction * 100)}%`;
        })
        .then(() => {
          button.textContent = 'RESTARTING…';
        })
        .catch((error: unknown) => {
          console.warn('[kelmarn] update failed', error);
          button.textContent = '⚠ UPDATE FAILED — RETRY';
          applying = false;
        });
    });
    element.insertBefore(button, play);
  };

  return {
    element,
    showUpdate,
    setReady({ resuming, day }) {
      if (ready) return;
      ready = true;
      play.disabled = false;
      if (resuming) play.textContent = day !== undefined ? `▶ CONTINUE · DAY ${day}` : '▶ CONTINUE';
      else play.textContent = '▶ PLAY NOW';
      play.focus();
    },
    dispose() {
      tips.dispose();
      element.remove();
    },
  };
}

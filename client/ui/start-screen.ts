// The start screen: title, version and the Play button. It shows while the world loads behind it,
// becomes ready once the session exists, and removes itself after Play. Inside the desktop program an
// available update adds a button above Play.

import { buttonElement, element as el } from './dom-element';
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
  const element = el(doc, 'div', 'start-screen');

  const eyebrow = el(doc, 'div', 'start-eyebrow', 'A LOW-POLY COLONY-BUILDER');
  const title = el(doc, 'h1', 'start-title', 'KELMARN');
  const titleRow = el(doc, 'div', 'start-title-row');
  const sticker = el(doc, 'span', 'start-sticker', 'ALPHA!');
  titleRow.append(title, sticker);
  const tagline = el(doc, 'p', 'start-tagline', '“The king sent us to bolster the frontier kelmarn, but when we got here…”');
  const play = buttonElement(doc, 'start-play', 'LOADING…');
  play.disabled = true;
  const corner = el(doc, 'div', 'start-corner');
  // Under the music controls, one row: the two links and the version.
  const links = el(doc, 'div', 'start-links');
  const link = (text: string, action: (() => void) | undefined): void => {
    if (!action) return;
    const button = buttonElement(doc, 'start-link', text);
    button.addEventListener('click', () => action());
    links.append(button);
  };
  const music = options.music;
  if (music) {
    // The toggle flips muted and starts the music; the slider sets the volume, unmutes and starts it.
    const controls = el(doc, 'div', 'start-music');
    const toggle = buttonElement(doc, 'start-music-toggle');
    const label = el(doc, 'span', 'start-music-label', 'MUSIC');
    const slider = el(doc, 'input', 'start-music-volume');
    slider.type = 'range';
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
  const version = el(doc, 'div', 'start-version', `ALPHA · v${options.version}`);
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
    const button = buttonElement(doc, 'start-update', `⬇ UPDATE TO v${update.version}`);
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

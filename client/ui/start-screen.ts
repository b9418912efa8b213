// The start screen: title, version and the Play button. It shows while the world loads behind it,
// becomes ready once the session exists, and removes itself after Play.

export interface StartScreenOptions {
  container: HTMLElement;
  version: string;
  onPlay(): void;
}

export interface StartScreen {
  readonly element: HTMLElement;
  setReady(state: { resuming: boolean; day?: number }): void;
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
  const tagline = doc.createElement('p');
  tagline.className = 'start-tagline';
  tagline.textContent = '“The king sent us to bolster the frontier kelmarn, but when we got here…”';
  const play = doc.createElement('button');
  play.className = 'start-play';
  play.type = 'button';
  play.disabled = true;
  play.textContent = 'LOADING…';
  const version = doc.createElement('div');
  version.className = 'start-version';
  version.textContent = `ALPHA · v${options.version}`;

  element.append(eyebrow, title, tagline, play, version);
  options.container.append(element);

  let ready = false;
  let played = false;
  play.addEventListener('click', () => {
    if (!ready || played) return;
    played = true;
    play.disabled = true;
    options.onPlay();
    element.classList.add('start-screen--leaving');
    const remove = (): void => element.remove();
    element.addEventListener('transitionend', remove, { once: true });
    setTimeout(remove, FADE_LIMIT_MS);
  });

  return {
    element,
    setReady({ resuming, day }) {
      if (ready) return;
      ready = true;
      play.disabled = false;
      if (resuming) play.textContent = day !== undefined ? `▶ CONTINUE · DAY ${day}` : '▶ CONTINUE';
      else play.textContent = '▶ PLAY NOW';
      play.focus();
    },
    dispose() {
      element.remove();
    },
  };
}

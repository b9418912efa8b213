// The wolf alert at the top centre: while a wolf threatens the colony a pill reads "🐺" and "Wolf · " with
// the edge it comes from, and a larger banner below it shows "⚠️ " and the threat's message once when the
// threat begins or its edge changes, fading out after 4.5 s. When the threat ends the pill goes and the
// banner fades. Texts are rewritten only when they changed.

/** The threat as the wolves report it (null while no wolf threatens). */
export interface WolfThreat {
  active: boolean;
  edge: string;
  message: string;
}

/** How long the banner stays, and how long its fade takes (milliseconds). */
export const BANNER_MS = 4500;
export const BANNER_FADE_MS = 350;

/** "Wolf · North": the edge with a capital first letter. */
export function wolfPillText(edge: string): string {
  return `Wolf · ${edge.charAt(0).toUpperCase()}${edge.slice(1)}`;
}

export interface AlertState {
  /** The edge of the threat seen last, or null when none was active. */
  edge: string | null;
  /** The banner's text and when it was shown, or null. */
  banner: { text: string; shownAt: number } | null;
}

export const NO_ALERT: AlertState = { edge: null, banner: null };

/**
 * One frame of the alert: the threat now, at time `now` (ms). A threat that begins or changes its edge
 * (re)starts the banner; one that goes on leaves it be; none ends the banner at once (it fades).
 */
export function stepAlert(state: AlertState, threat: WolfThreat | null, now: number): AlertState {
  const active = threat !== null && threat.active;
  if (!active) return state.edge === null && state.banner === null ? state : NO_ALERT;
  if (threat.edge === state.edge) return state;
  return { edge: threat.edge, banner: { text: `⚠️ ${threat.message}`, shownAt: now } };
}

/** What the page shows: the pill's text (null hides it) and whether the banner is up (it fades when not). */
export function alertView(state: AlertState, now: number): { pill: string | null; banner: string | null } {
  const shown = state.banner !== null && now - state.banner.shownAt < BANNER_MS;
  return { pill: state.edge === null ? null : wolfPillText(state.edge), banner: shown ? state.banner!.text : null };
}

export interface WolfAlert {
  update(): void;
  dispose(): void;
}

export function createWolfAlert(
  container: HTMLElement,
  options: { getThreat(): WolfThreat | null; now?(): number },
): WolfAlert {
  const doc = container.ownerDocument;
  const now = options.now ?? (() => performance.now());
  const box = doc.createElement('div');
  box.className = 'wolf-alert';
  const pill = doc.createElement('div');
  pill.className = 'wolf-alert-pill';
  pill.setAttribute('role', 'status');
  pill.hidden = true;
  const icon = doc.createElement('span');
  icon.className = 'wolf-alert-icon';
  icon.textContent = '🐺';
  const label = doc.createElement('span');
  label.className = 'wolf-alert-label';
  pill.append(icon, label);
  const banner = doc.createElement('div');
  banner.className = 'wolf-alert-banner';
  banner.setAttribute('role', 'alert');
  banner.style.transition = `opacity ${BANNER_FADE_MS}ms ease`;
  box.append(pill, banner);
  container.append(box);

  let state = NO_ALERT;
  let pillText: string | null = null;
  let bannerUp = false;
  return {
    update() {
      const t = now();
      state = stepAlert(state, options.getThreat(), t);
      const view = alertView(state, t);
      if (view.pill !== pillText) {
        pillText = view.pill;
        pill.hidden = view.pill === null;
        if (view.pill !== null) label.textContent = view.pill;
      }
      const up = view.banner !== null;
      if (up && banner.textContent !== view.banner) banner.textContent = view.banner;
      if (up !== bannerUp) {
        bannerUp = up;
        banner.classList.toggle('wolf-alert-banner--shown', up);
      }
    },
    dispose() {
      box.remove();
    },
  };
}

// What the hover cards and the plot card share: where a card sits over the thing it tells of, and the
// hide that waits for the pointer. A card sits centred 16 px above its anchor's screen point, or 16 px below
// it when there is no room above, kept 8 px inside the window. A scheduled hide happens after 140 ms unless
// the pointer enters the card first (so its buttons can be reached); leaving the card schedules it again.

/** A scheduled hide waits this long for the pointer to reach the card. */
export const CARD_HIDE_MS = 140;
const CARD_GAP_PX = 16;
const CARD_MARGIN_PX = 8;

/** Places the card over a screen point (its size read as it is now). */
export function placeCard(card: HTMLElement, at: { x: number; y: number }): void {
  const win = card.ownerDocument.defaultView;
  const width = win?.innerWidth ?? 0;
  const height = win?.innerHeight ?? 0;
  const box = card.getBoundingClientRect();
  let left = at.x - box.width / 2;
  let top = at.y - CARD_GAP_PX - box.height;
  if (top < CARD_MARGIN_PX) top = at.y + CARD_GAP_PX;
  left = Math.min(Math.max(left, CARD_MARGIN_PX), Math.max(CARD_MARGIN_PX, width - box.width - CARD_MARGIN_PX));
  top = Math.min(Math.max(top, CARD_MARGIN_PX), Math.max(CARD_MARGIN_PX, height - box.height - CARD_MARGIN_PX));
  card.style.left = `${Math.round(left)}px`;
  card.style.top = `${Math.round(top)}px`;
}

export interface CardHiding {
  /** Hides the card after CARD_HIDE_MS, unless it is not shown, a hide is already due or the pointer is on it. */
  schedule(): void;
  cancel(): void;
}

/** The delayed hide of a card; `hide` is the card's own (which should cancel a due hide). */
export function createCardHiding(card: HTMLElement, isShown: () => boolean, hide: () => void): CardHiding {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let pointerInCard = false;
  const cancel = (): void => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  const schedule = (): void => {
    if (!isShown() || timer !== null || pointerInCard) return;
    timer = setTimeout(() => {
      timer = null;
      if (!pointerInCard) hide();
    }, CARD_HIDE_MS);
  };
  card.addEventListener('pointerenter', () => {
    pointerInCard = true;
    cancel();
  });
  card.addEventListener('pointerleave', () => {
    pointerInCard = false;
    schedule();
  });
  return { schedule, cancel };
}

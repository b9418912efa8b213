// The game over screen: polled every frame, it fills in and shows when the current game ends, and hides
// again when a restart brings a game that is not over. A dark veil above the pause overlay and the tip
// modal, with the headline by the last death cause, the days survived, three figures and Restart.

import { gameOverHeadline, survivedLine } from './event-texts';

export interface GameOverSummary {
  cause: string | null;
  daysSurvived: number;
  foodGathered: number;
  peakFood: number;
  tasksCompleted: number;
}

export interface GameOverScreenOptions {
  container: HTMLElement;
  getGameOver(): boolean;
  getSummary(): GameOverSummary;
  onRestart(): void;
}

export interface GameOverScreen {
  update(): void;
  dispose(): void;
}

/** The screen's texts for a summary. */
export function gameOverLines(summary: GameOverSummary): { headline: string; survived: string; figures: Array<[string, string]> } {
  const whole = (n: number): string => String(Number.isFinite(n) ? Math.max(0, Math.floor(n)) : 0);
  return {
    headline: gameOverHeadline(summary.cause),
    survived: survivedLine(Math.max(0, Math.floor(summary.daysSurvived))),
    figures: [
      ['Food gathered', whole(summary.foodGathered)],
      ['Peak stockpile', whole(summary.peakFood)],
      ['Tasks completed', whole(summary.tasksCompleted)],
    ],
  };
}

export function createGameOverScreen(options: GameOverScreenOptions): GameOverScreen {
  const doc = options.container.ownerDocument;
  const element = doc.createElement('div');
  element.className = 'game-over';
  element.hidden = true;
  element.setAttribute('role', 'dialog');
  element.setAttribute('aria-modal', 'true');
  const panel = doc.createElement('div');
  panel.className = 'game-over-panel';
  const headline = doc.createElement('h2');
  headline.className = 'game-over-headline';
  headline.id = 'game-over-headline';
  element.setAttribute('aria-labelledby', headline.id);
  const survived = doc.createElement('div');
  survived.className = 'game-over-survived';
  const figures = doc.createElement('div');
  figures.className = 'game-over-figures';
  const restart = doc.createElement('button');
  restart.type = 'button';
  restart.className = 'game-over-restart';
  restart.textContent = 'Restart';
  restart.addEventListener('click', () => options.onRestart());
  panel.append(headline, survived, figures, restart);
  element.append(panel);
  options.container.append(element);

  let shown = false;
  let focusBefore: Element | null = null;
  return {
    update() {
      const over = options.getGameOver();
      if (over === shown) return;
      shown = over;
      if (!over) {
        element.hidden = true;
        if (focusBefore instanceof HTMLElement && focusBefore.isConnected) focusBefore.focus();
        focusBefore = null;
        return;
      }
      const lines = gameOverLines(options.getSummary());
      headline.textContent = lines.headline;
      survived.textContent = lines.survived;
      figures.replaceChildren(
        ...lines.figures.map(([caption, value]) => {
          const figure = doc.createElement('div');
          figure.className = 'game-over-figure';
          const number = doc.createElement('div');
          number.className = 'game-over-value';
          number.textContent = value;
          const label = doc.createElement('div');
          label.className = 'game-over-caption';
          label.textContent = caption;
          figure.append(number, label);
          return figure;
        }),
      );
      focusBefore = doc.activeElement;
      element.hidden = false;
      restart.focus();
    },
    dispose() {
      element.remove();
    },
  };
}

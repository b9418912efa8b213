// New-game seeds: a random integer from 1 to 4294967294, never 0 (a zero seed would share its world
// with seed 1 after normalisation). Presentation randomness only: the seed itself is the input of the
// deterministic world.

export function newGameSeed(random: () => number = Math.random): number {
  const seed = Math.floor(random() * 4294967295) >>> 0;
  return seed === 0 ? 1 : seed;
}

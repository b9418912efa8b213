#pragma once
// The soak: a long run of the real Simulation under a seeded "monkey" that issues commands every game hour
// (12.5 s), mostly valid ones near the colony and some invalid ones (an off-map tile, an unknown id) that
// must be refused without a change. Every game hour the colony is checked (finite numbers, no negative
// stock or carry, ids unique and below their counters, claimed jobs and their holders agreeing, nobody on
// an unwalkable tile unless none is walkable within 8); once a game day the game is saved, restored and
// saved again, which must give the same bytes, and the soak goes on from the restored game. A colony that
// died out starts again on a derived seed.
//
//   soak --seed N (--years Y | --days D) [--size W H] [--fail-save FILE] [--fail-script FILE]
//        [--break-at-hour H]   (tests of the soak: a wall goes up under the first colonist at that hour)
//
// A failure prints the seed, the game time and the broken rule, and writes the last good save and the
// commands issued since as a script that `kelmarn-sim run --load FILE --script FILE` replays.

#include <string>
#include <vector>

#include "engine/tools/headless_runner.h"

namespace kelmarn {

RunnerResult runSoak(const std::vector<std::string>& args, const RunnerHost& host);

}  // namespace kelmarn

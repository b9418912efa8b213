#pragma once
// The foraging component: berry bushes regrowing after they were picked. A picked bush is `depleted` and
// has one regrowth site counting game time down from 900 s; the countdown pauses in winter, and when it
// runs out the bush bears again and the site is forgotten.
//
// Owns: the regrowth sites, in the order they were added (saved under `foraging` as {sites}).
// Writes: the `depleted` flag of berry bushes, in place; tells the tiles it changed through the repaint
// callback, once per tick.

#include <functional>
#include <optional>
#include <vector>

#include "engine/core/json_reader.h"
#include "engine/world/flora.h"
#include "engine/world/grid.h"

namespace kelmarn {

class JsonWriter;

// Seconds of game time outside winter a picked bush takes to bear again (three days).
inline constexpr double kBerryRegrowSeconds = 900;

struct RegrowthSite {
  std::int32_t x = 0;
  std::int32_t y = 0;
  // Seconds of game time left; the saved `state` is always "depleted".
  double regrow = kBerryRegrowSeconds;
  bool operator==(const RegrowthSite&) const = default;
};

class Foraging {
 public:
  Foraging(World& world, std::function<bool()> regrowthPaused, RepaintTiles repaint);

  // A bush picked at (x, y): its site starts over at `regrow` seconds (a second pick restarts it).
  void addSite(std::int32_t x, std::int32_t y, double regrow = kBerryRegrowSeconds);
  const RegrowthSite* siteAt(std::int32_t x, std::int32_t y) const noexcept;
  const std::vector<RegrowthSite>& sites() const noexcept { return sites_; }

  // Step "foraging".
  void tick(double dt);

  // {"sites":[{"x","y","state":"depleted","regrow"}]}.
  void dump(JsonWriter& writer) const;
  // Replaces the sites with the saved ones. Throws GameError "Invalid save: foraging.sites[i].… must be …"
  // for a site off the grid, an unknown state or a regrow that is not a finite number.
  void restore(const JsonValue& record);
  // After a load: a depleted bush without a site gets a full one, since nothing else ever clears
  // `depleted` (an older or edited save could otherwise leave a bush barren for good). Answers how many.
  int mendDepletedBushes();

 private:
  World& world_;
  std::function<bool()> paused_;
  RepaintTiles repaint_;
  std::vector<RegrowthSite> sites_;
};

}  // namespace kelmarn

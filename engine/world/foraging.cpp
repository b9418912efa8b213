/*
 * Keeps a list of countdowns, one entry for each picked bush it was told about, and turns the bush
 * fruitful when its time runs out. `tick` does the counting, `dump` and `restore` carry the list
 * through a save, and `mendDepletedBushes` then adds entries for depleted bushes that `restore`
 * left without one.
 */
#include "engine/world/foraging.h"

#include <cmath>
#include <string>

#include "engine/core/errors.h"
#include "engine/core/json_writer.h"
#include "engine/persistence/snapshot.h"

namespace kelmarn {
namespace {

// An absent member comes back as a shared default value, so callers can hand the result straight
// to a check without a null test.
const JsonValue& fieldOf(const JsonValue& object, std::string_view name) {
  static const JsonValue kMissing;
  const JsonValue* value = object.find(name);
  return value != nullptr ? *value : kMissing;
}

// A berry bush's content code with its depleted bit (content.h).
bool isDepletedBushCode(std::uint16_t code) noexcept {
  return (code & 0xF) == static_cast<std::uint16_t>(ContentKind::BerryBush) && (code & (1 << 5)) != 0;
}

}  // namespace

Foraging::Foraging(World& world, std::function<bool()> regrowthPaused, RepaintTiles repaint)
    : world_(world), paused_(std::move(regrowthPaused)), repaint_(std::move(repaint)) {}

void Foraging::addSite(std::int32_t x, std::int32_t y, double regrow) {
  for (RegrowthSite& site : sites_) {
    if (site.x == x && site.y == y) {
      // Overwriting in place keeps the site's position in the list and avoids a second countdown
      // on the tile.
      site.regrow = regrow;
      return;
    }
  }
  sites_.push_back(RegrowthSite{x, y, regrow});
}

// The pointer leads into `sites_`, so it holds only until the list next changes.
const RegrowthSite* Foraging::siteAt(std::int32_t x, std::int32_t y) const noexcept {
  for (const RegrowthSite& site : sites_) {
    if (site.x == x && site.y == y) return &site;
  }
  return nullptr;
}

void Foraging::tick(double dt) {
  // Paused time is dropped, not saved up. An empty `paused_` means no pause at all.
  if (sites_.empty() || (paused_ && paused_())) return;
  std::vector<Tile> changed;
  std::vector<RegrowthSite> left;
  left.reserve(sites_.size());
  for (RegrowthSite& site : sites_) {
    site.regrow -= dt;
    if (site.regrow > 0) {
      left.push_back(site);
      continue;
    }
    // The tile may have changed since the pick. If it no longer holds a berry bush, the site is
    // dropped without touching the tile.
    const ContentRecord* live = world_.inBounds(site.x, site.y) ? world_.getContents(site.x, site.y) : nullptr;
    if (live != nullptr && live->type == ContentKind::BerryBush) {
      ContentRecord bush = *live;
      bush.depleted = false;
      world_.updateContentsInPlace(site.x, site.y, bush);
      changed.push_back(Tile{site.x, site.y});
    }
  }
  // The list is replaced before the callback runs, so a callback that looks up or adds sites works
  // on the finished list.
  sites_ = std::move(left);
  if (!changed.empty() && repaint_) repaint_(std::move(changed));
}

void Foraging::dump(JsonWriter& w) const {
  w.beginObject();
  w.key("sites").beginArray();
  for (const RegrowthSite& site : sites_) {
    w.beginObject();
    w.key("x").number(site.x);
    w.key("y").number(site.y);
    w.key("state").string("depleted");
    w.key("regrow").number(site.regrow);
    w.endObject();
  }
  w.endArray();
  w.endObject();
}

void Foraging::restore(const JsonValue& record) {
  saved::object(record, "foraging");
  const JsonValue& list = saved::array(fieldOf(record, "sites"), "foraging.sites");
  std::vector<RegrowthSite> sites;
  sites.reserve(list.items().size());
  for (std::size_t i = 0; i < list.items().size(); ++i) {
    const JsonValue& entry = list.items()[i];
    const std::string at = "foraging.sites[" + std::to_string(i) + "]";
    saved::object(entry, at);
    // The limits come from the current world, so it must already have the saved game's size.
    const double x = saved::wholeNumber(fieldOf(entry, "x"), at + ".x", 0, world_.width() - 1);
    const double y = saved::wholeNumber(fieldOf(entry, "y"), at + ".y", 0, world_.height() - 1);
    const JsonValue& state = fieldOf(entry, "state");
    if (!state.isString() || state.string() != "depleted") {
      throw GameError("Invalid save: " + at + ".state must be \"depleted\"");
    }
    const double regrow = saved::number(fieldOf(entry, "regrow"), at + ".regrow", -1e12, 1e12);
    sites.push_back(RegrowthSite{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), regrow});
  }
  // Only reached once every entry has passed; a throw above leaves the old sites as they were.
  sites_ = std::move(sites);
}

int Foraging::mendDepletedBushes() {
  int mended = 0;
  for (std::int32_t index = 0; index < world_.tileCount(); ++index) {
    if (!isDepletedBushCode(world_.contentCodes()[static_cast<std::size_t>(index)])) continue;
    // Tiles are numbered row by row: at width 10, index 72 is x = 2, y = 7.
    const std::int32_t x = index % world_.width();
    const std::int32_t y = index / world_.width();
    // A bush that has a site keeps its remaining time, so this must run after `restore`, which
    // replaces the whole list.
    if (siteAt(x, y) != nullptr) continue;
    sites_.push_back(RegrowthSite{x, y, kBerryRegrowSeconds});
    ++mended;
  }
  return mended;
}

}  // namespace kelmarn

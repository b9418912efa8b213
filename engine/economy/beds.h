#pragma once
// Beds: sleeping places, each with an owner (the colonist it is assigned to) and a claim (who lies in it
// tonight, taken while walking to it). Owns the bed list and its id counter. A bed covers 3 tiles across
// and 5 along its facing (5 across and 3 along for "e" and "w") from its anchor; it does not block walking.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/json_reader.h"
#include "engine/economy/fires.h"
#include "engine/world/grid.h"

namespace kelmarn {

class JsonWriter;

struct Bed {
  double id = 0;
  Tile at;
  Facing orientation = Facing::North;
  std::optional<double> owner;
  std::optional<double> claimedBy;
};

// A bed's saved fields (id, tile, orientation, owner, claimant), written into an open record: the save and
// the page's bed list share them.
void writeBedFields(JsonWriter& w, const Bed& bed);

class Beds {
 public:
  explicit Beds(const World& world) : world_(world) {}

  // The footprint inside the world and clear of every other bed; null when refused.
  Bed* placeBed(std::int32_t x, std::int32_t y, Facing orientation);
  // The bed's last claimant (asleep in it or walking to it), if any.
  std::optional<double> removeBed(double id);
  Bed* bedById(double id) noexcept;
  Bed* bedAt(std::int32_t x, std::int32_t y) noexcept;
  static Tile bedCenter(const Bed& bed) noexcept;
  static std::vector<Tile> cellsOf(const Bed& bed);
  // Takes the bed from its previous owner and the colonist from any other bed it owned.
  void assign(Bed& bed, double colonistId);
  void unassign(Bed& bed);
  Bed* assignedBedFor(double colonistId) noexcept;
  void claimBed(Bed& bed, double colonistId);
  void releaseClaim(Bed& bed) { bed.claimedBy.reset(); }
  Bed* claimedBedFor(double colonistId) noexcept;
  // Among beds owned by nobody or the colonist and claimed by nobody or the colonist: the least Manhattan
  // distance from the bed's centre (ties to the earlier bed).
  Bed* nearestFreeBed(Tile origin, double colonistId) noexcept;
  void freeColonist(double colonistId);

  const std::vector<Bed>& beds() const noexcept { return beds_; }
  // Rises whenever a bed is placed, removed, assigned or claimed.
  double version() const noexcept { return version_; }

  void dump(JsonWriter& writer) const;
  // Owners and claimants naming no living colonist are dropped.
  void restore(const JsonValue& record, const std::vector<double>& livingIds);
  void reset();

 private:
  const World& world_;
  std::vector<Bed> beds_;
  double nextId_ = 1;
  double version_ = 1;
};

}  // namespace kelmarn

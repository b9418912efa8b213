#pragma once
// Keeping fires and torches fed, part of the step "workDispatch": at each priority level, haulers carry wood
// from storage to fires that keep stocked and are below half full ("fire-stock"), and to wall torches and
// their own carried torches at 6 fuel or less ("torch-stock"); at night, in the level-2 pass, night-shift
// colonists are given a carried torch (1 wood and 1 timber from storage). Owns nothing between steps: the
// errands live on the colonists and the handled set of tonight's torch equipping on the torches component.

#include <vector>

#include "engine/colonists/colonist.h"
#include "engine/economy/fires.h"
#include "engine/economy/storage.h"
#include "engine/economy/torches.h"

namespace kelmarn {

class PathPlanner;

class Stocking {
 public:
  Stocking(World& world, PathPlanner& planner, std::vector<Colonist>& colonists, Storage& storage, Fires& fires,
           Torches& torches);

  void fireStock(int level);
  void torchStock(int level);
  // Once per step in the level-2 pass; the handled set is cleared when the night ends.
  void equipTorches();
  // The colonist's card and the night equipping: a torch for 1 wood and 1 timber, each taken from the first
  // zone holding it; a colonist that has one keeps it. False when storage lacks either.
  bool equipTorch(Colonist& colonist);
  void unequipTorch(Colonist& colonist);

  void arriveFireStock(Colonist& colonist, const Errand& errand);
  void arriveTorchStock(Colonist& colonist, const Errand& errand);

 private:
  bool eligible(const Colonist& c) const;
  bool loadWood(Colonist& c, const Errand& e, double wanted);
  bool startLoad(Colonist& c, std::string kind, std::vector<std::pair<std::string, JsonValue>> fields);
  StorageZone* firstZoneHolding(Good good);

  World& world_;
  PathPlanner& planner_;
  std::vector<Colonist>& colonists_;
  Storage& storage_;
  Fires& fires_;
  Torches& torches_;
};

}  // namespace kelmarn

#pragma once
// What colonists do between jobs, step by step: movement along paths ("colonists"), errands (a trip to a
// tile and an action on arrival: "errands"), hauling carried goods to storage ("haulTrigger"), restocking
// goods a zone's filter refuses ("restock"), picking up ground piles (part of "workDispatch"), idle
// wandering ("wander") and stepping apart when two stand on one tile ("deoverlap").
//
// Owns nothing between steps but the arrival handlers by errand kind; every state lives on the colonist
// records. An errand of a kind without a handler ends with nothing more.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/colonists/colonist.h"
#include "engine/economy/storage.h"

namespace kelmarn {

class PathPlanner;

// Adopts a path to the tile and sets "walking"; without a path the errand is dropped and false answered.
bool startErrand(PathPlanner& planner, Colonist& colonist, std::string kind, Tile tile,
                 std::vector<std::pair<std::string, JsonValue>> fields = {});
// An errand to the first of the tiles a path reaches (the stand tiles of a fire, tried in order), or false.
bool startErrandToFirst(PathPlanner& planner, Colonist& colonist, const std::string& kind, const std::vector<Tile>& tiles,
                        const std::vector<std::pair<std::string, JsonValue>>& fields);
// Errand null; a walking colonist becomes "moving" if it still has a path, else "idle".
void endErrand(Colonist& colonist);

// The step "colonists": every travelling colonist walks its step; at the end of its path it is idle. With a
// wear tracker, worn ground speeds colonists up and every tile they reach is trodden.
void moveColonists(std::vector<Colonist>& colonists, double dt, const WalkableSurface& land, WornGround* wear = nullptr);

class ColonistErrands {
 public:
  using Resolver = std::function<void(Colonist&, const Errand&)>;

  ColonistErrands(World& world, PathPlanner& planner, std::vector<Colonist>& colonists, Storage& storage,
                  GroundPiles& piles, std::function<bool()> isNight);

  // The session registers the handlers of the kinds other systems own; "haul", "restock" and
  // "pile-pickup" are built in.
  void setResolver(std::string kind, Resolver resolver) { resolvers_[std::move(kind)] = std::move(resolver); }
  // Called right after a haul deposit with the zone deposited into (a hungry hauler eats there).
  void setAfterDeposit(std::function<void(Colonist&, StorageZone&)> afterDeposit) { afterDeposit_ = std::move(afterDeposit); }

  void resolveArrivals();
  void triggerHauls();
  void restock();
  void pilePickup(int level);

 private:
  void arriveHaul(Colonist& c, const Errand& e);
  void arriveRestock(Colonist& c, const Errand& e);
  void arrivePilePickup(Colonist& c, const Errand& e);
  bool sendToNextPile(Colonist& c);
  bool someZoneAccepts(Tile from, Good good);

  World& world_;
  PathPlanner& planner_;
  std::vector<Colonist>& colonists_;
  Storage& storage_;
  GroundPiles& piles_;
  std::function<bool()> isNight_;
  std::map<std::string, Resolver> resolvers_;
  std::function<void(Colonist&, StorageZone&)> afterDeposit_;
};

// The step "wander": idle colonists with nothing to do stroll to a random tile within 16, pausing 3–9 s.
void wander(std::vector<Colonist>& colonists, double dt, PathPlanner& planner, const World& world,
            SeededRandom& random);

// The step "deoverlap": rescue colonists standing where something was built, then move later settled
// colonists off tiles already claimed.
void stepAside(std::vector<Colonist>& colonists, PathPlanner& planner, const World& world);

}  // namespace kelmarn

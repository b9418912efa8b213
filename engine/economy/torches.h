#pragma once
// Torches and light. Torches: wall torches fixed to a wall tile facing one side, and torches colonists
// carry; their fuel (0 … 12, burning only at night) and the set of night-shift colonists already given a
// torch this night. Light: whether a tile is lit by a fire or a wall torch, a colonist's light tier, and the
// night work factor the job rates read.
//
// Fuel never falls below 0; a torch is lit exactly while it has fuel and the phase is "night".

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/calendar.h"
#include "engine/core/json_reader.h"
#include "engine/economy/fires.h"
#include "engine/world/grid.h"

namespace kelmarn {

class JsonWriter;
struct Colonist;

inline constexpr double kTorchCapacity = 12;
inline constexpr double kTorchBurnPerSecond = 0.1;
inline constexpr double kTorchStockThreshold = 6;
inline constexpr std::int32_t kTorchLightRadius = 4;

enum class TorchMount : std::uint8_t { Wall = 0, Carried };

struct Torch {
  double id = 0;
  TorchMount mount = TorchMount::Wall;
  double fuel = kTorchCapacity;
  // A wall torch's wall tile and the side it faces; a carried torch its owner's tile when last ticked.
  Tile at;
  Facing face = Facing::North;
  std::optional<double> owner;
  bool keepStocked = true;
};

class Torches {
 public:
  Torches(World& world, std::function<PhaseRecord()> getPhase);

  // On a wall tile whose front tile lies inside the world, one torch per wall side. Null when refused.
  Torch* placeWallTorch(std::int32_t x, std::int32_t y, Facing face);
  // The colonist's carried torch, made with 12 fuel unless it has one.
  Torch& equipTorch(double colonistId, Tile at);
  bool unequipTorch(double colonistId);
  bool removeTorch(double id);
  Torch* torchById(double id) noexcept;
  Torch* torchAt(std::int32_t x, std::int32_t y, std::optional<Facing> face = std::nullopt) noexcept;
  Torch* carriedTorchFor(double colonistId) noexcept;
  void freeColonist(double colonistId);
  // The nearest wall torch kept stocked with fuel of 6 or less (Manhattan to its front tile).
  Torch* nearestLowTorch(Tile from) noexcept;
  // The tile in front of a wall torch, where it is stocked from and where its light starts.
  static Tile frontOf(const Torch& torch) noexcept;

  // Adds up to floor(12 − fuel) of floor(n); the fuel added.
  double stock(Torch& torch, double n) noexcept;
  void setKeepStocked(Torch& torch, bool on) noexcept { torch.keepStocked = on; }
  bool isNight() const { return getPhase_().phase == Phase::Night; }
  bool isLit(const Torch& torch) const { return torch.fuel > 0 && isNight(); }
  void tick(double dt);
  // Carried torches follow their owners (the session moves them before reads and steps).
  void followOwners(const std::vector<Colonist>& colonists);

  const std::vector<Torch>& torches() const noexcept { return torches_; }
  // Night-shift colonists already handled by tonight's torch equipping, in the order handled.
  std::vector<double>& nightHandled() noexcept { return nightHandled_; }

  void dump(JsonWriter& writer) const;
  // Fuel clamped to 0 … 12; a carried torch whose owner is not among the living ids goes.
  void restore(const JsonValue& record, const std::vector<double>& livingIds);
  void reset();

 private:
  World& world_;
  std::function<PhaseRecord()> getPhase_;
  std::vector<Torch> torches_;
  std::vector<double> nightHandled_;
  double nextId_ = 1;
};

enum class LightTier : std::uint8_t { Fixed = 0, Torch, Dark };

class Light {
 public:
  Light(const World& world, Fires& fires, Torches& torches) : world_(world), fires_(fires), torches_(torches) {}

  // A fire with fuel within Chebyshev 5 with line of sight, or a wall torch with fuel whose front tile is
  // within Chebyshev 4 with line of sight from that front tile.
  bool isFixedLit(std::int32_t x, std::int32_t y) const;
  LightTier lightTierFor(const Colonist& colonist);
  // 1 by day; at night 1, 0.75 or 0.4 for fixed light, its own torch, the dark.
  double workFactorFor(const Colonist& colonist, bool night);
  std::vector<Tile> litOverlayTiles() const;

 private:
  const World& world_;
  Fires& fires_;
  Torches& torches_;
};

}  // namespace kelmarn

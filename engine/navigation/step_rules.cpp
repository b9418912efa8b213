/*
 * Answers stepping questions from a land's walkability, heights and ground, and holds no state.
 * The diagonal test is built from the plain one and the speed factor from the cardinal cost, so a
 * change to either base function carries through.
 */
#include "engine/navigation/step_rules.h"

namespace kelmarn {

bool canStep(const WalkableSurface& land, std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by,
             std::int32_t maxStep) noexcept {
  // Must come first: tiles outside the land fail here, and columnHeight may only be asked inside
  // it.
  if (!land.isWalkable(ax, ay) || !land.isWalkable(bx, by)) return false;
  const std::int32_t rise = land.columnHeight(ax, ay) - land.columnHeight(bx, by);
  return (rise < 0 ? -rise : rise) <= maxStep;
}

bool canStepDiagonal(const WalkableSurface& land, std::int32_t ax, std::int32_t ay, std::int32_t bx,
                     std::int32_t by, std::int32_t maxStep) noexcept {
  return canStep(land, ax, ay, bx, by, maxStep) && canStep(land, ax, ay, bx, ay, maxStep) &&
         canStep(land, bx, ay, bx, by, maxStep) && canStep(land, ax, ay, ax, by, maxStep) &&
         canStep(land, ax, by, bx, by, maxStep);
}

std::int32_t cardinalStepCost(const WalkableSurface& land, std::int32_t x, std::int32_t y) noexcept {
  return stepCostsOf(land.inBounds(x, y) ? land.groundAt(x, y) : Ground::Bare).cardinal;
}

std::int32_t diagonalStepCost(const WalkableSurface& land, std::int32_t x, std::int32_t y) noexcept {
  return stepCostsOf(land.inBounds(x, y) ? land.groundAt(x, y) : Ground::Bare).diagonal;
}

double floorSpeedFactor(const WalkableSurface& land, std::int32_t x, std::int32_t y) noexcept {
  // Flagstone gives 13 / 13 = 1.0 and bare ground 13 / 18, about 0.72.
  return static_cast<double>(kCheapestCardinalCost) / static_cast<double>(cardinalStepCost(land, x, y));
}

}  // namespace kelmarn

/*
 * Translates the world's per-tile records into the walkability and ground that the step rules ask
 * for. The free functions wrap the world in a WorldSurface for each call and pass on to the
 * surface versions, so both forms follow one rule. The access functions use the same walkability
 * to list the tiles around a piece of content where a walker can stand. Their order of enumeration
 * matters, because the first tile listed is the one handed out.
 */
#include "engine/navigation/world_surface.h"

namespace kelmarn {

bool WorldSurface::isWalkable(std::int32_t x, std::int32_t y) const noexcept {
  // Must precede the array reads: an index computed from outside coordinates would be wrong.
  if (!world_.inBounds(x, y)) return false;
  const std::size_t i = index(x, y);
  // Ground below the water level bars the way unless the tile carries the dry flag.
  if (world_.heights()[i] < kWaterLevel && (world_.flags()[i] & kFlagDry) == 0) return false;
  const auto kind = static_cast<StructureKind>(world_.structureKinds()[i]);
  if (kind == StructureKind::Wall || kind == StructureKind::Palisade) return false;
  // A gate's answer is final: a passable one skips the structure and content checks below. It has
  // to come before the opening-cell test, which bars the way without asking whether the gate is
  // passable.
  if (kind == StructureKind::Gate) return world_.isGatePassable(x, y);
  // An opening cell left behind by a gate the tile no longer carries still bars the way.
  if (world_.isGateOpeningCell(x, y)) return false;
  // Only a door's posts bar the way here; its other cells go on to the remaining checks.
  if (kind == StructureKind::Door && world_.isDoorPost(x, y)) return false;
  if (world_.isStructureBlocked(x, y)) return false;
  return !world_.isContentBlocked(x, y);
}

Ground WorldSurface::groundAt(std::int32_t x, std::int32_t y) const noexcept {
  if (!world_.inBounds(x, y)) return Ground::Bare;
  const std::size_t i = index(x, y);
  // The material counts only under a Floor structure; with any other kind the tile costs as bare
  // ground.
  if (static_cast<StructureKind>(world_.structureKinds()[i]) != StructureKind::Floor) return Ground::Bare;
  switch (static_cast<FloorMaterial>(world_.floorMaterials()[i])) {
    case FloorMaterial::Flagstone:
      return Ground::Flagstone;
    case FloorMaterial::Gravel:
      return Ground::Gravel;
    // A floor without a recorded material is treated as timber, so entering it costs 14 rather
    // than the 18 of bare ground.
    case FloorMaterial::Timber:
    case FloorMaterial::None:
      break;
  }
  return Ground::Timber;
}

bool isWalkable(const World& world, std::int32_t x, std::int32_t y) noexcept {
  return WorldSurface(world).isWalkable(x, y);
}

bool canStep(const World& world, std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by,
             std::int32_t maxStep) noexcept {
  // The WorldSurface argument selects the overload for surfaces, so this does not call itself.
  return canStep(WorldSurface(world), ax, ay, bx, by, maxStep);
}

bool canStepDiagonal(const World& world, std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by,
                     std::int32_t maxStep) noexcept {
  return canStepDiagonal(WorldSurface(world), ax, ay, bx, by, maxStep);
}

std::int32_t cardinalStepCost(const World& world, std::int32_t x, std::int32_t y) noexcept {
  return cardinalStepCost(WorldSurface(world), x, y);
}

std::int32_t diagonalStepCost(const World& world, std::int32_t x, std::int32_t y) noexcept {
  return diagonalStepCost(WorldSurface(world), x, y);
}

double floorSpeedFactor(const World& world, std::int32_t x, std::int32_t y) noexcept {
  return floorSpeedFactor(WorldSurface(world), x, y);
}

// The radius describes a square block: 0 is the tile alone, 1 the 3 by 3 tiles around a tree or
// berry bush. accessTiles looks for standing room just outside that block.
std::int32_t reachRadius(const World& world, std::int32_t x, std::int32_t y) noexcept {
  if (!world.inBounds(x, y)) return 0;
  // The kind from the per-tile content code (its bits 0–3), without looking the record up.
  const auto kind = static_cast<ContentKind>(world.contentCodes()[static_cast<std::size_t>(y) * static_cast<std::size_t>(world.width()) +
                                                                  static_cast<std::size_t>(x)] & 0xF);
  return kind == ContentKind::Tree || kind == ContentKind::BerryBush ? 1 : 0;
}

std::vector<Tile> accessTiles(const World& world, std::int32_t x, std::int32_t y) {
  std::vector<Tile> tiles;
  if (!world.inBounds(x, y)) return tiles;
  const WorldSurface land(world);
  const std::int32_t r = reachRadius(world, x, y);
  // For a single tile the candidates are its four cardinal neighbours, east first.
  if (r == 0) {
    for (const Offset d : kCardinalOffsets) {
      if (land.isWalkable(x + d.dx, y + d.dy)) tiles.push_back({x + d.dx, y + d.dy});
    }
    return tiles;
  }
  // Every tile met, walkable or not, so that none is considered twice.
  std::vector<Tile> considered;
  // Walks the block row by row from the north-west and looks at the cardinal neighbours of each of
  // its tiles. With r = 1 this meets 12 tiles outside the block, three along each side; the outer
  // corners touch no block tile by an edge and are left out.
  for (std::int32_t by = y - r; by <= y + r; ++by) {
    for (std::int32_t bx = x - r; bx <= x + r; ++bx) {
      for (const Offset d : kCardinalOffsets) {
        const Tile n{bx + d.dx, by + d.dy};
        const std::int32_t ax = n.x > x ? n.x - x : x - n.x;
        const std::int32_t ay = n.y > y ? n.y - y : y - n.y;
        // Drops neighbours still inside the block. Around (5, 5) with r = 1, block tile (4, 4)
        // yields (3, 4), at distance 2, but not (4, 5), at distance 1.
        if ((ax > ay ? ax : ay) <= r) continue;
        bool seen = false;
        for (const Tile& t : considered) seen = seen || t == n;
        if (seen) continue;
        considered.push_back(n);
        if (land.isWalkable(n.x, n.y)) tiles.push_back(n);
      }
    }
  }
  return tiles;
}

std::optional<Tile> firstAccessTile(const World& world, std::int32_t x, std::int32_t y) {
  const std::vector<Tile> tiles = accessTiles(world, x, y);
  // Empty when no neighbouring tile can be stood on, and also when (x, y) lies outside the world.
  if (tiles.empty()) return std::nullopt;
  return tiles.front();
}

}  // namespace kelmarn

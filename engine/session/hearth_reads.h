#pragma once
// What the page reads about staying alive: one fixed-stride row per fire and per torch each frame, the
// beds as a record re-read on bedsVersion, and the warmth and light overlays' tiles on demand.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kelmarn {

class Simulation;

// kind into kFireKindNames; orientation into kFacingNames (-1 for a campfire); flags 0 or 1.
inline constexpr std::array<std::string_view, 8> kFireRowFields = {"id",   "kind",        "x",      "y",
                                                                   "orientation", "fuel", "keepStocked", "burning"};
// mount 0 wall / 1 carried; face into kFacingNames (-1 when carried); owner -1 for a wall torch; flags 0 or 1.
inline constexpr std::array<std::string_view, 9> kTorchRowFields = {"id",   "mount", "x",   "y",          "face",
                                                                    "owner", "fuel", "lit", "keepStocked"};

std::vector<double> fireRows(Simulation& sim);
std::vector<double> torchRows(Simulation& sim);
// [{"id","x","y","orientation","owner","claimedBy","centerX","centerY"}]
std::string bedsJson(const Simulation& sim);
// [[x, y, room]…] with room 1 for a fireplace's room tile, 0 for a ring tile.
std::string warmthOverlayJson(Simulation& sim);
// [[x, y]…] of every tile lit by a fire or a wall torch.
std::string lightOverlayJson(Simulation& sim);

}  // namespace kelmarn

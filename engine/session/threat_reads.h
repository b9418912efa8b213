#pragma once
// What the page reads about the wolves and the home flag: one fixed-stride row per wolf each frame, the
// threat banner and the flag's point with the rally's seconds left.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kelmarn {

class Simulation;

// The fields of a wolf's row, in order: state is an index into the wolf states (roaming, hunting,
// attacking, lurking, leaving); target is the hunted colonist's id, -1 for none.
inline constexpr std::array<std::string_view, 7> kWolfRowFields = {"id", "x", "y", "state", "hp", "maxHp", "target"};

std::vector<double> wolfRows(const Simulation& sim);
// null, or {"active":true,"edge","message"} for the first wolf that is not leaving.
std::string threatJson(const Simulation& sim);
// {"x","y","rallyRemaining"}
std::string homeFlagJson(const Simulation& sim);

}  // namespace kelmarn

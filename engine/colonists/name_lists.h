#pragma once
// The two fixed name pools of the game data (given names and surnames); see name_lists.cpp.

#include <array>
#include <cstddef>
#include <string_view>

namespace kelmarn {

inline constexpr std::size_t kGivenNameCount = 417;
inline constexpr std::size_t kSurnameCount = 329;

extern const std::array<std::string_view, kGivenNameCount> kGivenNames;
extern const std::array<std::string_view, kSurnameCount> kSurnames;

}  // namespace kelmarn

#pragma once
// A colonist's standing settings as the player changes them from the colonist card: loadout, stance,
// duty, night shift, work priorities and name. Each operation takes the colonist's id and answers whether
// it applied; an unknown id, a value outside its list or an unknown work type changes nothing. The rules
// that read the settings live with the systems that act on them (the dispatcher and errands, the night
// routine, equipping, combat); the two self-ending duties are turned back by the needs steps.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/colonists/colonist.h"

namespace kelmarn {

inline constexpr std::array<std::string_view, 6> kLoadouts = {"auto",       "quarterstaff", "bow",
                                                              "spear",      "shortsword",   "unarmed"};
inline constexpr std::array<std::string_view, 2> kStances = {"fight", "flee"};
inline constexpr std::array<std::string_view, 4> kDuties = {"work", "rest", "rest-until-rested",
                                                            "rest-until-healed"};
// The card's name field holds at most this many characters (counted as the page counts them).
inline constexpr std::size_t kNameLimit = 24;

// 0 (never), 1 (first), 2 (default) and 3 (last) are kept; any other value is 2.
int normalisedPriority(double value) noexcept;

// The text as a name: surrounding white space trimmed, at most kNameLimit characters (a character
// outside the basic plane counts two, as on the page, and is never split), broken byte sequences read as
// U+FFFD. Nothing when the result is empty: the colonist goes back to its "Colonist <id>" label.
std::optional<std::string> cleanedName(std::string_view text);

class ColonistSettings {
 public:
  explicit ColonistSettings(std::vector<Colonist>& colonists) : colonists_(colonists) {}

  bool setLoadout(double id, std::string_view value);
  bool setStance(double id, std::string_view value);
  bool setDuty(double id, std::string_view value);
  bool setNightShift(double id, bool nightShift);
  // An unknown work type changes nothing; the value is normalised.
  bool setWorkPriority(double id, std::string_view workType, double value);
  bool rename(double id, std::string_view text);

 private:
  Colonist* find(double id) noexcept;

  std::vector<Colonist>& colonists_;
};

}  // namespace kelmarn

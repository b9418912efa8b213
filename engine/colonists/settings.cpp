/*
 * Applies the player's choices to a colonist's record and turns typed text into a name. The
 * setters look the colonist up and check the value before they write, so a false answer means the
 * record is untouched. Priorities and names are not refused for their value: an odd priority
 * becomes 2 and a blank name clears the old one. Names are handled as code points, decoded,
 * trimmed, cut, trimmed again and encoded, so the stored text is valid UTF-8 whatever bytes came
 * in.
 */
#include "engine/colonists/settings.h"

#include <algorithm>
#include <cstdint>

namespace kelmarn {
namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

// The match is exact, including case, and an empty value is in none of the lists.
template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view value) noexcept {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The white space the page's trim removes.
bool isTrimmedSpace(std::uint32_t cp) noexcept {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) ||
         cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
}

// The code points of UTF-8 text; a broken or over-long sequence, or an encoded surrogate, reads as one
// U+FFFD per byte that cannot start a sequence.
std::vector<std::uint32_t> decode(std::string_view text) {
  std::vector<std::uint32_t> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t cp = 0;
    std::uint32_t least = 0;
    // Bytes that fit no branch keep length 0 and are rejected: 0x80 to 0xBF only continue a
    // sequence, 0xC0 and 0xC1 could only start an over-long one, and 0xF5 and up would pass
    // U+10FFFF.
    if (lead < 0x80) {
      length = 1;
      cp = lead;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      length = 2;
      cp = lead & 0x1Fu;
      least = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      length = 3;
      cp = lead & 0x0Fu;
      least = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      length = 4;
      cp = lead & 0x07u;
      least = 0x10000;
    }
    // The length is checked first, so the loop never reads beyond the end of the text.
    bool ok = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; ok && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      ok = (next & 0xC0u) == 0x80u;
      cp = (cp << 6) | (next & 0x3Fu);
    }
    // E0 80 80 decodes to 0, below the least value 0x800 for three bytes, and ED A0 80 decodes to
    // the surrogate D800; both are refused.
    if (ok && length > 1) ok = cp >= least && cp <= 0x10FFFF && !(cp >= 0xD800 && cp < 0xE000);
    if (!ok) {
      out.push_back(kReplacement);
      // Moves on by one byte only, so a good character right after a broken lead is still read.
      i += 1;
      continue;
    }
    out.push_back(cp);
    i += length;
  }
  return out;
}

// Expects a value that decode produced, at most 0x10FFFF. U+00C5, for example, becomes C3 85.
void encode(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

int normalisedPriority(double value) noexcept {
  // Compares before casting, because converting NaN or a huge double to int is undefined. 1.5 and
  // NaN both give 2.
  return value == 0 || value == 1 || value == 2 || value == 3 ? static_cast<int>(value) : 2;
}

std::optional<std::string> cleanedName(std::string_view text) {
  const std::vector<std::uint32_t> points = decode(text);
  std::size_t begin = 0;
  std::size_t end = points.size();
  while (begin < end && isTrimmedSpace(points[begin])) ++begin;
  while (end > begin && isTrimmedSpace(points[end - 1])) --end;
  std::size_t units = 0;
  std::size_t cut = begin;
  while (cut < end) {
    const std::size_t width = points[cut] >= 0x10000 ? 2 : 1;
    // Stops at the first character that does not fit: with 23 units used, one of width 2 would
    // make 25, so it is left out whole.
    if (units + width > kNameLimit) break;
    units += width;
    ++cut;
  }
  // A cut inside the text may leave white space at the new end.
  while (cut > begin && isTrimmedSpace(points[cut - 1])) --cut;
  if (cut == begin) return std::nullopt;
  std::string out;
  for (std::size_t i = begin; i < cut; ++i) encode(out, points[i]);
  return out;
}

// The pointer leads into the colonist vector and is good only until that vector changes. A NaN id
// matches nobody.
Colonist* ColonistSettings::find(double id) noexcept {
  for (Colonist& c : colonists_) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

bool ColonistSettings::setLoadout(double id, std::string_view value) {
  Colonist* c = find(id);
  if (c == nullptr || !listed(kLoadouts, value)) return false;
  c->loadout = std::string(value);
  return true;
}

bool ColonistSettings::setStance(double id, std::string_view value) {
  Colonist* c = find(id);
  if (c == nullptr || !listed(kStances, value)) return false;
  c->stance = std::string(value);
  return true;
}

bool ColonistSettings::setDuty(double id, std::string_view value) {
  Colonist* c = find(id);
  if (c == nullptr || !listed(kDuties, value)) return false;
  // A job or errand in hand is left to finish: being off duty only stops new claims.
  c->duty = std::string(value);
  return true;
}

bool ColonistSettings::setNightShift(double id, bool nightShift) {
  Colonist* c = find(id);
  if (c == nullptr) return false;
  c->nightShift = nightShift;
  return true;
}

bool ColonistSettings::setWorkPriority(double id, std::string_view workType, double value) {
  Colonist* c = find(id);
  const std::optional<std::size_t> work = workTypeIndex(workType);
  if (c == nullptr || !work) return false;
  c->workPriorities[*work] = normalisedPriority(value);
  return true;
}

bool ColonistSettings::rename(double id, std::string_view text) {
  Colonist* c = find(id);
  if (c == nullptr) return false;
  // Blank text still counts as applied: it stores no name, which brings back the label made from
  // the id.
  c->name = cleanedName(text);
  return true;
}

}  // namespace kelmarn

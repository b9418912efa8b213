/*
 * Builds compact JSON by appending to one string, next to a JavaScript-style number formatter and
 * an FNV-1a hash. The writer's value and key calls pass through beforeValue, which places commas
 * from a stack holding one flag per open container. A pending-key flag lets the value after a key
 * skip that step. The caller pairs each begin with its end and writes a key before each value of
 * an object.
 */
#include "engine/core/json_writer.h"

#include <cmath>

#define FMT_HEADER_ONLY
#include <fmt/format.h>

namespace kelmarn {
namespace {

// Digits come out lowest first, so they are buffered and copied in reverse. The do-while makes 0
// print as one digit, and 24 characters hold the at most 20 digits of a 64-bit value.
void appendDigitsOf(std::string& out, std::uint64_t value) {
  char buffer[24];
  int n = 0;
  do {
    buffer[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out.push_back(buffer[--n]);
}

void appendEscaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char ch : text) {
    // Where char is signed, bytes from 0x80 up would be negative and fall into the control branch
    // below; unsigned, they pass through and UTF-8 text stays unchanged.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 15]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

}  // namespace

void appendJsNumber(std::string& out, double x) {
  // NaN is the one value unequal to itself. It must leave here, because the comparisons below are
  // false for it and it would reach the digit search.
  if (x != x) {
    out += "NaN";
    return;
  }
  if (x == 0) {
    out.push_back('0');
    return;
  }
  if (std::isinf(x)) {
    out += x < 0 ? "-Infinity" : "Infinity";
    return;
  }
  if (x < 0) {
    out.push_back('-');
    x = -x;
  }
  // Whole numbers below 2^53 (nearly every number of a save: heights, counts, run lengths) print as
  // their digits; below 1e21 that is exactly what the shortest-digits layout gives.
  if (x < 9007199254740992.0 && std::floor(x) == x) {
    appendDigitsOf(out, static_cast<std::uint64_t>(x));
    return;
  }
  // Shortest digits that read back to x: x = digits × 10^exponent.
  const auto decimal = fmt::detail::dragonbox::to_decimal(x);
  std::uint64_t significand = decimal.significand;
  int exponent = decimal.exponent;
  // Trailing zeros move into the exponent so that k counts significant digits only. The loop ends
  // because x, and so the significand, is not 0 here.
  while (significand % 10 == 0) {
    significand /= 10;
    ++exponent;
  }
  std::string digits;
  appendDigitsOf(digits, significand);
  const int k = static_cast<int>(digits.size());
  const int n = exponent + k;  // x = 0.d1d2…dk × 10^n
  if (k <= n && n <= 21) {
    // 1.5e20 has digits 15 and exponent 19, so k = 2, n = 21 and 19 zeros follow.
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    // 12.5 has digits 125 and n = 2, so the point goes after the second digit.
    out.append(digits, 0, static_cast<std::size_t>(n));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(n), std::string::npos);
  } else if (-6 < n && n <= 0) {
    // 0.00015 has digits 15 and n = -3, so three zeros stand between the point and the digits.
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    // 1.5e-7 has n = -6 and prints with e = -7; a single digit gets no point, as in 1e+21.
    out.push_back(digits[0]);
    if (k > 1) {
      out.push_back('.');
      out.append(digits, 1, std::string::npos);
    }
    out.push_back('e');
    const int e = n - 1;
    out.push_back(e < 0 ? '-' : '+');
    appendDigitsOf(out, static_cast<std::uint64_t>(e < 0 ? -e : e));
  }
}

std::string formatJsNumber(double x) {
  std::string out;
  appendJsNumber(out, x);
  return out;
}

std::uint64_t fnv1a64(std::string_view bytes) noexcept {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    // Without the unsigned cast, a byte from 0x80 up would be sign-extended where char is signed
    // and change the upper bits of h.
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string fnv1a64Hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::uint64_t h = fnv1a64(bytes);
  std::string out(16, '0');
  // Filled from the end, lowest four bits first, so leading zeros remain and the length is 16 for
  // any hash.
  for (int i = 15; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = kHex[h & 15];
    h >>= 4;
  }
  return out;
}

// In [1,2] the first value finds the flag false and sets it; the second finds it true and writes
// the comma. With an empty stack, at top level, no separator is written.
void JsonWriter::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!hasElement_.empty()) {
    if (hasElement_.back()) out_.push_back(',');
    hasElement_.back() = true;
  }
}

JsonWriter& JsonWriter::beginObject() {
  beforeValue();
  out_.push_back('{');
  // Pushed only after beforeValue, which has to mark this object as an element of its parent, not
  // of itself.
  hasElement_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::endObject() {
  out_.push_back('}');
  // Uncovers the parent's flag, already true, so a following sibling gets its comma. A container
  // must be open, since pop_back on an empty vector is undefined.
  hasElement_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  beforeValue();
  out_.push_back('[');
  hasElement_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  out_.push_back(']');
  hasElement_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  beforeValue();
  appendEscaped(out_, name);
  out_.push_back(':');
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::raw(std::string_view json) {
  // The whole text counts as one element, whatever it contains.
  beforeValue();
  out_.append(json);
  return *this;
}

JsonWriter& JsonWriter::number(double value) {
  beforeValue();
  // appendJsNumber would spell out NaN and Infinity, so they are caught before it.
  if (std::isfinite(value)) {
    appendJsNumber(out_, value);
  } else {
    out_ += "null";
  }
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view value) {
  beforeValue();
  appendEscaped(out_, value);
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  beforeValue();
  out_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::null() {
  beforeValue();
  out_ += "null";
  return *this;
}

}  // namespace kelmarn

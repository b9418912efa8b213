/*
 * Parses JSON text into a tree of values that own their data. A single cursor moves through the
 * text: parseValue picks a reader by the next byte, and the array and object readers call it again
 * for their contents with the depth raised by one. Any mismatch goes through fail, which throws,
 * so a caller gets either a complete tree or an error. Once the outermost value is read, only
 * whitespace may follow.
 */
#include "engine/core/json_reader.h"

#include <cstdint>

#include <cstdlib>
#include <string>

#include "engine/core/errors.h"

namespace kelmarn {

// Like the other factories, this sets the kind and the one field that goes with it; the rest keep
// their defaults. The accessors do not check the kind, so boolean() on a number returns false
// rather than failing.
JsonValue JsonValue::makeBoolean(bool b) {
  JsonValue v;
  v.kind_ = Kind::Boolean;
  v.boolean_ = b;
  return v;
}

JsonValue JsonValue::makeNumber(double n) {
  JsonValue v;
  v.kind_ = Kind::Number;
  v.number_ = n;
  return v;
}

JsonValue JsonValue::makeString(std::string s) {
  JsonValue v;
  v.kind_ = Kind::String;
  v.string_ = std::move(s);
  return v;
}

JsonValue JsonValue::makeArray(std::vector<JsonValue> items) {
  JsonValue v;
  v.kind_ = Kind::Array;
  v.items_ = std::move(items);
  return v;
}

JsonValue JsonValue::makeObject(std::vector<std::pair<std::string, JsonValue>> members) {
  JsonValue v;
  v.kind_ = Kind::Object;
  v.members_ = std::move(members);
  return v;
}

// Members are kept as written, repeats included, so searching from the back finds the last one.
// The pointer refers into this value's own member list and must not outlive it.
const JsonValue* JsonValue::find(std::string_view name) const noexcept {
  if (kind_ != Kind::Object) return nullptr;
  for (auto it = members_.rbegin(); it != members_.rend(); ++it) {
    if (it->first == name) return &it->second;
  }
  return nullptr;
}

namespace {

// The outermost value has depth 0 and each enclosing array or object adds 1, so a value at depth
// 201 is refused before it is read.
constexpr int kMaxDepth = 200;

// Recursive descent over one text. Each reader starts with the cursor on the first byte of its
// construct and leaves it just past the last one.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  JsonValue parseDocument() {
    JsonValue v = parseValue(0);
    skipSpace();
    // Refuses input such as "[1] x", where a complete value is followed by something else.
    if (pos_ != text_.size()) fail("unexpected text after the value");
    return v;
  }

 private:
  // Reports the cursor position, which is the next unread byte. The string reader has already
  // stepped past the byte it objects to, so the bad escape in "\q" is reported at byte 3. Being
  // noreturn, it lets callers end a branch here without returning a value.
  [[noreturn]] void fail(const std::string& what) const {
    throw GameError("Malformed JSON at byte " + std::to_string(pos_) + ": " + what);
  }

  void skipSpace() noexcept {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  // Moves the cursor only on a full match, so parseValue can try one word after another. Near the
  // end of the text substr returns a shorter piece, which simply does not match.
  bool consumeWord(std::string_view word) noexcept {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  JsonValue parseValue(int depth) {
    if (depth > kMaxDepth) fail("nested too deeply");
    skipSpace();
    if (pos_ >= text_.size()) fail("unexpected end of text");
    const char c = text_[pos_];
    if (c == '{') return parseObject(depth);
    if (c == '[') return parseArray(depth);
    if (c == '"') return JsonValue::makeString(parseString());
    // What follows the word is not checked here: in "truex" the x is refused by whichever reader
    // continues.
    if (consumeWord("true")) return JsonValue::makeBoolean(true);
    if (consumeWord("false")) return JsonValue::makeBoolean(false);
    if (consumeWord("null")) return JsonValue();
    if (c == '-' || (c >= '0' && c <= '9')) return JsonValue::makeNumber(parseNumber());
    fail(std::string("unexpected character '") + c + "'");
  }

  JsonValue parseObject(int depth) {
    ++pos_;
    std::vector<std::pair<std::string, JsonValue>> members;
    skipSpace();
    // The empty object is handled before the loop because the loop demands a key each time round.
    // That is also what refuses a trailing comma, as in {"a":1,}.
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      return JsonValue::makeObject(std::move(members));
    }
    for (;;) {
      skipSpace();
      if (pos_ >= text_.size() || text_[pos_] != '"') fail("expected a key");
      std::string name = parseString();
      skipSpace();
      if (pos_ >= text_.size() || text_[pos_] != ':') fail("expected ':'");
      ++pos_;
      JsonValue value = parseValue(depth + 1);
      // Repeated names are all appended; find settles which of them counts.
      members.emplace_back(std::move(name), std::move(value));
      skipSpace();
      if (pos_ >= text_.size()) fail("unexpected end of text");
      if (text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (text_[pos_] == '}') {
        ++pos_;
        return JsonValue::makeObject(std::move(members));
      }
      fail("expected ',' or '}'");
    }
  }

  JsonValue parseArray(int depth) {
    ++pos_;
    std::vector<JsonValue> items;
    skipSpace();
    // As with objects, the empty array is taken first. After a comma parseValue must find a value,
    // so the ']' in "[1,]" is an unexpected character.
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      return JsonValue::makeArray(std::move(items));
    }
    for (;;) {
      items.push_back(parseValue(depth + 1));
      skipSpace();
      if (pos_ >= text_.size()) fail("unexpected end of text");
      if (text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (text_[pos_] == ']') {
        ++pos_;
        return JsonValue::makeArray(std::move(items));
      }
      fail("expected ',' or ']'");
    }
  }

  // Splits the code point into groups of six bits behind a lead byte that tells the length. U+00E9
  // takes the two-byte branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
  static void appendUtf8(std::string& out, std::uint32_t cp) {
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

  std::uint32_t parseHex4() {
    // Checked once for all four digits, so the loop can read without testing for the end.
    if (pos_ + 4 > text_.size()) fail("short \\u escape");
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<std::uint32_t>(c - 'A' + 10);
      else fail("bad \\u escape");
    }
    return v;
  }

  std::string parseString() {
    ++pos_;  // opening quote
    std::string out;
    for (;;) {
      if (pos_ >= text_.size()) fail("unterminated string");
      const char c = text_[pos_++];
      if (c == '"') return out;
      // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
      // negative, count as below 0x20 and be refused.
      if (static_cast<unsigned char>(c) < 0x20) fail("control character in string");
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (pos_ >= text_.size()) fail("unterminated string");
      const char e = text_[pos_++];
      switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          std::uint32_t cp = parseHex4();
          // Characters above U+FFFF are written as two escapes, a high surrogate and then a low
          // one, which have to be joined before encoding.
          if (cp >= 0xD800 && cp < 0xDC00 && text_.substr(pos_, 2) == "\\u") {
            const std::size_t save = pos_;
            pos_ += 2;
            const std::uint32_t low = parseHex4();
            if (low >= 0xDC00 && low < 0xE000) {
              // Each half supplies ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
              // 0x1F600.
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else {
              // The second escape is not a low surrogate, so the cursor goes back to its backslash
              // and the main loop decodes it by itself.
              pos_ = save;
            }
          }
          appendUtf8(out, cp);
          break;
        }
        default: fail("bad escape");
      }
    }
  }

  // First walks over the literal to enforce JSON's grammar, which is stricter than strtod's, and
  // only then converts it. parseValue calls this on a '-' or a digit, so the first byte is known
  // to exist.
  double parseNumber() {
    const std::size_t start = pos_;
    const bool negative = text_[pos_] == '-';
    if (negative) ++pos_;
    const std::size_t firstDigit = pos_;
    auto digits = [&] {
      const std::size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      return pos_ - from;
    };
    // A leading zero stands alone. In "01" the number ends after the 0, and the 1 is then refused
    // as unexpected text.
    if (pos_ < text_.size() && text_[pos_] == '0') {
      ++pos_;
    } else if (digits() == 0) {
      fail("bad number");
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (digits() == 0) fail("bad number");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (digits() == 0) fail("bad number");
    }
    // Whole numbers of up to 15 digits (nearly every number of a save) are exact as doubles: read them
    // directly. "-0" stays negative zero, as strtod reads it.
    const std::size_t length = pos_ - firstDigit;
    // The length counts every byte after the sign, including a point or exponent. "1.5" therefore
    // enters the loop too, where the point clears plain and sends it on to strtod.
    if (length <= 15) {
      std::uint64_t whole = 0;
      bool plain = true;
      for (std::size_t i = firstDigit; i < pos_ && plain; ++i) {
        const char c = text_[i];
        plain = c >= '0' && c <= '9';
        // For a byte that is not a digit this adds a meaningless value, but unsigned arithmetic
        // just wraps and the sum is dropped because plain is already false.
        whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
      }
      if (plain) return negative ? -static_cast<double>(whole) : static_cast<double>(whole);
    }
    // strtod rounds correctly in both C libraries the engine is built with.
    const std::string literal(text_.substr(start, pos_ - start));
    // strtod needs a terminated string, which a view into the middle of the text is not, hence the
    // copy.
    return std::strtod(literal.c_str(), nullptr);
  }

  std::string_view text_;
  // Next unread byte. It moves back in one place only, when a high surrogate turns out to have no
  // partner.
  std::size_t pos_ = 0;
};

}  // namespace

JsonValue parseJson(std::string_view text) { return Parser(text).parseDocument(); }

}  // namespace kelmarn

#pragma once
// A small JSON reader for saved records. It reads the whole text into a tree of values, keeps object keys
// in their written order, and refuses malformed text with a clear message (a GameError naming the byte
// offset) rather than guessing. Nesting deeper than 200 levels is refused, so hostile text cannot exhaust
// the stack.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelmarn {

class JsonValue {
 public:
  enum class Kind { Null, Boolean, Number, String, Array, Object };

  JsonValue() = default;
  static JsonValue makeBoolean(bool b);
  static JsonValue makeNumber(double n);
  static JsonValue makeString(std::string s);
  static JsonValue makeArray(std::vector<JsonValue> items);
  static JsonValue makeObject(std::vector<std::pair<std::string, JsonValue>> members);

  Kind kind() const noexcept { return kind_; }
  bool isNull() const noexcept { return kind_ == Kind::Null; }
  bool isBoolean() const noexcept { return kind_ == Kind::Boolean; }
  bool isNumber() const noexcept { return kind_ == Kind::Number; }
  bool isString() const noexcept { return kind_ == Kind::String; }
  bool isArray() const noexcept { return kind_ == Kind::Array; }
  bool isObject() const noexcept { return kind_ == Kind::Object; }

  bool boolean() const noexcept { return boolean_; }
  double number() const noexcept { return number_; }
  const std::string& string() const noexcept { return string_; }
  const std::vector<JsonValue>& items() const noexcept { return items_; }
  const std::vector<std::pair<std::string, JsonValue>>& members() const noexcept { return members_; }

  // The member of that name (the last one if repeated, as JSON.parse keeps), or null when absent or when
  // this is not an object.
  const JsonValue* find(std::string_view name) const noexcept;

 private:
  Kind kind_ = Kind::Null;
  bool boolean_ = false;
  double number_ = 0;
  std::string string_;
  std::vector<JsonValue> items_;
  std::vector<std::pair<std::string, JsonValue>> members_;
};

// Parses one JSON text; throws GameError("Malformed JSON at byte N: …") on anything else.
JsonValue parseJson(std::string_view text);

}  // namespace kelmarn

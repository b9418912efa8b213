#pragma once
// Compact JSON text as the game saves it: no whitespace, keys in the order they are written, and numbers
// printed exactly as a JavaScript engine prints them with String(x): integers without a decimal point,
// the shortest digits that read back to the same double, exponent form only from 1e21 up and below 1e-6,
// -0 as 0. NaN and Infinity are not numbers in JSON; they are written as null, as JSON.stringify does.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelmarn {

// String(x) of JavaScript.
std::string formatJsNumber(double x);
void appendJsNumber(std::string& out, double x);

// 64-bit FNV-1a over bytes (offset basis 0xcbf29ce484222325, prime 0x100000001b3).
std::uint64_t fnv1a64(std::string_view bytes) noexcept;
// The same as 16 lowercase hex digits.
std::string fnv1a64Hex(std::string_view bytes);

class JsonWriter {
 public:
  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  // The key of the next value inside an object.
  JsonWriter& key(std::string_view name);
  JsonWriter& number(double value);
  JsonWriter& string(std::string_view value);
  JsonWriter& boolean(bool value);
  JsonWriter& null();
  // A number when there is one, else null (an id not yet given, an owner not yet chosen).
  JsonWriter& numberOrNull(const std::optional<double>& value) { return value ? number(*value) : null(); }
  // A value that is already compact JSON text (a saved default record); written as it is.
  JsonWriter& raw(std::string_view json);

  const std::string& text() const noexcept { return out_; }
  std::string take() noexcept { return std::move(out_); }
  void reserve(std::size_t bytes) { out_.reserve(bytes); }

 private:
  void beforeValue();

  std::string out_;
  // One entry per open object or array: true once it holds an element (the next needs a comma).
  std::vector<bool> hasElement_;
  bool afterKey_ = false;
};

}  // namespace kelmarn

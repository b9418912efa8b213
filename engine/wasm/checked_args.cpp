/*
 * Turns JavaScript values into C++ ones, testing the type before each conversion and throwing
 * through wrongType when it does not fit. The optional forms map undefined to nullopt and hand
 * everything else to the strict form, and the field forms read a property and pass it on under a
 * longer name.
 */
#include "engine/wasm/checked_args.h"

#include "engine/core/errors.h"

namespace kelmarn::wasm {
namespace {

using emscripten::val;

[[noreturn]] void wrongType(std::string_view what, std::string_view kind) {
  throw TypeError(std::string(what) + " must be " + std::string(kind));
}

std::string fieldName(std::string_view what, const char* key) { return std::string(what) + "." + key; }

// In JavaScript typeof gives "object" for null and for arrays too, so both are excluded by name.
bool isRecord(const val& value) {
  return !value.isNull() && value.typeOf().as<std::string>() == "object" && !value.isArray();
}

}  // namespace

double numberArg(const val& value, std::string_view what) {
  if (!value.isNumber()) wrongType(what, "a number");
  return value.as<double>();
}

std::optional<double> optionalNumberArg(const val& value, std::string_view what) {
  if (value.isUndefined()) return std::nullopt;
  return numberArg(value, what);
}

std::string stringArg(const val& value, std::string_view what) {
  if (!value.isString()) wrongType(what, "a string");
  return value.as<std::string>();
}

std::optional<std::string> optionalStringArg(const val& value, std::string_view what) {
  if (value.isUndefined()) return std::nullopt;
  return stringArg(value, what);
}

// Nothing is coerced: 0, 1 and "true" are wrong types. The last line needs no return after it
// because wrongType is noreturn.
bool booleanArg(const val& value, std::string_view what) {
  if (value.isTrue()) return true;
  if (value.isFalse()) return false;
  wrongType(what, "a boolean");
}

// One bad element rejects the whole list, and so does a hole, which reads as undefined. An empty
// array gives an empty vector.
std::vector<double> numberArrayArg(const val& value, std::string_view what) {
  if (!value.isArray()) wrongType(what, "an array of numbers");
  const unsigned length = value["length"].as<unsigned>();
  std::vector<double> numbers;
  numbers.reserve(length);
  for (unsigned i = 0; i < length; ++i) {
    const val element = value[i];
    if (!element.isNumber()) wrongType(what, "an array of numbers");
    numbers.push_back(element.as<double>());
  }
  return numbers;
}

std::optional<std::vector<double>> optionalNumberArrayArg(const val& value, std::string_view what) {
  if (value.isUndefined()) return std::nullopt;
  return numberArrayArg(value, what);
}

val recordArg(const val& value, std::string_view what) {
  if (!isRecord(value)) wrongType(what, "an object");
  return value;
}

std::optional<val> optionalRecordArg(const val& value, std::string_view what) {
  if (value.isUndefined()) return std::nullopt;
  return recordArg(value, what);
}

// A missing property reads as undefined, so it is a TypeError here but nullopt in the optional
// forms below. The joined name is a temporary that lasts until the call returns, long enough for
// the string_view.
double numberField(const val& record, const char* key, std::string_view what) {
  return numberArg(record[key], fieldName(what, key));
}

std::optional<double> optionalNumberField(const val& record, const char* key, std::string_view what) {
  return optionalNumberArg(record[key], fieldName(what, key));
}

std::optional<val> optionalRecordField(const val& record, const char* key, std::string_view what) {
  return optionalRecordArg(record[key], fieldName(what, key));
}

}  // namespace kelmarn::wasm

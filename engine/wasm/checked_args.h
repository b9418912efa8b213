#pragma once
// One checked conversion for every value the page hands the engine. This optimised build's embind
// converts a JavaScript argument to a C++ double or string without looking at its type (a string
// arrives as NaN, a number where a list belongs reads as an empty list), so entry points take
// `const emscripten::val&` wherever a wrong type could slip through and read it with these helpers,
// inside callGuarded. A wrong type throws TypeError "<call>: <name> must be <kind>" (for example
// "hashInts: values must be an array of numbers"). An optional argument may be undefined and then keeps
// its default; null is a wrong type like any other.
//
// `what` names the argument as the message shows it: "hashCoord2: x", "newGame: options.seed".

#include <emscripten/val.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelmarn::wasm {

// Any JavaScript number, NaN and the infinities included: the game's arithmetic decides what they mean.
double numberArg(const emscripten::val& value, std::string_view what);
std::optional<double> optionalNumberArg(const emscripten::val& value, std::string_view what);

std::string stringArg(const emscripten::val& value, std::string_view what);
std::optional<std::string> optionalStringArg(const emscripten::val& value, std::string_view what);

bool booleanArg(const emscripten::val& value, std::string_view what);

// A plain Array whose every element is a number.
std::vector<double> numberArrayArg(const emscripten::val& value, std::string_view what);
std::optional<std::vector<double>> optionalNumberArrayArg(const emscripten::val& value, std::string_view what);

// A plain object (not null, not an array): an options record or a command's arguments.
emscripten::val recordArg(const emscripten::val& value, std::string_view what);
std::optional<emscripten::val> optionalRecordArg(const emscripten::val& value, std::string_view what);

// Fields of a record already checked with recordArg; `what` names the record ("newGame: options").
double numberField(const emscripten::val& record, const char* key, std::string_view what);
std::optional<double> optionalNumberField(const emscripten::val& record, const char* key, std::string_view what);
std::optional<emscripten::val> optionalRecordField(const emscripten::val& record, const char* key,
                                                   std::string_view what);

}  // namespace kelmarn::wasm

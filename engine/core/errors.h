#pragma once
// The errors the game defines. Each carries its exact message text. The WebAssembly surface rethrows
// RangeError and TypeError as the JavaScript kinds of the same name and every other GameError as Error.

#include <stdexcept>
#include <string>

namespace kelmarn {

class GameError : public std::runtime_error {
 public:
  explicit GameError(const std::string& message) : std::runtime_error(message) {}
};

class RangeError : public GameError {
 public:
  explicit RangeError(const std::string& message) : GameError(message) {}
};

class TypeError : public GameError {
 public:
  explicit TypeError(const std::string& message) : GameError(message) {}
};

}  // namespace kelmarn

#pragma once
// Every bound entry point that may throw runs through callGuarded: a GameError (or any C++ exception)
// becomes a JavaScript RangeError, TypeError or Error carrying the exact message.
//
// Limit: the JavaScript throw unwinds the embind invoker's frame without C++ destructors, so argument
// temporaries of a failing call (a converted string, a val handle) are not released. Failing calls are
// rare (invalid arguments), so the leak is bounded by mistakes, never by play.

#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>

#include "engine/core/errors.h"

namespace kelmarn::wasm {

enum class JsErrorKind : int { Error = 0, RangeError = 1, TypeError = 2 };

// Takes ownership of message (malloc'ed) and throws the JavaScript error; never returns.
[[noreturn]] void throwJsError(JsErrorKind kind, char* message);

template <typename Body>
decltype(auto) callGuarded(Body&& body) {
  JsErrorKind kind = JsErrorKind::Error;
  char* message = nullptr;
  try {
    return std::forward<Body>(body)();
  } catch (const RangeError& e) {
    kind = JsErrorKind::RangeError;
    message = strdup(e.what());
  } catch (const TypeError& e) {
    kind = JsErrorKind::TypeError;
    message = strdup(e.what());
  } catch (const std::exception& e) {
    message = strdup(e.what());
  }
  throwJsError(kind, message);
}

}  // namespace kelmarn::wasm

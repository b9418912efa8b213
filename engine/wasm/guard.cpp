#include "engine/wasm/guard.h"

#include <emscripten.h>

namespace {

// clang-format off
EM_JS(void, kelmarnThrowJsError, (int kind, char* message), {
  var text = message ? UTF8ToString(message) : "engine error";
  _free(message);
  if (kind === 1) throw new RangeError(text);
  if (kind === 2) throw new TypeError(text);
  throw new Error(text);
});
// clang-format on

}  // namespace

namespace kelmarn::wasm {

void throwJsError(JsErrorKind kind, char* message) {
  kelmarnThrowJsError(static_cast<int>(kind), message);
  std::abort();  // unreachable: the JavaScript throw never returns here
}

}  // namespace kelmarn::wasm

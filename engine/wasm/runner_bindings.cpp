// The headless runner inside the engine module, for `node engine/tools/kelmarn-sim.mjs`: the same core as
// the native tool, with files and the wall clock supplied by node. runHeadless(args, host) takes the
// command line as a list of texts and a host {readFile(path) → text or null, writeFile(path, text) → true
// or an error text, nowMs() → number}, and answers {code, out, err}.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <vector>

#include "engine/core/errors.h"
#include "engine/tools/headless_runner.h"
#include "engine/wasm/guard.h"

namespace kelmarn::wasm {
namespace {

using emscripten::val;

std::vector<std::string> textList(const val& list) {
  if (!list.isArray()) throw TypeError("runHeadless: args must be a list of texts");
  const auto length = list["length"].as<unsigned>();
  std::vector<std::string> out;
  out.reserve(length);
  for (unsigned i = 0; i < length; ++i) {
    const val item = list[i];
    if (!item.isString()) throw TypeError("runHeadless: args must be a list of texts");
    out.push_back(item.as<std::string>());
  }
  return out;
}

val runHeadlessJs(const val& args, const val& host) {
  return callGuarded([&] {
    const std::vector<std::string> argv = textList(args);
    if (host.typeOf().as<std::string>() != "object" || host.isNull()) throw TypeError("runHeadless: host must be an object");
    for (const char* name : {"readFile", "writeFile", "nowMs"}) {
      if (host[name].typeOf().as<std::string>() != "function") {
        throw TypeError(std::string("runHeadless: host.") + name + " must be a function");
      }
    }
    RunnerHost runnerHost;
    runnerHost.readFile = [&host](const std::string& path, std::string& error) -> std::optional<std::string> {
      const val text = host.call<val>("readFile", path);
      if (!text.isString()) {
        error = "no such file or not readable";
        return std::nullopt;
      }
      return text.as<std::string>();
    };
    runnerHost.writeFile = [&host](const std::string& path, const std::string& text, std::string& error) {
      const val answer = host.call<val>("writeFile", path, text);
      if (answer.isString()) error = answer.as<std::string>();
      return answer.isTrue();
    };
    runnerHost.nowMs = [&host] { return host.call<double>("nowMs"); };
    const RunnerResult result = runHeadless(argv, runnerHost);
    val out = val::object();
    out.set("code", result.code);
    out.set("out", result.out);
    out.set("err", result.err);
    return out;
  });
}

}  // namespace
}  // namespace kelmarn::wasm

EMSCRIPTEN_BINDINGS(kelmarn_runner) {
  emscripten::function("runHeadless", &kelmarn::wasm::runHeadlessJs);
}

/*
 * Reads two environment variables into a plain struct and turns that struct into the save folder's
 * path, so the choice between them depends on the argument alone and nothing is created on disk
 * here.
 */
#include "shell/src/core/data_folder.h"

#include <cstdlib>

#include "shell/src/core/identity.h"

namespace kelmarn::shell {

namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Unset, empty and relative values all fail; the emptiness check must come before the first
// character is read.
bool usableAbsolute(const std::optional<std::string>& value) {
  return value.has_value() && !value->empty() && (*value)[0] == '/';
}

}  // namespace

FolderEnvironment folderEnvironmentOfProcess() {
  return FolderEnvironment{variable("XDG_DATA_HOME"), variable("HOME")};
}

std::filesystem::path resolveDataFolder(const FolderEnvironment& environment) {
  const std::filesystem::path identifier{std::string(Identity::identifier)};
  if (usableAbsolute(environment.xdgDataHome)) {
    return std::filesystem::path(*environment.xdgDataHome) / identifier;
  }
  if (usableAbsolute(environment.home)) {
    return std::filesystem::path(*environment.home) / ".local" / "share" / identifier;
  }
  throw FileError("cannot resolve the data folder: neither XDG_DATA_HOME nor HOME is an absolute path");
}

}  // namespace kelmarn::shell

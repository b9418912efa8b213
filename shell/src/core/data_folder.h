#pragma once
// Where the save files live: the user's data folder ($XDG_DATA_HOME, else ~/.local/share) joined with
// the program's identifier.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace kelmarn::shell {

// A file command failed; the text is what the page receives.
class FileError : public std::runtime_error {
 public:
  explicit FileError(const std::string& text) : std::runtime_error(text) {}
};

struct FolderEnvironment {
  std::optional<std::string> xdgDataHome;
  std::optional<std::string> home;
};

FolderEnvironment folderEnvironmentOfProcess();

// The data folder for this environment. Throws FileError when neither variable gives an absolute path
// (a relative XDG_DATA_HOME is ignored, as the XDG rules say).
std::filesystem::path resolveDataFolder(const FolderEnvironment& environment);

}  // namespace kelmarn::shell

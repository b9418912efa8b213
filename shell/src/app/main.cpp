// The Kelmarn desktop program: one window with the game page, served from the client packed into the
// program, with the save commands, the save-before-close flow and signed updates.

#include <gtk/gtk.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <span>
#include <vector>

#include "shell/src/app/gtk_web_window.h"
#include "shell/src/app/program.h"
#include "shell/src/core/asset_table.h"
#include "shell/src/core/data_folder.h"
#include "shell/src/core/identity.h"
#include "shell/src/core/updater.h"
#include "shell_settings.h"

namespace kelmarn::shell {
std::span<const std::uint8_t> windowIconPng();
}

namespace {

using namespace kelmarn::shell;

// Ends the process without running destructors: the commands' threads may still be inside the objects
// below, and everything the program must keep (the saves, the window state) is already on disk.
[[noreturn]] void exitNow(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

std::filesystem::path programFile() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}

}  // namespace

int main(int argc, char** argv) {
  // The desktop knows the program's windows by its identifier and shows its product name.
  g_set_prgname(std::string(Identity::identifier).c_str());
  g_set_application_name(std::string(Identity::productName).c_str());
  if (!gtk_init_check(&argc, &argv)) {
    std::cerr << "kelmarn: cannot open the window (no display?)\n";
    return 1;
  }
  try {
    const AssetTable assets(packagedAssets());
    FileStore files([] { return resolveDataFolder(folderEnvironmentOfProcess()); });

    GtkWindowOptions options;
    try {
      options.webDataFolder = resolveDataFolder(folderEnvironmentOfProcess()) / "webview";
    } catch (const FileError& error) {
      std::cerr << "kelmarn: the page's storage is kept in memory only: " << error.what() << "\n";
    }
    options.contentSecurityPolicy = KELMARN_CONTENT_SECURITY_POLICY;
    options.iconPng = windowIconPng();
    const char* console = std::getenv("KELMARN_CONSOLE_TO_STDOUT");
    options.consoleToStdout = console != nullptr && std::strcmp(console, "1") == 0;

    CurlHttpClient http;
    Updater updater(UpdateSettings{KELMARN_UPDATE_HOST, KELMARN_UPDATE_PUBLIC_KEY, std::string(Identity::version),
                                   KELMARN_UPDATE_PLATFORM},
                    http);

    const std::filesystem::path program = programFile();
    std::vector<char*> arguments(argv, argv + argc);
    arguments.push_back(nullptr);
    ProcessControl process{
        exitNow,
        [program, arguments]() -> std::string {
          std::fflush(stdout);
          std::fflush(stderr);
          ::execv(program.c_str(), arguments.data());
          return "cannot restart " + program.string() + ": " + std::strerror(errno);
        },
        {},
    };

    GtkWebWindow window(assets, options);
    Program desktop(window, files, updater, program, process);
    desktop.start();
    exitNow(window.run());
  } catch (const std::exception& error) {
    std::cerr << "kelmarn: " << error.what() << "\n";
    return 1;
  }
}

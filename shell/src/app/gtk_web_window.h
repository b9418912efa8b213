#pragma once
// The window and web view on GTK 3 with WebKitGTK: the packed client is served through the "kelmarn"
// scheme, page calls arrive over a reply-capable message handler named "kelmarn", and events go to the
// page as DOM CustomEvents on window.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "shell/src/app/web_window.h"
#include "shell/src/core/asset_table.h"

namespace kelmarn::shell {

struct GtkWindowOptions {
  // Where the web view keeps IndexedDB, local storage and its cache; nothing: kept in memory only.
  std::optional<std::filesystem::path> webDataFolder;
  std::optional<std::filesystem::path> webCacheFolder;
  std::string contentSecurityPolicy;
  std::span<const std::uint8_t> iconPng;
  bool consoleToStdout = false;
};

// The page's origin; commands are answered only while the web view shows it.
inline constexpr std::string_view pageOrigin = "kelmarn://app";

class GtkWebWindow final : public WebWindow {
 public:
  // Call gtk_init before constructing.
  GtkWebWindow(const AssetTable& assets, GtkWindowOptions options);
  ~GtkWebWindow() override;
  GtkWebWindow(const GtkWebWindow&) = delete;
  GtkWebWindow& operator=(const GtkWebWindow&) = delete;

  void open(const WindowState& state, Handlers handlers) override;
  WindowState state() const override;
  std::vector<ScreenArea> screens() const override;
  void emit(std::string_view event, const nlohmann::json& detail) override;
  void post(std::function<void()> task) override;
  void writeClipboardImage(const std::vector<std::uint8_t>& rgba, int width, int height) override;
  int run() override;
  void end(int code) override;

  struct Widgets;

 private:
  const AssetTable& assets_;
  GtkWindowOptions options_;
  Handlers handlers_;
  std::unique_ptr<Widgets> widgets_;
  int exitCode_ = 0;
};

}  // namespace kelmarn::shell

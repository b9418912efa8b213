#pragma once
// The desktop program's fixed identity and window configuration.

#include <string_view>

namespace kelmarn::shell {

struct Identity {
  static constexpr std::string_view productName = "Kelmarn";
  static constexpr std::string_view version = "0.3.7";
  static constexpr std::string_view identifier = "com.quillmarsh.kelmarn";
  static constexpr std::string_view windowLabel = "main";
  static constexpr std::string_view windowTitle = "Kelmarn";
  static constexpr int windowWidth = 1280;
  static constexpr int windowHeight = 800;
  static constexpr int minimumWidth = 960;
  static constexpr int minimumHeight = 600;
};

// The event the page receives when the player asks to close the program.
inline constexpr std::string_view saveAndQuitEvent = "kelmarn:save-and-quit";

}  // namespace kelmarn::shell

#pragma once
// Snapshots for the kill test that say whether they are complete: each is a JSON text of varying size
// whose serial number appears at both ends and whose filler is derived from the serial.

#include <optional>
#include <string>

namespace kelmarn::shell::testing {

inline std::string snapshotText(unsigned serial) {
  const std::size_t filler = 1000 + (serial * 7919u) % 300000u;
  return "{\"serial\":" + std::to_string(serial) + ",\"world\":\"" +
         std::string(filler, static_cast<char>('a' + serial % 26)) + "\",\"end\":" + std::to_string(serial) + "}";
}

// The serial of a complete snapshot, or nothing for a torn or mixed one.
inline std::optional<unsigned> completeSnapshotSerial(const std::string& text) {
  const std::string head = "{\"serial\":";
  if (text.compare(0, head.size(), head) != 0) return std::nullopt;
  const std::size_t end = text.find(',', head.size());
  if (end == std::string::npos) return std::nullopt;
  unsigned long serial = 0;
  try {
    serial = std::stoul(text.substr(head.size(), end - head.size()));
  } catch (...) {
    return std::nullopt;
  }
  if (serial == 0 || text != snapshotText(static_cast<unsigned>(serial))) return std::nullopt;
  return static_cast<unsigned>(serial);
}

}  // namespace kelmarn::shell::testing

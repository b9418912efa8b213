#pragma once
// A small hand-made land for navigation tests: heights, blocked tiles and floors drawn from text or set
// tile by tile, with a version that rises on every change, like the world's.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/navigation/step_rules.h"

namespace kelmarn::testing {

class TestLand final : public WalkableSurface {
 public:
  TestLand(std::int32_t width, std::int32_t height, std::int32_t level = 10)
      : width_(width), height_(height), heights_(static_cast<std::size_t>(width * height), level),
        blocked_(static_cast<std::size_t>(width * height), 0), ground_(static_cast<std::size_t>(width * height), Ground::Bare) {}

  // Rows of text, north first: '#' blocked, '.' open ground, 'f' flagstone, 't' timber, 'g' gravel,
  // digits 0-9 open ground at that height (for cliffs).
  static TestLand fromRows(const std::vector<std::string>& rows, std::int32_t level = 10) {
    TestLand land(static_cast<std::int32_t>(rows.front().size()), static_cast<std::int32_t>(rows.size()), level);
    for (std::int32_t y = 0; y < land.height_; ++y) {
      for (std::int32_t x = 0; x < land.width_; ++x) {
        const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
        if (c == '#') land.setBlocked(x, y, true);
        if (c == 'f') land.setGround(x, y, Ground::Flagstone);
        if (c == 't') land.setGround(x, y, Ground::Timber);
        if (c == 'g') land.setGround(x, y, Ground::Gravel);
        if (c >= '0' && c <= '9') land.setColumnHeight(x, y, c - '0');
      }
    }
    return land;
  }

  std::int32_t width() const noexcept override { return width_; }
  std::int32_t height() const noexcept override { return height_; }
  bool isWalkable(std::int32_t x, std::int32_t y) const noexcept override {
    return inBounds(x, y) && blocked_[index(x, y)] == 0;
  }
  std::int32_t columnHeight(std::int32_t x, std::int32_t y) const noexcept override { return heights_[index(x, y)]; }
  Ground groundAt(std::int32_t x, std::int32_t y) const noexcept override {
    return inBounds(x, y) ? ground_[index(x, y)] : Ground::Bare;
  }
  std::int64_t landVersion() const noexcept override { return version_; }

  void setBlocked(std::int32_t x, std::int32_t y, bool blocked) {
    blocked_[index(x, y)] = blocked ? 1 : 0;
    ++version_;
  }
  void setColumnHeight(std::int32_t x, std::int32_t y, std::int32_t h) {
    heights_[index(x, y)] = h;
    ++version_;
  }
  void setGround(std::int32_t x, std::int32_t y, Ground g) {
    ground_[index(x, y)] = g;
    ++version_;
  }

 private:
  std::size_t index(std::int32_t x, std::int32_t y) const noexcept {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }
  std::int32_t width_;
  std::int32_t height_;
  std::vector<std::int32_t> heights_;
  std::vector<std::uint8_t> blocked_;
  std::vector<Ground> ground_;
  std::int64_t version_ = 0;
};

}  // namespace kelmarn::testing

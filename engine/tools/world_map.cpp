/*
 * Draws a world as an RGB PNG, building and writing one row at a time. A tile starts from its
 * water depth or its material; land is then shaded by height and slope and may be covered by its
 * content, and clampByte brings the channels into range as they are stored. The libpng structs are
 * released by hand on each return after they exist, while the file closes itself.
 */
#include "engine/tools/world_map.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace kelmarn {
namespace {

struct Rgb {
  int r, g, b;
};

// A stored value that matches no enumerator falls out of the switch and counts as black before
// shading.
Rgb materialColour(Material m) {
  switch (m) {
    case Material::Water: return {40, 90, 170};
    case Material::Sand: return {222, 205, 150};
    case Material::FertileGrass: return {84, 150, 62};
    case Material::PlainGrass: return {140, 170, 88};
    case Material::Rock: return {128, 124, 118};
    case Material::Dirt: return {120, 90, 60};
    case Material::Ore: return {150, 100, 80};
  }
  return {0, 0, 0};
}

// Fixed colours replace the shaded ground, while Grass tints it: {100, 100, 100} becomes {80, 90,
// 80}.
Rgb contentColour(ContentKind kind, Rgb under) {
  switch (kind) {
    case ContentKind::Tree: return {24, 70, 30};
    case ContentKind::BerryBush: return {170, 40, 60};
    case ContentKind::Log: return {110, 70, 40};
    case ContentKind::Boulder: return {70, 70, 72};
    case ContentKind::Mushroom: return {200, 150, 110};
    case ContentKind::Flower: return {230, 210, 90};
    case ContentKind::Grass: return {under.r * 4 / 5, under.g * 9 / 10, under.b * 4 / 5};
    case ContentKind::None: break;
  }
  return under;
}

// The cast to png_byte keeps the low eight bits, so without this 260 would be stored as 4.
int clampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::string writeWorldMapPng(const World& world, const std::string& path) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return "cannot open " + path + " for writing";
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return "cannot start the PNG writer";
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return "cannot start the PNG writer";
  }
  const int w = world.width();
  const int h = world.height();
  std::vector<png_byte> row(static_cast<std::size_t>(w) * 3);
  // With no handlers given above, a libpng error jumps back to this point and setjmp returns
  // nonzero. The row buffer is built before it, so the jump skips no destructor.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "failed while writing " + path;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const auto& heights = world.heights();
  const auto& materials = world.materials();
  const auto& flags = world.flags();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const auto i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
      const int height = heights[i];
      Rgb c;
      if (height < kWaterLevel && (flags[i] & kFlagDry) == 0) {
        // Deeper water is darker.
        const int depth = kWaterLevel - height;
        // Depth 3 gives {21, 80, 154}; at depth 12 red and green fall to -6 and -10 and are
        // clamped to 0.
        c = {30 - depth * 3, 110 - depth * 10, 190 - depth * 12};
      } else {
        const Rgb base = materialColour(static_cast<Material>(materials[i]));
        // Light from the north-west: brighter where the land is higher and where it faces the light.
        const int west = x > 0 ? heights[i - 1] : height;
        const int north = y > 0 ? heights[i - static_cast<std::size_t>(w)] : height;
        const int slope = (height - west) + (height - north);
        // Height 16 on flat ground is neutral. Height 20 with a western neighbour at 19 and a
        // northern one at 20 gives 16 + 12 = 28, so plain grass becomes {168, 198, 116}.
        const int shade = (height - 16) * 4 + slope * 12;
        c = {base.r + shade, base.g + shade, base.b + shade};
        const ContentRecord* content = world.contentAtIndex(static_cast<std::int32_t>(i));
        if (content != nullptr) c = contentColour(content->type, c);
      }
      row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(clampByte(c.r));
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(clampByte(c.g));
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(clampByte(c.b));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return {};
}

}  // namespace kelmarn

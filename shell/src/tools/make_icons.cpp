// Draws the program's icon, a grassy voxel block with a small pine on it, at the sizes the desktop
// needs: 32x32.png, 128x128.png, 128x128@2x.png, icon.ico and icon.icns in the output folder, and a C++
// file holding the 128 px PNG for the window icon.
//
//   kelmarn_make_icons <out folder> <out window_icon.cpp>

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Colour {
  double r, g, b, a;
};

struct Point {
  double x, y;
};

// Inside the convex polygon (points in either winding).
bool inside(const std::vector<Point>& polygon, double x, double y) {
  bool positive = false, negative = false;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Point a = polygon[i];
    const Point b = polygon[(i + 1) % polygon.size()];
    const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    positive = positive || cross > 0;
    negative = negative || cross < 0;
  }
  return !(positive && negative);
}

struct Shape {
  std::vector<Point> polygon;  // in a 0..1 square
  Colour colour;
};

std::vector<Shape> emblem() {
  const Colour grass{0.45, 0.70, 0.30, 1}, grassLight{0.56, 0.80, 0.36, 1};
  const Colour dirtLeft{0.55, 0.37, 0.20, 1}, dirtRight{0.42, 0.27, 0.14, 1};
  const Colour pine{0.16, 0.40, 0.24, 1}, pineDark{0.11, 0.30, 0.18, 1}, trunk{0.36, 0.23, 0.12, 1};
  const Point top{0.5, 0.30}, left{0.08, 0.52}, right{0.92, 0.52}, front{0.5, 0.74};
  const Point leftLow{0.08, 0.76}, rightLow{0.92, 0.76}, frontLow{0.5, 0.98};
  const Point grassEdgeLeft{0.08, 0.58}, grassEdgeRight{0.92, 0.58}, grassEdgeFront{0.5, 0.80};
  return {
      {{left, front, frontLow, leftLow}, dirtLeft},
      {{front, right, rightLow, frontLow}, dirtRight},
      {{left, front, grassEdgeFront, grassEdgeLeft}, grass},
      {{front, right, grassEdgeRight, grassEdgeFront}, Colour{0.36, 0.58, 0.24, 1}},
      {{top, right, front, left}, grassLight},
      {{{0.47, 0.52}, {0.53, 0.52}, {0.53, 0.60}, {0.47, 0.60}}, trunk},
      {{{0.5, 0.04}, {0.66, 0.30}, {0.34, 0.30}}, pine},
      {{{0.5, 0.16}, {0.71, 0.44}, {0.29, 0.44}}, pine},
      {{{0.5, 0.28}, {0.75, 0.56}, {0.25, 0.56}}, pineDark},
  };
}

// Renders with 4x4 supersampling so the edges come out smooth at every size.
std::vector<std::uint8_t> render(int size) {
  const std::vector<Shape> shapes = emblem();
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4, 0);
  constexpr int samples = 4;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          const double x = (px + (sx + 0.5) / samples) / size;
          const double y = (py + (sy + 0.5) / samples) / size;
          for (auto shape = shapes.rbegin(); shape != shapes.rend(); ++shape) {
            if (inside(shape->polygon, x, y)) {
              r += shape->colour.r;
              g += shape->colour.g;
              b += shape->colour.b;
              a += 1;
              break;
            }
          }
        }
      }
      const std::size_t at = (static_cast<std::size_t>(py) * size + px) * 4;
      if (a > 0) {
        rgba[at] = static_cast<std::uint8_t>(std::lround(255 * r / a));
        rgba[at + 1] = static_cast<std::uint8_t>(std::lround(255 * g / a));
        rgba[at + 2] = static_cast<std::uint8_t>(std::lround(255 * b / a));
        rgba[at + 3] = static_cast<std::uint8_t>(std::lround(255 * a / (samples * samples)));
      }
    }
  }
  return rgba;
}

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

std::vector<std::uint8_t> encodePng(int size) {
  const std::vector<std::uint8_t> rgba = render(size);
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) throw std::runtime_error("png encoding failed");
  png_set_write_fn(png, &out, appendBytes, nullptr);
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) {
    png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<std::size_t>(y) * size * 4));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

void put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<std::uint8_t>& out, unsigned v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
void put32be(std::vector<std::uint8_t>& out, unsigned v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back((v >> shift) & 0xFF);
}

// An ICO holding PNG images (allowed since Windows Vista).
std::vector<std::uint8_t> makeIco(const std::vector<std::pair<int, std::vector<std::uint8_t>>>& images) {
  std::vector<std::uint8_t> out;
  put16(out, 0);
  put16(out, 1);
  put16(out, static_cast<unsigned>(images.size()));
  unsigned offset = 6 + 16 * static_cast<unsigned>(images.size());
  for (const auto& [size, png] : images) {
    out.push_back(size >= 256 ? 0 : size);
    out.push_back(size >= 256 ? 0 : size);
    out.push_back(0);
    out.push_back(0);
    put16(out, 1);
    put16(out, 32);
    put32(out, static_cast<unsigned>(png.size()));
    put32(out, offset);
    offset += static_cast<unsigned>(png.size());
  }
  for (const auto& image : images) out.insert(out.end(), image.second.begin(), image.second.end());
  return out;
}

// An ICNS with PNG entries: icp5 (32), ic07 (128), ic08 (256).
std::vector<std::uint8_t> makeIcns(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& images) {
  std::vector<std::uint8_t> body;
  for (const auto& [type, png] : images) {
    body.insert(body.end(), type.begin(), type.end());
    put32be(body, static_cast<unsigned>(png.size() + 8));
    body.insert(body.end(), png.begin(), png.end());
  }
  std::vector<std::uint8_t> out{'i', 'c', 'n', 's'};
  put32be(out, static_cast<unsigned>(body.size() + 8));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

void save(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kelmarn_make_icons <out folder> <out window_icon.cpp>\n";
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const auto png32 = encodePng(32);
    const auto png128 = encodePng(128);
    const auto png256 = encodePng(256);
    save(folder / "32x32.png", png32);
    save(folder / "128x128.png", png128);
    save(folder / "128x128@2x.png", png256);
    save(folder / "icon.ico", makeIco({{32, png32}, {128, png128}, {256, png256}}));
    save(folder / "icon.icns", makeIcns({{"icp5", png32}, {"ic07", png128}, {"ic08", png256}}));

    std::ofstream source(argv[2]);
    source << "// Generated by kelmarn_make_icons; do not edit.\n#include <cstdint>\n#include <span>\n\n"
           << "namespace kelmarn::shell {\n\nnamespace {\n\nconst std::uint8_t icon[] = {";
    for (std::size_t i = 0; i < png128.size(); ++i) {
      source << (i % 20 == 0 ? "\n    " : "") << static_cast<unsigned>(png128[i]) << ",";
    }
    source << "\n};\n\n}  // namespace\n\n"
           << "// The 128 px window icon as PNG.\n"
           << "std::span<const std::uint8_t> windowIconPng() { return icon; }\n\n}  // namespace kelmarn::shell\n";
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "kelmarn_make_icons: " << error.what() << "\n";
    return 1;
  }
}

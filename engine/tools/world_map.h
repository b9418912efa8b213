#pragma once
// A top-down picture of a world for people: one pixel per tile, materials shaded by height, water by
// depth, and content as dots (trees dark green, bushes red, boulders grey, ground cover lighter tints).

#include <string>

#include "engine/world/grid.h"

namespace kelmarn {

// Writes the map as a PNG file; returns an error text, empty on success.
std::string writeWorldMapPng(const World& world, const std::string& path);

}  // namespace kelmarn

// The mesh worker's WebAssembly surface: one ChunkMesher per worker (and one on the main thread for the
// fallback). The snapshot arrives as typed arrays with the top materials already as codes; the result is
// four fresh Float32Arrays the caller owns and may transfer. A failure comes back as { error } with the
// game's message instead of a thrown exception, so the worker can answer with a failure reply.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <exception>
#include <string>

#include "engine/core/js_math.h"
#include "engine/terrain/terrain_mesher.h"

namespace kelmarn {
namespace {

using emscripten::val;

template <typename T>
std::vector<T> numbers(const val& array) {
  return emscripten::convertJSArrayToNumberVector<T>(array);
}

val floats(const std::vector<float>& values) {
  return val::global("Float32Array").new_(emscripten::typed_memory_view(values.size(), values.data()));
}

MeshSnapshot readSnapshot(const val& snap) {
  MeshSnapshot s;
  s.gx0 = toInt32(snap["gx0"].as<double>());
  s.gy0 = toInt32(snap["gy0"].as<double>());
  s.w = toInt32(snap["w"].as<double>());
  s.h = toInt32(snap["h"].as<double>());
  s.worldWidth = toInt32(snap["worldWidth"].as<double>());
  s.worldHeight = toInt32(snap["worldHeight"].as<double>());
  s.seed = snap["seed"].as<double>();
  s.heights = numbers<std::int16_t>(snap["heights"]);
  s.materials = numbers<std::uint8_t>(snap["materialCodes"]);
  s.floors = numbers<std::uint8_t>(snap["floorCodes"]);
  s.dry = numbers<std::uint8_t>(snap["dry"]);
  const val wear = snap["wearShades"];
  if (!wear.isNull() && !wear.isUndefined()) s.wearShades = numbers<double>(wear);
  return s;
}

class ChunkMesher {
 public:
  val meshChunk(val snap, double col, double row, double lod, bool colorsBake, val snowAccum) {
    val result = val::object();
    try {
      const MeshSnapshot snapshot = readSnapshot(snap);
      MeshSettings settings;
      settings.detail = lod == 1 ? MeshDetail::Far : MeshDetail::Full;
      settings.colorsBake = colorsBake;
      if (snowAccum.isNumber()) settings.snowAccum = snowAccum.as<double>();
      mesher_.meshChunk(snapshot, toInt32(col), toInt32(row), settings, mesh_);
      result.set("pos", floats(mesh_.pos));
      result.set("norm", floats(mesh_.norm));
      result.set("col", floats(mesh_.col));
      result.set("water", floats(mesh_.water));
    } catch (const std::exception& e) {
      result.set("error", std::string(e.what()));
    }
    return result;
  }

  bool setSnowAccumulation(double level) { return mesher_.setSnowAccumulation(level); }
  double snowAccumulation() const { return mesher_.snowAccumulation(); }

 private:
  TerrainMesher mesher_;
  ChunkMesh mesh_;  // reused between chunks; copied out into fresh arrays for every reply
};

}  // namespace
}  // namespace kelmarn

EMSCRIPTEN_BINDINGS(kelmarn_mesher) {
  emscripten::class_<kelmarn::ChunkMesher>("ChunkMesher")
      .constructor<>()
      .function("meshChunk", &kelmarn::ChunkMesher::meshChunk)
      .function("setSnowAccumulation", &kelmarn::ChunkMesher::setSnowAccumulation)
      .function("snowAccumulation", &kelmarn::ChunkMesher::snowAccumulation);
}

# Terrain colouring and the chunk mesher. Pure: reads a snapshot of a chunk's neighbourhood, never the live
# world, and is built both into the engine and into the mesh worker's own small module.
set(KELMARN_TERRAIN_SOURCES
  engine/terrain/bevel_names.cpp
  engine/terrain/mesh_snapshot.cpp
  engine/terrain/terrain_palette.cpp
  engine/terrain/terrain_colouring.cpp
  engine/terrain/terrain_mesher.cpp
)
list(APPEND KELMARN_ENGINE_SOURCES ${KELMARN_TERRAIN_SOURCES})
list(APPEND KELMARN_ENGINE_TESTS
  engine/terrain/terrain_colouring_test.cpp
  engine/terrain/terrain_mesher_test.cpp
)
list(APPEND KELMARN_ENGINE_BENCHES
  engine/terrain/terrain_mesher_bench.cpp
)

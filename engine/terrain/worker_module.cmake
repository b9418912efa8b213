# The mesh worker's own small module: build/wasm/kelmarn-mesher.mjs + .wasm, built only from engine/core,
# the world's buried-material rule and the terrain sources, with the engine's flags. The page loads it in
# the mesh worker and, when the worker fails, on the main thread, so both paths run the same code.
set(KELMARN_MESHER_SOURCES
  ${KELMARN_CORE_SOURCES}
  engine/core/real_math.cpp
  ${KELMARN_MATERIAL_RULE_SOURCES}
  ${KELMARN_TERRAIN_SOURCES}
  engine/terrain/worker_bindings.cpp
)
list(REMOVE_DUPLICATES KELMARN_MESHER_SOURCES)

add_executable(kelmarn-mesher ${KELMARN_MESHER_SOURCES})
target_include_directories(kelmarn-mesher PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(kelmarn-mesher PRIVATE ${KELMARN_COMMON_FLAGS})
set_target_properties(kelmarn-mesher PROPERTIES SUFFIX ".mjs" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(kelmarn-mesher PRIVATE
  --bind -fexceptions -O3
  -sMODULARIZE=1 -sEXPORT_ES6=1 -sENVIRONMENT=web,worker
  -sALLOW_MEMORY_GROWTH=1 -sFILESYSTEM=0
  -sEXPORT_NAME=createKelmarnMesher
)

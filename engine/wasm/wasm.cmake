# The page's engine module: build/wasm/kelmarn-engine.mjs + .wasm. An ES module whose default export is
# the emscripten factory; under node pass { wasmBinary } read from disk (the web,worker build has no
# node file loading of its own). Every *.cpp in engine/wasm/ is a binding file of one subsystem.

file(GLOB KELMARN_WASM_BINDINGS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/engine/wasm/*.cpp)

set(KELMARN_WASM_LINK_FLAGS
  --bind -fexceptions -O3
  -sMODULARIZE=1 -sEXPORT_ES6=1 -sENVIRONMENT=web,worker
  -sALLOW_MEMORY_GROWTH=1 -sFILESYSTEM=0 -sINITIAL_MEMORY=33554432
  -sEXPORTED_FUNCTIONS=_malloc,_free
)

add_executable(kelmarn-engine ${KELMARN_WASM_BINDINGS})
target_link_libraries(kelmarn-engine PRIVATE kelmarn_engine)
set_target_properties(kelmarn-engine PROPERTIES SUFFIX ".mjs" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(kelmarn-engine PRIVATE ${KELMARN_WASM_LINK_FLAGS} -sEXPORT_NAME=createKelmarnEngine
  --post-js ${CMAKE_CURRENT_SOURCE_DIR}/engine/wasm/post.js)
set_property(TARGET kelmarn-engine APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/engine/wasm/post.js)

# The bench module: the same timed loops as the native benchmarks, run inside WebAssembly by
# engine/bench/run.mjs. Not part of the page.
add_executable(kelmarn-bench-loops engine/bench/loops_bindings.cpp engine/bench/path_loops_bindings.cpp
  engine/bench/save_loops_bindings.cpp engine/bench/flora_loops_bindings.cpp)
target_link_libraries(kelmarn-bench-loops PRIVATE kelmarn_engine)
set_target_properties(kelmarn-bench-loops PROPERTIES SUFFIX ".mjs" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(kelmarn-bench-loops PRIVATE ${KELMARN_WASM_LINK_FLAGS} -sEXPORT_NAME=createKelmarnBenchLoops)

include(engine/terrain/worker_module.cmake OPTIONAL)

# kelmarn-bench: every subsystem's Google Benchmark files (KELMARN_ENGINE_BENCHES) in one program.
# engine/bench/run.mjs runs it, times the WebAssembly side under node, and writes the summary.
find_package(benchmark REQUIRED)
list(APPEND KELMARN_ENGINE_BENCHES engine/bench/noise_bench.cpp engine/bench/build_bench.cpp)
add_executable(kelmarn-bench ${KELMARN_ENGINE_BENCHES})
target_link_libraries(kelmarn-bench PRIVATE kelmarn_engine benchmark::benchmark benchmark::benchmark_main)
set_target_properties(kelmarn-bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

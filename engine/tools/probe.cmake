# kelmarn-probe: the native side of the native-versus-WebAssembly determinism test.
add_executable(kelmarn-probe engine/tools/probe.cpp)
target_link_libraries(kelmarn-probe PRIVATE kelmarn_engine)

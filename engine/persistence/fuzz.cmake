# The saved game's fuzzer (preset `fuzz`, clang 14): the engine library instrumented for libFuzzer's
# coverage with AddressSanitizer and UndefinedBehaviorSanitizer, the target build/fuzz/snapshot_fuzz,
# and its seed corpus in build/fuzz/corpus/ made by this build's own kelmarn-sim (small worlds).
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "KELMARN_BUILD_FUZZ needs clang (libFuzzer); configure with `cmake --preset fuzz`")
endif()

set(KELMARN_FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
target_compile_options(kelmarn_engine PUBLIC ${KELMARN_FUZZ_FLAGS} -fsanitize=fuzzer-no-link)
target_link_options(kelmarn_engine PUBLIC -fsanitize=address,undefined)

add_executable(snapshot_fuzz engine/persistence/snapshot_fuzz.cpp)
target_link_libraries(snapshot_fuzz PRIVATE kelmarn_engine)
target_link_options(snapshot_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
set_target_properties(snapshot_fuzz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# Seeds: saves written by the runner (two seeds, a few days apart), the oldest loadable shape (version
# edited down to 31), a save with the older `hunger` key in place of `health`, and a small hand-made world
# with structures, a door and a gate, which generated worlds do not have yet.
set(KELMARN_FUZZ_CORPUS ${CMAKE_BINARY_DIR}/corpus)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/corpus.made
  COMMAND ${CMAKE_COMMAND} -DSIM=$<TARGET_FILE:kelmarn-sim> -DOUT=${KELMARN_FUZZ_CORPUS} -DSTAMP=${CMAKE_BINARY_DIR}/corpus.made
          -DBUILT=${CMAKE_CURRENT_SOURCE_DIR}/engine/persistence/fuzz/built_world.json
          -P ${CMAKE_CURRENT_SOURCE_DIR}/engine/persistence/fuzz/make_corpus.cmake
  DEPENDS kelmarn-sim ${CMAKE_CURRENT_SOURCE_DIR}/engine/persistence/fuzz/make_corpus.cmake
          ${CMAKE_CURRENT_SOURCE_DIR}/engine/persistence/fuzz/built_world.json
  COMMENT "Writing the snapshot fuzzer's seed corpus"
  VERBATIM)
add_custom_target(snapshot_fuzz_corpus ALL DEPENDS ${CMAKE_BINARY_DIR}/corpus.made)

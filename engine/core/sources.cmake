# Clock, calendar, seeded randomness, hashes and noise, JS-compatible numbers.
# Also built into the mesh worker's module, so nothing here may reach above engine/core.
set(KELMARN_CORE_SOURCES
  engine/core/random.cpp
  engine/core/clock.cpp
  engine/core/calendar.cpp
  engine/core/real_trig.cpp
)
list(APPEND KELMARN_ENGINE_SOURCES ${KELMARN_CORE_SOURCES})
list(APPEND KELMARN_ENGINE_TESTS
  engine/core/js_math_test.cpp
  engine/core/random_test.cpp
  engine/core/clock_test.cpp
  engine/core/calendar_test.cpp
  engine/core/real_trig_test.cpp
)

# The outbox toward the page, the JSON writer and reader of saved records, and the real-valued power.
list(APPEND KELMARN_ENGINE_SOURCES
  engine/core/outbox.cpp
  engine/core/real_math.cpp
  engine/core/json_writer.cpp
  engine/core/json_reader.cpp
)
list(APPEND KELMARN_ENGINE_TESTS
  engine/core/real_math_test.cpp
  engine/core/json_test.cpp
  engine/core/outbox_test.cpp
)
# fmt is used header-only for its shortest-digits routine. Under emscripten the host's /usr/include
# cannot be on the include path (its libc headers would shadow emscripten's), so the compile sees a
# build-folder directory holding only a link to fmt.
if(EMSCRIPTEN)
  set(KELMARN_FMT_INCLUDE ${CMAKE_BINARY_DIR}/host-headers/fmt-only)
  file(MAKE_DIRECTORY ${KELMARN_FMT_INCLUDE})
  file(CREATE_LINK /usr/include/fmt ${KELMARN_FMT_INCLUDE}/fmt SYMBOLIC)
  set_source_files_properties(engine/core/json_writer.cpp PROPERTIES INCLUDE_DIRECTORIES ${KELMARN_FMT_INCLUDE})
endif()

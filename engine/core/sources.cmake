# Clock, calendar, seeded randomness, hashes and noise, JS-compatible numbers.
# Also built into the mesh worker's module, so nothing here may reach above engine/core.
set(KELMARN_CORE_SOURCES
  engine/core/random.cpp
  engine/core/clock.cpp
  engine/core/calendar.cpp
)
list(APPEND KELMARN_ENGINE_SOURCES ${KELMARN_CORE_SOURCES})
list(APPEND KELMARN_ENGINE_TESTS
  engine/core/js_math_test.cpp
  engine/core/random_test.cpp
  engine/core/clock_test.cpp
  engine/core/calendar_test.cpp
)

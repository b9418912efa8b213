# The headless runner's core, built into the native tool and into the engine module alike.
list(APPEND KELMARN_ENGINE_SOURCES
  engine/tools/headless_runner.cpp
  engine/tools/soak.cpp
)
list(APPEND KELMARN_ENGINE_TESTS
  engine/tools/headless_runner_test.cpp
)

# The saved game's envelope: version, migrations, top-level keys and the first part of restoring.
list(APPEND KELMARN_ENGINE_SOURCES
  engine/persistence/snapshot.cpp
)
list(APPEND KELMARN_ENGINE_TESTS
  engine/persistence/snapshot_test.cpp
)
list(APPEND KELMARN_ENGINE_BENCHES
  engine/persistence/snapshot_bench.cpp
)

# Walkability, connectivity regions, the portal graph, path planning and following.
list(APPEND KELMARN_ENGINE_SOURCES
  engine/navigation/step_rules.cpp
  engine/navigation/tile_search.cpp
  engine/navigation/edge_scan.cpp
  engine/navigation/portal_graph.cpp
  engine/navigation/path_following.cpp
  engine/navigation/world_surface.cpp
  engine/navigation/path_planner.cpp
)
list(APPEND KELMARN_ENGINE_TESTS
  engine/navigation/open_heap_test.cpp
  engine/navigation/tile_search_test.cpp
  engine/navigation/portal_graph_test.cpp
  engine/navigation/path_following_test.cpp
  engine/navigation/world_walking_test.cpp
)
# Timed by `make bench` (engine/bench/run.mjs with the suite engine/bench/suites/path.mjs).
list(APPEND KELMARN_ENGINE_BENCHES
  engine/bench/path_bench.cpp
)

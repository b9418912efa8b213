# The world grid, world generation and the buried-material rule.
# The material rule depends on engine/core only: the terrain mesher and its worker module use it too.
set(KELMARN_MATERIAL_RULE_SOURCES
  engine/world/material_rule.cpp
)
list(APPEND KELMARN_ENGINE_SOURCES
  ${KELMARN_MATERIAL_RULE_SOURCES}
  engine/world/content.cpp
  engine/world/grid.cpp
  engine/world/world_record.cpp
  engine/world/world_outbox.cpp
  engine/world/generation.cpp
  engine/world/flora.cpp
  engine/world/foraging.cpp
  engine/world/ground_wear.cpp
)
list(APPEND KELMARN_ENGINE_TESTS
  engine/world/material_rule_test.cpp
  engine/world/grid_test.cpp
  engine/world/world_record_test.cpp
  engine/world/generation_test.cpp
  engine/world/flora_test.cpp
  engine/world/ground_wear_test.cpp
)
list(APPEND KELMARN_ENGINE_BENCHES
  engine/world/generation_bench.cpp
)

# The world grid, world generation and the buried-material rule.
# The material rule depends on engine/core only: the terrain mesher and its worker module use it too.
set(KELMARN_MATERIAL_RULE_SOURCES
  engine/world/material_rule.cpp
)
list(APPEND KELMARN_ENGINE_SOURCES ${KELMARN_MATERIAL_RULE_SOURCES})
list(APPEND KELMARN_ENGINE_TESTS
  engine/world/material_rule_test.cpp
)

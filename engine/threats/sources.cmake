# Threats: the wolf pack and the fights colonists put up against it.
list(APPEND KELMARN_ENGINE_SOURCES
  engine/threats/combat_rules.cpp
  engine/threats/wolves.cpp
  engine/threats/combat.cpp
)
list(APPEND KELMARN_ENGINE_TESTS
  engine/threats/combat_rules_test.cpp
  engine/threats/wolves_test.cpp
  engine/threats/combat_test.cpp
)

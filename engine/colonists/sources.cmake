# Colonists: the record and its saved form, the name pools, spot helpers, movement, errands and idle
# behaviour, and the card's settings.
list(APPEND KELMARN_ENGINE_SOURCES
  engine/colonists/name_lists.cpp
  engine/colonists/colonist.cpp
  engine/colonists/spots.cpp
  engine/colonists/behaviour.cpp
  engine/colonists/needs.cpp
  engine/colonists/sleep.cpp
  engine/colonists/settings.cpp
  engine/colonists/home_flag.cpp
)
list(APPEND KELMARN_ENGINE_TESTS
  engine/colonists/colonist_test.cpp
  engine/colonists/behaviour_test.cpp
  engine/colonists/needs_test.cpp
  engine/colonists/settings_test.cpp
  engine/colonists/home_flag_test.cpp
)

# The Simulation: composition root, the step table and its runner, the command table.
list(APPEND KELMARN_ENGINE_SOURCES
  engine/session/steps.cpp
  engine/session/frame_block.cpp
  engine/session/command_table.cpp
  engine/session/time_controls.cpp
  engine/session/colony_commands.cpp
  engine/session/hearth_commands.cpp
  engine/session/threat_commands.cpp
  engine/session/threat_reads.cpp
  engine/session/gathering_commands.cpp
  engine/session/crafting_commands.cpp
  engine/session/farming_commands.cpp
  engine/session/building_commands.cpp
  engine/session/settings_commands.cpp
  engine/session/colony_reads.cpp
  engine/session/work_groups.cpp
  engine/session/colonist_activity.cpp
  engine/session/ground_commands.cpp
  engine/session/hearth_reads.cpp
  engine/session/building_reads.cpp
  engine/session/equipment_commands.cpp
  engine/session/equipment_reads.cpp
  engine/session/simulation.cpp
)
list(APPEND KELMARN_ENGINE_TESTS
  engine/session/steps_test.cpp
  engine/session/command_table_test.cpp
  engine/session/simulation_test.cpp
  engine/session/colony_test.cpp
  engine/session/ground_test.cpp
  engine/session/hearth_test.cpp
  engine/session/crafting_test.cpp
  engine/session/farming_session_test.cpp
  engine/session/building_session_test.cpp
  engine/session/threats_session_test.cpp
  engine/session/equipment_session_test.cpp
  engine/session/developer_commands_test.cpp
  engine/session/frame_block_test.cpp
  engine/session/work_groups_test.cpp
  engine/session/colonist_activity_test.cpp
)
# Timed by `make bench` (engine/bench/run.mjs with the suite engine/bench/suites/sim.mjs).
list(APPEND KELMARN_ENGINE_BENCHES
  engine/session/simulation_bench.cpp
)

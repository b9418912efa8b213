# Work and economy: goods and stores, storage zones and ground piles, the job queue and its dispatcher.
list(APPEND KELMARN_ENGINE_SOURCES
  engine/economy/resource_store.cpp
  engine/economy/storage.cpp
  engine/economy/job_queue.cpp
  engine/economy/work.cpp
  engine/economy/fires.cpp
  engine/economy/torches.cpp
  engine/economy/beds.cpp
  engine/economy/stocking.cpp
  engine/economy/gathering.cpp
  engine/economy/material_crafting.cpp
  engine/economy/farming.cpp
  engine/economy/stations.cpp
  engine/economy/racks.cpp
  engine/economy/building.cpp
  engine/economy/demolition.cpp
  engine/economy/road_planner.cpp
)
list(APPEND KELMARN_ENGINE_TESTS
  engine/economy/resource_store_test.cpp
  engine/economy/work_test.cpp
  engine/economy/storage_test.cpp
  engine/economy/fires_test.cpp
  engine/economy/gathering_test.cpp
  engine/economy/material_crafting_test.cpp
  engine/economy/farming_test.cpp
  engine/economy/building_test.cpp
  engine/economy/demolition_test.cpp
  engine/economy/road_planner_test.cpp
)

# The headless tools, built natively only. kelmarn-sim generates worlds and prints their checksums.
find_package(PNG REQUIRED)
add_executable(kelmarn-sim
  engine/tools/kelmarn_sim.cpp
  engine/tools/world_map.cpp
)
target_link_libraries(kelmarn-sim PRIVATE kelmarn_engine PNG::PNG)

# Writes the snapshot fuzzer's seed corpus into OUT with the runner SIM. Small worlds only: every input
# is restored (and written and restored again) on each execution.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

function(run_sim name)
  execute_process(COMMAND ${SIM} run ${ARGN} --save ${OUT}/${name}.json
                  RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "kelmarn-sim run ${ARGN} failed (${code}): ${err}")
  endif()
endfunction()

run_sim(seed7-day0 --seed 7 --days 0 --size 24 24)
run_sim(seed7-day2 --seed 7 --days 2 --size 24 24)
run_sim(seed12345-day1 --seed 12345 --days 1 --size 32 20)

file(READ ${OUT}/seed7-day2.json current)
string(REPLACE "\"version\":46" "\"version\":31" older "${current}")
if(older STREQUAL current)
  message(FATAL_ERROR "the runner's save has no \"version\":46 to turn into an older one")
endif()
file(WRITE ${OUT}/seed7-day2-version31.json "${older}")

string(REPLACE "\"health\":" "\"hunger\":" hunger "${current}")
if(hunger STREQUAL current)
  message(FATAL_ERROR "the runner's save has no health key to rename")
endif()
file(WRITE ${OUT}/seed7-day2-hunger.json "${hunger}")

file(READ ${BUILT} built)
file(WRITE ${OUT}/built-world.json "${built}")
file(TOUCH ${STAMP})

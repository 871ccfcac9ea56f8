# Plays the game at random from the splash on a fresh store; fails when a rule of the game breaks.
include(${CMAKE_CURRENT_LIST_DIR}/log_tail.cmake)
file(REMOVE ${STORE})
execute_process(COMMAND ${LOCKHOUSE} run --headless --store ${STORE} --monkey ${FRAMES} --seed ${SEED}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX MATCH "monkey: [^\n]*" summary "${out}")
message(STATUS "${summary}")
if(NOT code EQUAL 0)
  log_tail(out 4000)
  message(FATAL_ERROR "the monkey, seed ${SEED}, failed (${code}):\n${err}\n--- the end of its log ---\n${out}")
endif()

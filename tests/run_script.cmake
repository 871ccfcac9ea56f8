# Runs one game script headless against a fresh store; fails when the script fails.
# With DAMAGED set, the store starts as a file that is not a store: the game must log that it kept
# the file aside, and play on.
include(${CMAKE_CURRENT_LIST_DIR}/log_tail.cmake)
file(REMOVE ${STORE})
set(ads_option "")
if(ADS)
  set(ads_option --ads ${ADS})
endif()
if(DAMAGED)
  file(WRITE ${STORE} "this is not a preference store\n")
endif()
execute_process(COMMAND ${LOCKHOUSE} run --headless --timestamps --store ${STORE} --script ${SCRIPT}
                        ${ads_option}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  log_tail(out 6000)
  message(FATAL_ERROR "${SCRIPT} failed (${code}):\n${err}\n--- the end of its log ---\n${out}")
endif()
if(DAMAGED AND NOT out MATCHES "is damaged[^\n]*moved it to")
  message(FATAL_ERROR "the damaged store was not reported as kept aside:\n${out}")
endif()

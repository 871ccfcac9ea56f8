# The house with twelve tasks, played by the autoplayer to the way out: a copy of the game's
# content with the house made by make_house.py, played by the game built with the twelfth row.
# Won means won at twelve: a game that stopped at eleven tasks would never count the twelfth.
include(${CMAKE_CURRENT_LIST_DIR}/../../log_tail.cmake)
file(REMOVE_RECURSE ${OUT})
file(COPY ${CONTENT}/ DESTINATION ${OUT})
file(REMOVE_RECURSE ${OUT}/navmesh)
execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/make_house.py ${OUT}
                RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "make_house.py failed (${code}):\n${err}")
endif()
execute_process(COMMAND ${LOCKHOUSE} run --headless --autoplay --style careless --seed 1
                        --content ${OUT} --store ${OUT}/store.sqlite
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX MATCH "Autoplay: mode [^\n]*" summary "${out}")
if(NOT code EQUAL 0 OR NOT summary MATCHES ", won," OR NOT out MATCHES "Current Task Number: 12\n"
   OR out MATCHES "Current Task Number: 13")
  log_tail(out 6000)
  message(FATAL_ERROR "the house of twelve tasks was not won at twelve (${code}): ${summary}\n"
                      "${err}\n--- the end of its log ---\n${out}")
endif()
message(STATUS "${summary}")

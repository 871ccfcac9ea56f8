# Runs the screen-shapes test on a virtual X display large enough for every shape it opens, its
# pictures written to OUT. Variables: PROGRAM, OUT.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
include(${CMAKE_CURRENT_LIST_DIR}/virtual_display.cmake)
execute_process(COMMAND ${CMAKE_COMMAND} -E env LOCKHOUSE_SHAPES_OUT=${OUT}
                        ${XVFB_RUN} -a -s "-screen 0 1600x1600x24" ${PROGRAM} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the screen-shapes test failed (${rc})")
endif()

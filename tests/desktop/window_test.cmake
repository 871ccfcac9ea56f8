# Runs the window's own test program on a virtual X display with Mesa's software renderer.
# Variables: PROGRAM.
include(${CMAKE_CURRENT_LIST_DIR}/virtual_display.cmake)
execute_process(COMMAND ${XVFB_RUN} -a -s "-screen 0 640x360x24" ${PROGRAM} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the window's test failed (${rc})")
endif()

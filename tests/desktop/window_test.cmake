# Runs the window's own test program on a virtual X display with Mesa's software renderer.
# Variables: PROGRAM, SCREEN (the display's size, 640x360 unless given).
include(${CMAKE_CURRENT_LIST_DIR}/virtual_display.cmake)
if(NOT SCREEN)
  set(SCREEN 640x360)
endif()
execute_process(COMMAND ${XVFB_RUN} -a -s "-screen 0 ${SCREEN}x24" ${PROGRAM} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the window's test failed (${rc})")
endif()

# The flight recorder: a window's session stopped by a fault signal leaves its replay beside the
# store, the log says where, and the replay plays to the moment of the fault. Variables: LOCKHOUSE,
# OUT.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../desktop/virtual_display.cmake)
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(ENV{LP_NUM_THREADS} 2)
# The session sits on the splash and the menu until the fault comes (the menu's own timers and ads
# run on, so it has steps to keep).
execute_process(
  COMMAND ${XVFB_RUN} -a -s "-screen 0 640x360x24" timeout -s SEGV 6 ${LOCKHOUSE} run --mute
          --size 640x360 --store ${OUT}/store.sqlite
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT err MATCHES "stopped by a fault; the flight recorder wrote the session's replay to ([^\n]+)")
  message(FATAL_ERROR "no replay of the fault (${rc}):\n${err}")
endif()
set(replay ${CMAKE_MATCH_1})
get_filename_component(dir ${replay} DIRECTORY)
if(NOT dir STREQUAL OUT OR NOT EXISTS ${replay})
  message(FATAL_ERROR "the fault's replay ${replay} is not beside the store in ${OUT}")
endif()
execute_process(COMMAND ${LOCKHOUSE} replay ${replay} RESULT_VARIABLE rc OUTPUT_VARIABLE replayed
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT replayed MATCHES "cut off after step ([0-9]+)" OR CMAKE_MATCH_1 LESS 30)
  message(FATAL_ERROR "the fault's replay did not play to the fault (${rc}):\n${replayed}\n${err}")
endif()
message(STATUS "the fault's replay played ${CMAKE_MATCH_1} steps")

# Plays the house to the end in a window on a virtual X display (Mesa's software renderer), the
# autoplayer's hands going through the window's own events: the joystick and the look area by
# touch, W/A/S/D and E/Enter on the keyboard, clicks of the mouse on the menu's buttons. It must
# win. The run is recorded, and its replay played headless must give the same game: the same log
# line for line and the same summary, whatever the window drew. Variables: LOCKHOUSE, OUT,
# DRAW_EVERY, and INPUT (gamepad: the hands are a virtual game controller instead).
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
include(${CMAKE_CURRENT_LIST_DIR}/virtual_display.cmake)
# The software renderer would take every core; four are plenty for a 1280x720 window.
set(ENV{LP_NUM_THREADS} 4)
set(input_option "")
if(INPUT)
  set(input_option --input ${INPUT})
endif()
execute_process(
  COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x720x24" ${LOCKHOUSE} run --mute --size 1280x720
          --store ${OUT}/store.sqlite --autoplay --mode enemy --style careless --seed 1 --draw-every ${DRAW_EVERY} ${input_option}
          --record ${OUT}/window.replay
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX MATCH "Autoplay: mode [^\n]*" summary "${out}")
message(STATUS "${summary}")
if(NOT rc EQUAL 0 OR NOT summary MATCHES ", won, ")
  string(REGEX MATCHALL "Autoplay: [^\n]*" notes "${out}")
  list(JOIN notes "\n" notes)
  message(FATAL_ERROR "the autoplayer did not win in the window (${rc}):\n${notes}\n${err}")
endif()

execute_process(COMMAND ${LOCKHOUSE} replay ${OUT}/window.replay RESULT_VARIABLE replay_rc
                OUTPUT_VARIABLE replayed ERROR_VARIABLE replay_err)
include(${CMAKE_CURRENT_LIST_DIR}/../replays/compare_logs.cmake)
compare_game_logs("${out}" "${replayed}" "the window's run replayed headless")
if(NOT replay_rc EQUAL 0 OR NOT replayed MATCHES "Replay: the same end as recorded")
  message(FATAL_ERROR "the window's replay did not end as recorded (${replay_rc}):\n${replayed}\n${replay_err}")
endif()

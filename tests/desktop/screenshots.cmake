# Plays the screenshot script in a window on a virtual X display with Mesa's software renderer,
# then checks the pictures: the menu, the objective dialogue, a room with the enemy, a key and a
# padlock in their colours, the level list's padlocks, an ad.
# Variables: LOCKHOUSE, CHECK, SCRIPT, OUT.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
include(${CMAKE_CURRENT_LIST_DIR}/virtual_display.cmake)
execute_process(
  COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x720x24" ${LOCKHOUSE} run --mute --size 1280x720
          --store ${OUT}/store.sqlite --script ${SCRIPT}
          --screenshot ${OUT}/menu.png --at 4.4
          --screenshot ${OUT}/objective.png --at 10.8
          --screenshot ${OUT}/opening.png --at 18.0
          --screenshot ${OUT}/room.png --at 23.8
          --screenshot ${OUT}/key.png --at 24.3
          --screenshot ${OUT}/padlock.png --at 24.8
          --screenshot ${OUT}/ad.png --at 26.5
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the window's run failed (${rc}):\n${out}\n${err}")
endif()
# A portrait phone: the menu from the splash, without a script (the run ends at its last shot),
# with the sound on through OpenAL's silent output: the device must be opened, and closed at the
# end (else OpenAL says "device not closed" as the program exits).
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ALSOFT_DRIVERS=null
          ${XVFB_RUN} -a -s "-screen 0 720x1280x24" ${LOCKHOUSE} run --size 720x1280
          --store ${OUT}/portrait.sqlite --screenshot ${OUT}/portrait.png --at 4.4
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the portrait run failed (${rc}):\n${out}\n${err}")
endif()
if(err MATCHES "playing without sound|not closed")
  message(FATAL_ERROR "the portrait run's sound device was not opened and closed:\n${err}")
endif()
# The level list: level 1 open, a padlock upright over the second level's tile, covering its
# number.
execute_process(
  COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x720x24" ${LOCKHOUSE} run --mute --size 1280x720
          --store ${OUT}/levels.sqlite --script ${CMAKE_CURRENT_LIST_DIR}/level_list.txt
          --screenshot ${OUT}/levels.png --at 5.0
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the level list's run failed (${rc}):\n${out}\n${err}")
endif()
# Regions in fractions of the picture, top left origin.
set(menu     "0.42,0.34,0.58,0.43=button" "0.3,0.08,0.7,0.2=text" "0.43,0.36,0.57,0.42=text")
set(objective "0.42,0.64,0.58,0.72=button" "0.3,0.22,0.7,0.32=text" "0.45,0.64,0.55,0.72=text")
set(room     "0.3,0.15,0.9,0.9=lit" "0.05,0.02,0.22,0.09=text" "0.93,0.03,0.98,0.12=button")
set(portrait "0.38,0.545,0.62,0.58=button" "0.42,0.545,0.58,0.58=text")
# The golden key reads gold and the red padlock red under the flashlight's warm light, on the
# brown of the wood around them; the enemy in the room is a figure lit by it.
# The opening cut scene: the figure in the bedroom's corner, the title under it, no controls but
# the pause (no joystick at the bottom left).
set(opening  "0.45,0.35,0.62,0.75=lit" "0.3,0.8,0.7,0.9=text" "0.93,0.03,0.98,0.12=button"
             "0.06,0.65,0.2,0.88=dark")
set(key      "0.4,0.35,0.6,0.65=gold-coloured")
# The padlock's body below the middle of the tile (upside down, the thin shackle would be there),
# and no number drawn over it.
set(levels   "0.405,0.392,0.44,0.43=gold" "0.412,0.36,0.432,0.39=dark" "0.24,0.34,0.255,0.44=button")
set(padlock  "0.35,0.3,0.65,0.7=red-coloured")
# The ad covers the whole window, the game's UI too: its mark in the top left corner, the countdown
# in the top right one, the network's name in the middle.
set(ad       "0,0,1,1=card" "0.015,0.022,0.055,0.06=gold" "0.82,0.01,0.98,0.07=text"
             "0.35,0.3,0.65,0.42=text")
foreach(shot menu objective opening room key padlock levels portrait ad)
  execute_process(COMMAND ${CHECK} ${OUT}/${shot}.png ${${shot}} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${shot}.png: ${err}")
  endif()
endforeach()

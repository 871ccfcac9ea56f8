# Plays room_shots.txt in a window on a virtual X display with Mesa's software renderer, takes a
# picture of each room from its door and one of the library's jump scare, and checks that each
# shows its thing in the middle of the picture, where the view is turned to it: the thing itself,
# of a colour that nothing beside it has (the blue book on the bedroom's nightstand among the
# bedroom's reds, the brass gap in the library's shelf, the gold key, the green key, the fire
# axe...), or the pale note itself on the secret room's dark desk. A thing hidden from the door
# by another fails: the middle then shows what hides it.
# The scare's figure stands lit in the library, its red eyes over it. docs/house.md's pictures
# are copied from OUT.
# Variables: LOCKHOUSE, CHECK, SCRIPT, OUT.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
include(${CMAKE_CURRENT_LIST_DIR}/virtual_display.cmake)
# A shot: its name, when it is taken (seconds), and its regions (fractions, top left origin).
set(shots
    "bedroom|24.2|0.485,0.48,0.515,0.52=blue-coloured"
    "scare|25.2|0.38,0.18,0.445,0.24=red-coloured|0.33,0.12,0.52,0.7=lit"
    "secret|26.2|0.47,0.49,0.53,0.56=pale"
    "storage|27.2|0.45,0.4,0.55,0.6=red-coloured"
    "office|28.2|0.45,0.4,0.55,0.6=gold-coloured"
    "corridor|29.2|0.48,0.45,0.52,0.55=red-coloured"
    "kitchen|30.2|0.45,0.4,0.55,0.6=green-coloured"
    "stairhall|31.2|0.45,0.4,0.55,0.6=red-coloured"
    "living|32.2|0.48,0.47,0.53,0.53=red-coloured"
    "hall|33.2|0.46,0.44,0.54,0.56=gold-coloured"
    "laundry|34.2|0.45,0.4,0.55,0.6=blue-coloured"
    "library|35.2|0.49,0.42,0.52,0.56=gold-coloured")
set(args)
foreach(shot ${shots})
  string(REPLACE "|" ";" shot "${shot}")
  list(GET shot 0 name)
  list(GET shot 1 at)
  list(APPEND args --screenshot ${OUT}/room-${name}.png --at ${at})
endforeach()
execute_process(
  COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x720x24" ${LOCKHOUSE} run --mute --size 1280x720
          --store ${OUT}/store.sqlite --script ${SCRIPT} ${args}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the window's run failed (${rc}):\n${out}\n${err}")
endif()
foreach(shot ${shots})
  string(REPLACE "|" ";" shot "${shot}")
  list(GET shot 0 name)
  list(SUBLIST shot 2 -1 regions)
  execute_process(COMMAND ${CHECK} ${OUT}/room-${name}.png ${regions} RESULT_VARIABLE rc
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "room-${name}.png: ${err}")
  endif()
endforeach()

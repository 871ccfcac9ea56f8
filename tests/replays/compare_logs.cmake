# compare_game_logs(RECORDED REPLAYED): fails, with the first line that differs, unless the two
# outputs hold the same log lines of the game and the same summary line. Lines of the players
# (the autoplayer's notes and summary) and the replay's verdict are not the game's and are left
# out. A script that includes this sets cmake_minimum_required(VERSION 3.25), so that empty
# lines count.
function(compare_game_logs recorded replayed what)
  foreach(side recorded replayed)
    # CMake's lists keep what is between square brackets together: those are set apart first.
    string(REPLACE "[" "<" text "${${side}}")
    string(REPLACE "]" ">" text "${text}")
    string(REPLACE ";" "\\;" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    list(FILTER lines EXCLUDE REGEX "^(Autoplay|Replay): ")
    set(${side}_lines "${lines}")
  endforeach()
  list(LENGTH recorded_lines n)
  list(LENGTH replayed_lines m)
  set(i 0)
  while(i LESS n AND i LESS m)
    list(GET recorded_lines ${i} a)
    list(GET replayed_lines ${i} b)
    if(NOT a STREQUAL b)
      math(EXPR line "${i} + 1")
      message(FATAL_ERROR "${what}: line ${line} differs:\n  recorded: ${a}\n  replayed: ${b}")
    endif()
    math(EXPR i "${i} + 1")
  endwhile()
  if(NOT n EQUAL m)
    message(FATAL_ERROR "${what}: ${n} lines recorded, ${m} replayed")
  endif()
  if(NOT replayed_lines MATCHES "Run: tasks")
    message(FATAL_ERROR "${what}: no summary line")
  endif()
endfunction()

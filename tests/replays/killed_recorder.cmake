# A recorder killed (SIGKILL) in the middle of a run leaves a replay that plays to its last whole
# step: the steps it holds are the first steps of the same run recorded whole, and its replay logs
# the first lines of that run's log. Variables: LOCKHOUSE, OUT.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/compare_logs.cmake)
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(run ${LOCKHOUSE} run --headless --autoplay --style careful --seed 1)

# The steps of a replay file, as hex, without its head (whose header has the time of recording).
function(replay_body file out)
  file(READ ${file} head LIMIT 4 OFFSET 10 HEX)
  string(SUBSTRING "${head}" 0 2 b0)
  string(SUBSTRING "${head}" 2 2 b1)
  string(SUBSTRING "${head}" 4 2 b2)
  math(EXPR length "0x${b0} + 0x${b1} * 256 + 0x${b2} * 65536 + 14")
  file(READ ${file} body OFFSET ${length} HEX)
  set(${out} "${body}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${run} --record ${OUT}/whole.replay RESULT_VARIABLE rc OUTPUT_QUIET)
execute_process(COMMAND ${LOCKHOUSE} replay ${OUT}/whole.replay RESULT_VARIABLE rc
                OUTPUT_VARIABLE whole ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the whole run's replay did not end as recorded (${rc}):\n${whole}\n${err}")
endif()
replay_body(${OUT}/whole.replay whole_body)
string(REGEX REPLACE "Run: [^\n]*\nReplay: [^\n]*\n$" "" whole_log "${whole}")

# Killed once the file holds so many bytes: a moment inside the run whatever the machine's speed.
set(ENV{CUT} ${OUT}/cut.replay)
foreach(after 12000 45000)
  set(ENV{BYTES} ${after})
  file(REMOVE ${OUT}/cut.replay)
  execute_process(
    COMMAND sh -c [[
      "$@" --record "$CUT" >/dev/null 2>&1 & pid=$!
      while [ "$(stat -c %s "$CUT" 2>/dev/null || echo 0)" -lt "$BYTES" ]; do
        kill -0 $pid 2>/dev/null || exit 3
        sleep 0.005
      done
      kill -KILL $pid
      wait $pid
      exit 0]] sh ${run}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the recorder was to be killed after ${after} bytes, and it ended first")
  endif()
  execute_process(COMMAND ${LOCKHOUSE} replay ${OUT}/cut.replay RESULT_VARIABLE rc
                  OUTPUT_VARIABLE cut ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT cut MATCHES "Replay: the recording was cut off after step ([0-9]+)")
    message(FATAL_ERROR "the replay killed after ${after} bytes did not play (${rc}):\n${err}")
  endif()
  set(steps ${CMAKE_MATCH_1})
  replay_body(${OUT}/cut.replay cut_body)
  string(LENGTH "${cut_body}" cut_length)
  # The last step may have been cut in the middle: all but that must be the whole run's.
  math(EXPR compared "${cut_length} - 64")
  if(compared LESS 0)
    set(compared 0)
  endif()
  string(SUBSTRING "${cut_body}" 0 ${compared} cut_start)
  string(SUBSTRING "${whole_body}" 0 ${compared} whole_start)
  if(steps LESS 60 OR NOT cut_start STREQUAL whole_start)
    message(FATAL_ERROR "killed after ${after} bytes: ${steps} steps, not the start of the whole run's")
  endif()
  string(REGEX REPLACE "Run: [^\n]*\nReplay: [^\n]*\n$" "" cut_log "${cut}")
  string(LENGTH "${cut_log}" n)
  string(SUBSTRING "${whole_log}" 0 ${n} whole_start)
  if(NOT cut_log STREQUAL whole_start)
    message(FATAL_ERROR "killed after ${after} bytes: its replay's log is not the start of the run's")
  endif()
  message(STATUS "killed after ${after} bytes: replayed to step ${steps}")
endforeach()

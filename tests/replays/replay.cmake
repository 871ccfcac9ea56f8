# Plays a recorded session of tests/replays/ to its recorded end: the same summary, the same log,
# the same store. Variables: LOCKHOUSE, REPLAY.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${LOCKHOUSE} replay ${REPLAY} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "Replay: the same end as recorded")
  string(REGEX MATCH "Replay: [^\n]*(\n  [^\n]*)*" verdict "${out}")
  get_filename_component(name ${REPLAY} NAME_WE)
  message(FATAL_ERROR
          "${REPLAY} no longer plays as it was recorded (${rc}):\n${verdict}\n${err}\n"
          "If the game was changed on purpose (its content or its rules), record the session "
          "again: tests/replays/record ${name} (see tests/replays/README.md), and commit the new "
          "file.")
endif()
string(REGEX MATCH "Run: [^\n]*" summary "${out}")
message(STATUS "${summary}")

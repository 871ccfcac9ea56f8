# Plays the game at random from the splash on a fresh store; fails when a rule of the game breaks.
file(REMOVE ${STORE})
execute_process(COMMAND ${LOCKHOUSE} run --headless --store ${STORE} --monkey ${FRAMES} --seed ${SEED}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX MATCH "monkey: [^\n]*" summary "${out}")
message(STATUS "${summary}")
if(NOT code EQUAL 0)
  string(LENGTH "${out}" n)
  if(n GREATER 4000)
    math(EXPR start "${n} - 4000")
    string(SUBSTRING "${out}" ${start} 4000 out)
  endif()
  message(FATAL_ERROR "the monkey, seed ${SEED}, failed (${code}):\n${err}\n--- the end of its log ---\n${out}")
endif()

# Runs the window's own test program on a virtual X display with Mesa's software renderer.
# Variables: PROGRAM.
find_program(XVFB_RUN xvfb-run)
if(NOT XVFB_RUN)
  message(FATAL_ERROR "xvfb-run is missing: run scripts/setup (it installs xvfb)")
endif()
set(ENV{LIBGL_ALWAYS_SOFTWARE} 1)
# Leaks are not checked in the window's runs under the sanitizers (see screenshots.cmake).
if(DEFINED ENV{ASAN_OPTIONS})
  set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:detect_leaks=0")
endif()
execute_process(COMMAND ${XVFB_RUN} -a -s "-screen 0 640x360x24" ${PROGRAM} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the window's test failed (${rc})")
endif()

# What every run of the window in the suite needs: xvfb-run for a virtual X display, Mesa's
# software renderer, and no leak check under the sanitizers (Mesa's driver is unloaded before the
# leak check, so what it keeps cannot even be named; the headless tests check the game's and the
# engine's leaks). Sets XVFB_RUN.
find_program(XVFB_RUN xvfb-run)
if(NOT XVFB_RUN)
  message(FATAL_ERROR "xvfb-run is missing: run scripts/setup (it installs xvfb)")
endif()
set(ENV{LIBGL_ALWAYS_SOFTWARE} 1)
if(DEFINED ENV{ASAN_OPTIONS})
  set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:detect_leaks=0")
endif()

#pragma once
// `lockhouse replay FILE`: plays a recorded run again on the fixed clock, headless or in a window
// that only shows it, and checks that it reaches the recorded end: the same summary, the same
// log, the same store.

#include <cstdio>
#include <string>
#include <vector>

namespace lh::app {

// `args` are the command's own arguments. Returns the process's exit status: 0 the same end as
// recorded (or as far as asked, or as far as a cut-off recording goes), 1 another end, 2 a file
// that is not a replay this game can play.
int ReplayMain(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace lh::app

// lockhouse: the game's executable. `lockhouse run --headless` plays without a window.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return lh::app::Main(args, stdout, stderr);
}

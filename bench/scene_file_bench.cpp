// Reading a scene file whose objects are many siblings: the reader's checks (a key given twice,
// the nesting) must keep the cost in proportion to the text. Reports the time to parse N
// siblings and the fitted order of growth.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/scene_file/scene_file.h"

namespace lh {
namespace {

std::string Siblings(int count) {
  std::string text = R"({"scene": "Crowd", "objects": [)";
  for (int i = 0; i < count; ++i)
    text += (i ? ", " : "") + std::string(R"({"name": "o)") + std::to_string(i) +
            R"(", "position": [1, 0, 2], "layer": 3})";
  return text + "]}";
}

void BM_SceneFileParseSiblings(benchmark::State& state) {
  const std::string text = Siblings(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(SceneFile::Parse(text, "crowd.json"));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SceneFileParseSiblings)
    ->RangeMultiplier(4)
    ->Range(10000, 160000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
}  // namespace lh

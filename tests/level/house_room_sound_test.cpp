// How the stock house's rooms ring, heard through OpenAL's loopback device (no sound card): the
// same click rings on in the tiled kitchen and is soon gone in the bedroom, with its bed and rug.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/openal/openal_audio.h"
#include "tests/game_support/stock_house.h"

namespace lh::test {
namespace {

using openal::OpenAlAudio;

// The mean square of both sides of interleaved stereo samples from `from` (a frame) on.
double Energy(const std::vector<float>& mix, std::size_t from) {
  double sum = 0;
  for (std::size_t i = from * 2; i < mix.size(); ++i) sum += static_cast<double>(mix[i]) * mix[i];
  return sum / static_cast<double>(std::max<std::size_t>(1, mix.size() / 2 - from));
}

TEST(HouseRoomSound, AClickRingsOnInTheKitchenAndIsSoonGoneInTheBedroom) {
  StockHouse h;
  std::string why;
  std::vector<std::string> warnings;
  auto backend = OpenAlAudio::Open(
      openal::Output::kLoopback, [&](std::string_view line) { warnings.emplace_back(line); }, why);
  ASSERT_TRUE(backend) << why;
  OpenAlAudio& mix = *backend;
  AudioSystem& audio = *AudioSystem::Of(h.w.engine());
  audio.SetBackend(std::move(backend));
  audio.SetMixVolume(AudioMix::kMusic, 0);
  h.enemy().Object().SetActive(false);  // nothing else to hear
  AudioSource& clicker = h.w.scene().CreateObject("Clicker").AddComponent<AudioSource>();
  clicker.clip = std::make_shared<AudioClip>(AudioClip{
      "Click", 0.15f, (std::filesystem::path(LOCKHOUSE_CONTENT_DIR) / "sounds" / "Click.wav"), ""});

  struct Case {
    const char* room;
    Vec3 at;  // where the player stands
    double late = 0;
  };
  // The bedroom first: the kitchen's tail would still be heard on the way up.
  std::vector<Case> cases = {{"Bedroom", {4, 7.8f, 18}}, {"Kitchen", {17, 1.8f, 16}}};
  for (Case& c : cases) {
    h.playerObject().SetPosition(c.at);
    h.w.Seconds(1);  // the room's sound faded in
    ASSERT_TRUE(audio.ListenerRoom()) << c.room;
    EXPECT_EQ(audio.ListenerRoom()->Object().Name(), std::string("Room") + c.room);
    clicker.Object().SetPosition(c.at + Vec3{1.5f, 0, 0});
    EXPECT_LT(Energy(mix.TakeMix(), 0), 1e-9) << c.room << ": something else is sounding";
    clicker.Play();
    h.w.Seconds(0.8);
    c.late = Energy(mix.TakeMix(), static_cast<std::size_t>(0.3 * OpenAlAudio::kRate));
  }
  const double bedroom = cases[0].late, kitchen = cases[1].late;
  EXPECT_GT(kitchen, 1e-7);
  EXPECT_GT(kitchen, 10 * bedroom)
      << kitchen << " in the kitchen, " << bedroom << " in the bedroom";
  EXPECT_TRUE(warnings.empty()) << warnings.front();
}

}  // namespace
}  // namespace lh::test

// Captions of sounds: where a sound is, told from the view in words, and the three lines shown
// while captions are on, each for about three seconds.

#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

TEST(Captions, WhereASoundIsToldFromTheView) {
  // The view stands at (10, 2, 10) and looks along +x, level: its right is -z.
  const Vec3 at{10, 2, 10}, forward{1, 0, 0}, up{0, 1, 0};
  struct Case {
    Vec3 from;
    const char* where;
    Vec2 pointer;
  };
  const Case cases[] = {
      {{14, 2, 10}, "ahead, near", {0, 1}},
      {{40, 2, 10}, "ahead, far", {0, 1}},
      {{5, 2, 10}, "behind, near", {0, -1}},
      {{10, 2, 4}, "right, near", {1, 0}},
      {{10, 2, 30}, "left, far", {-1, 0}},
      {{12, 8, 10}, "above, near", {0, 0}},
      {{11, 2 - 30, 10}, "below, far", {0, 0}},
      {{13, 2, 13}, "ahead, near", {-0.7071f, 0.7071f}},  // 45 degrees is still ahead
      {{10.5f, 2, 10}, "near", {0, 0}},                   // here: no side
  };
  for (const Case& c : cases) {
    const Caption got = PlaceCaption(at, forward, up, c.from, 10);
    EXPECT_EQ(got.where, c.where) << c.from.x << "," << c.from.y << "," << c.from.z;
    EXPECT_NEAR(got.pointer.x, c.pointer.x, 1e-3f) << c.where;
    EXPECT_NEAR(got.pointer.y, c.pointer.y, 1e-3f) << c.where;
  }
  // A view looking down at the floor still tells the sides by its heading, and what is at its
  // feet is below.
  const Vec3 down = Vec3{1, -0.8f, 0}.Normalized();
  EXPECT_EQ(PlaceCaption(at, down, up, {16, 2, 10}, 10).where, "ahead, near");
  EXPECT_EQ(PlaceCaption(at, down, up, {10, -2, 10}, 10).where, "below, near");
  EXPECT_EQ(PlaceCaption(at, down, up, {11.5f, 0, 10}, 10).where, "ahead, near") << "at the knees";
}

struct Room {
  Room() {
    w.Start("GamePlay", [&](Scene& s) {
      for (const char* name : {"Door", "Lock", "Trap", "Scream"}) {
        auto& o = s.CreateObject(name);
        o.SetPosition({0, 0, -5});  // behind a listener at the origin looking along +z
        AudioSource& a = o.AddComponent<AudioSource>();
        a.clip = std::make_shared<AudioClip>(AudioClip{name, 0.5f, "", std::string("The ") + name});
        sources.push_back(&a);
      }
      music = &s.CreateObject("Music").AddComponent<AudioSource>();
      music->spatial = false;
      music->clip = std::make_shared<AudioClip>(AudioClip{"Tune", 9, "", "Music plays"});
      silent = &s.CreateObject("Silent").AddComponent<AudioSource>();
      silent->clip = std::make_shared<AudioClip>(AudioClip{"Hum", 9, "", ""});
    });
    audio().SetListener({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
  }
  AudioSystem& audio() { return *AudioSystem::Of(w.engine()); }
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const Caption& c : audio().Captions()) out.push_back(c.Line());
    return out;
  }
  TestWorld w;
  std::vector<AudioSource*> sources;
  AudioSource* music = nullptr;
  AudioSource* silent = nullptr;
};

TEST(Captions, ThreeLinesAtMostWhileOnEachForAboutThreeSeconds) {
  Room r;
  r.sources[0]->Play();
  EXPECT_TRUE(r.Lines().empty()) << "captions are off";

  r.audio().SetCaptionsOn(true);
  r.music->Play();
  r.silent->Play();  // a clip without a caption shows none
  r.sources[0]->Play();
  r.sources[1]->Play();
  EXPECT_EQ(r.Lines(), (std::vector<std::string>{"Music plays", "The Door (behind, near)",
                                                 "The Lock (behind, near)"}));
  r.sources[2]->PlayOneShot(r.sources[2]->clip);  // the oldest line goes
  EXPECT_EQ(r.Lines(),
            (std::vector<std::string>{"The Door (behind, near)", "The Lock (behind, near)",
                                      "The Trap (behind, near)"}));
  r.w.Seconds(2);
  // The door again, now ahead and far: its line moves to the end and starts its time afresh.
  r.sources[0]->Object().SetPosition({0, 0, 30});
  r.sources[0]->Play();
  r.w.Frames(1);
  EXPECT_EQ(r.Lines(),
            (std::vector<std::string>{"The Lock (behind, near)", "The Trap (behind, near)",
                                      "The Door (ahead, far)"}));
  // Turning round turns the words with the view.
  r.audio().SetListener({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
  r.w.Seconds(0.8);
  EXPECT_EQ(r.Lines(), (std::vector<std::string>{"The Lock (ahead, near)", "The Trap (ahead, near)",
                                                 "The Door (behind, far)"}));
  EXPECT_LT(r.audio().Captions()[0].opacity, 1.0f) << "the old lines fade before they go";
  EXPECT_FLOAT_EQ(r.audio().Captions()[2].opacity, 1.0f);
  r.w.Seconds(0.5);
  EXPECT_EQ(r.Lines(), (std::vector<std::string>{"The Door (behind, far)"}));
  r.w.Seconds(2);
  EXPECT_TRUE(r.Lines().empty());

  r.sources[3]->Play();
  r.audio().SetCaptionsOn(false);
  EXPECT_TRUE(r.Lines().empty()) << "turned off, they go at once";
}

// One source, one line: steps that break into a run replace their walking line, from where the
// run is, instead of pushing the line before them off the three.
TEST(Captions, ASourceThatSoundsAnotherClipKeepsOneLine) {
  Room r;
  r.audio().SetCaptionsOn(true);
  AudioSource& steps = *r.sources[2];
  const auto walk = steps.clip;
  const auto run = std::make_shared<AudioClip>(AudioClip{"Run", 0.5f, "", "The run"});
  steps.Play();
  r.sources[0]->Play();  // the cry as it spots the player
  r.sources[1]->Play();  // the chase's music
  steps.Play();          // a stride more of the walk
  steps.Object().SetPosition({0, 0, 4});
  steps.clip = run;
  steps.Play();
  EXPECT_EQ(r.Lines(),
            (std::vector<std::string>{"The Door (behind, near)", "The Lock (behind, near)",
                                      "The run (ahead, near)"}));
  steps.clip = walk;
  steps.Play();  // and back to the walk: still one line
  EXPECT_EQ(r.Lines(),
            (std::vector<std::string>{"The Door (behind, near)", "The Lock (behind, near)",
                                      "The Trap (ahead, near)"}));
}

}  // namespace
}  // namespace lh::test

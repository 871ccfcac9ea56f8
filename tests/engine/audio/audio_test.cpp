// Audio sources: Play restarts the source's clip, one-shots layer over it, Stop silences both,
// pitch changes how long a clip lasts, a disabled or inactive source is silent, and the global
// pause holds every source where it was. Durations are real seconds.

#include <gtest/gtest.h>

#include <set>

#include "engine/audio/audio_system.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

AudioClipRef Clip(std::string name, float length) {
  return std::make_shared<AudioClip>(AudioClip{std::move(name), length, "", ""});
}

// A world with one source on "House/Hall/Speaker" playing a 1 s clip "music".
struct SpeakerWorld {
  SpeakerWorld() {
    w.Start("GamePlay", [&](Scene& s) {
      auto& house = s.CreateObject("House");
      hall = &house.CreateChild("Hall");
      auto& speaker = hall->CreateChild("Speaker");
      speaker.SetLocalPosition({1, 2, 3});
      source = &speaker.AddComponent<AudioSource>();
      source->clip = Clip("music", 1);
    });
  }
  AudioSystem& audio() { return *AudioSystem::Of(w.engine()); }
  const std::vector<SoundEvent>& events() { return audio().Events(); }

  TestWorld w;
  SceneObject* hall = nullptr;
  AudioSource* source = nullptr;
};

// Keeps the voices the engine has started and not yet stopped.
class FakeBackend final : public AudioBackend {
 public:
  explicit FakeBackend(std::set<std::uint64_t>& live, bool& paused)
      : live_(live), paused_(paused) {}
  void Start(std::uint64_t voice, const AudioClip&, const VoiceParams&) override {
    live_.insert(voice);
  }
  void Update(std::uint64_t voice, const VoiceParams&) override { EXPECT_TRUE(live_.count(voice)); }
  void Stop(std::uint64_t voice) override { EXPECT_EQ(live_.erase(voice), 1u); }
  void SetPaused(bool paused) override { paused_ = paused; }

 private:
  std::set<std::uint64_t>& live_;
  bool& paused_;
};

TEST(Audio, PlayRestartsTheClipAndOneShotsLayerOverIt) {
  SpeakerWorld sw;
  sw.w.Frames(1);
  sw.source->Play();
  sw.w.Seconds(0.5);
  sw.source->PlayOneShot(Clip("scream", 2));
  sw.source->Play();  // the music starts over, twice; the scream goes on
  sw.source->Play();
  sw.w.Seconds(0.8);
  EXPECT_TRUE(sw.source->IsPlaying());  // music restarted at 0.5 s, ends at 1.5 s
  sw.w.Seconds(1.0);
  EXPECT_TRUE(sw.source->IsPlaying());  // the scream, until 2.5 s
  sw.w.Seconds(0.3);
  EXPECT_FALSE(sw.source->IsPlaying());

  ASSERT_EQ(sw.events().size(), 4u);
  const SoundEvent& first = sw.events()[0];
  EXPECT_EQ(first.source, "House/Hall/Speaker");
  EXPECT_EQ(first.clip, "music");
  EXPECT_FALSE(first.oneShot);
  EXPECT_NEAR(first.realTime, 1.0 / 60.0, 1e-9);
  EXPECT_TRUE(ApproxEqual(first.position, {1, 2, 3}));
  EXPECT_EQ(sw.events()[1].clip, "scream");
  EXPECT_TRUE(sw.events()[1].oneShot);
  EXPECT_NEAR(sw.events()[1].realTime, first.realTime + 0.5, 1e-6);
  EXPECT_EQ(sw.events()[3].clip, "music");
}

TEST(Audio, StopSilencesTheClipAndEveryOneShot) {
  SpeakerWorld sw;
  std::set<std::uint64_t> live;
  bool backendPaused = false;
  sw.audio().SetBackend(std::make_unique<FakeBackend>(live, backendPaused));
  sw.source->loop = true;
  sw.source->Play();
  sw.source->PlayOneShot(Clip("scream", 5));
  sw.source->PlayOneShot(Clip("scream", 5));
  sw.w.Seconds(2);
  EXPECT_TRUE(sw.source->IsPlaying());
  EXPECT_EQ(live.size(), 3u);

  sw.source->Stop();
  EXPECT_FALSE(sw.source->IsPlaying());
  EXPECT_TRUE(live.empty());
  sw.w.Seconds(1);
  EXPECT_FALSE(sw.source->IsPlaying());

  sw.source->PlayOneShot(Clip("knock", 0.5f));  // a voice that ends by itself leaves the backend
  sw.w.Seconds(0.6);
  EXPECT_TRUE(live.empty());
  sw.audio().SetPaused(true);
  EXPECT_TRUE(backendPaused);
}

TEST(Audio, PitchChangesHowLongAClipLasts) {
  struct Case {
    float pitch;
    double stillPlayingAt;
    double overAt;
  };
  const Case cases[] = {{1, 0.9, 1.1}, {2, 0.45, 0.55}, {0.5f, 1.9, 2.1}, {3, 0.3, 0.4}};
  for (const Case& c : cases) {
    SpeakerWorld sw;
    sw.source->pitch = c.pitch;
    sw.source->Play();
    sw.w.Seconds(c.stillPlayingAt);
    EXPECT_TRUE(sw.source->IsPlaying()) << "pitch " << c.pitch;
    sw.w.Seconds(c.overAt - c.stillPlayingAt);
    EXPECT_FALSE(sw.source->IsPlaying()) << "pitch " << c.pitch;
    ASSERT_EQ(sw.events().size(), 1u);
    EXPECT_EQ(sw.events()[0].pitch, c.pitch);
  }
}

TEST(Audio, DisabledOrInactiveSourcesAreSilent) {
  struct Case {
    const char* what;
    void (*silence)(SpeakerWorld&);
    void (*restore)(SpeakerWorld&);
  };
  const Case cases[] = {
      {"disabled source", [](SpeakerWorld& sw) { sw.source->SetEnabled(false); },
       [](SpeakerWorld& sw) { sw.source->SetEnabled(true); }},
      {"inactive object", [](SpeakerWorld& sw) { sw.source->Object().SetActive(false); },
       [](SpeakerWorld& sw) { sw.source->Object().SetActive(true); }},
      {"inactive parent", [](SpeakerWorld& sw) { sw.hall->SetActive(false); },
       [](SpeakerWorld& sw) { sw.hall->SetActive(true); }},
  };
  for (const Case& c : cases) {
    SpeakerWorld sw;
    sw.source->loop = true;
    sw.source->Play();
    sw.source->PlayOneShot(Clip("scream", 3));
    sw.w.Frames(5);
    c.silence(sw);
    EXPECT_FALSE(sw.source->IsPlaying()) << c.what << ": switching off silences it";
    sw.source->Play();
    sw.source->PlayOneShot(Clip("scream", 3));
    sw.w.Frames(5);
    EXPECT_FALSE(sw.source->IsPlaying()) << c.what;
    EXPECT_EQ(sw.events().size(), 2u) << c.what << ": nothing more was started";
    c.restore(sw);
    sw.w.Frames(5);
    EXPECT_FALSE(sw.source->IsPlaying()) << c.what << ": coming back does not resume";
    sw.source->Play();
    EXPECT_TRUE(sw.source->IsPlaying()) << c.what;
  }
}

TEST(Audio, GlobalPauseHoldsEverySourceWhereItWas) {
  SpeakerWorld sw;
  sw.source->Play();
  sw.w.Seconds(0.5);
  sw.audio().SetPaused(true);
  EXPECT_TRUE(sw.w.engine().audio->Paused());
  sw.source->PlayOneShot(Clip("scream", 0.2f));  // started under the pause: held from its start
  sw.w.Seconds(3);
  EXPECT_TRUE(sw.source->IsPlaying());
  sw.audio().SetPaused(false);
  sw.w.Seconds(0.4);
  EXPECT_TRUE(sw.source->IsPlaying());  // the music had half a second left
  sw.w.Seconds(0.2);
  EXPECT_FALSE(sw.source->IsPlaying());
}

TEST(Audio, PlayOnAwakeAndMissingClips) {
  TestWorld w;
  AudioSource* music = nullptr;
  AudioSource* empty = nullptr;
  w.Start("Menu", [&](Scene& s) {
    auto& o = s.CreateObject("Music");
    music = &o.AddComponent<AudioSource>();
    music->clip = Clip("theme", 10);
    music->playOnAwake = true;
    empty = &s.CreateObject("Empty").AddComponent<AudioSource>();
  });
  EXPECT_FALSE(music->IsPlaying());  // it starts with its first frame
  w.Frames(1);
  EXPECT_TRUE(music->IsPlaying());

  empty->Play();
  empty->PlayOneShot(nullptr);
  EXPECT_FALSE(empty->IsPlaying());
  EXPECT_EQ(w.log().Lines(), std::vector<std::string>{"AudioSource on \"Empty\": no clip to play"});
  ASSERT_EQ(AudioSystem::Of(w.engine())->Events().size(), 1u);
  EXPECT_EQ(AudioSystem::Of(w.engine())->Events()[0].clip, "theme");
}

}  // namespace
}  // namespace lh::test

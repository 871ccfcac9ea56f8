// Audio sources: Play restarts the source's clip, one-shots layer over it, Stop silences both,
// pitch changes how long a clip lasts, a disabled or inactive source is silent, and the global
// pause holds every source where it was; the reverb heard follows the listener's room. Durations
// are real seconds.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

#include "engine/audio/audio_system.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

// Makes a shared clip from a name, which the tests look for in the sound events, and a length in
// seconds as it lasts at pitch 1.
AudioClipRef Clip(std::string name, float length) {
  return std::make_shared<AudioClip>(AudioClip{std::move(name), length, "", ""});
}

// A world with one source on "House/Hall/Speaker" playing a 1 s clip "music".
struct SpeakerWorld {
  // The pointers below are set to null before this body runs, so what the scene callback stores in
  // them stays and is ready for the test once Start returns.
  SpeakerWorld() {
    w.Start("GamePlay", [&](Scene& s) {
      auto& house = s.CreateObject("House");
      hall = &house.CreateChild("Hall");
      auto& speaker = hall->CreateChild("Speaker");
      // Neither parent is moved, so this local position is also the place the sound event is
      // expected to report.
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
  // The set and the flag belong to the test, which can still read them after ownership of the
  // backend has passed to the audio system.
  explicit FakeBackend(std::set<std::uint64_t>& live, bool& paused)
      : live_(live), paused_(paused) {}
  void Start(std::uint64_t voice, const AudioClip&, const VoiceParams&) override {
    live_.insert(voice);
  }
  // An update for a voice that was not started, or was already stopped, fails the test.
  void Update(std::uint64_t voice, const VoiceParams&) override { EXPECT_TRUE(live_.count(voice)); }
  // Erasing gives the number of entries removed, so a second Stop for the same voice, or one for
  // an unknown voice, fails here.
  void Stop(std::uint64_t voice) override { EXPECT_EQ(live_.erase(voice), 1u); }
  void SetPaused(bool paused) override { paused_ = paused; }

 private:
  std::set<std::uint64_t>& live_;
  bool& paused_;
};

TEST(Audio, PlayRestartsTheClipAndOneShotsLayerOverIt) {
  SpeakerWorld sw;
  // One frame first, so the first event carries a time of one frame, 1/60 s, and not zero.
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
  // Now 2.6 s after the first Play: the scream, started at 0.5 s and 2 s long, ended at 2.5 s.
  sw.w.Seconds(0.3);
  EXPECT_FALSE(sw.source->IsPlaying());

  // Play, one-shot, Play, Play: each start is an event of its own, even the restart that is cut
  // off within the same frame.
  ASSERT_EQ(sw.events().size(), 4u);
  // Taken after the last sound has started, since a growing vector may move its elements and leave
  // a reference dangling.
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
  // The clip lasts 1 s, so without looping it would be over before the check at 2 s.
  sw.source->loop = true;
  sw.source->Play();
  sw.source->PlayOneShot(Clip("scream", 5));
  sw.source->PlayOneShot(Clip("scream", 5));
  sw.w.Seconds(2);
  EXPECT_TRUE(sw.source->IsPlaying());
  // The looping clip and the two screams: one-shots of the same name get separate voices and don't
  // replace each other.
  EXPECT_EQ(live.size(), 3u);

  sw.source->Stop();
  EXPECT_FALSE(sw.source->IsPlaying());
  // No frame runs between Stop and this check, so the backend must be told during the call itself.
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
  // A 1 s clip lasts 1 / pitch seconds, and each pair of times brackets that: pitch 2 ends at 0.5
  // s, between 0.45 and 0.55, and pitch 3 at about 0.33 s, between 0.3 and 0.4.
  const Case cases[] = {{1, 0.9, 1.1}, {2, 0.45, 0.55}, {0.5f, 1.9, 2.1}, {3, 0.3, 0.4}};
  for (const Case& c : cases) {
    SpeakerWorld sw;
    sw.source->pitch = c.pitch;
    sw.source->Play();
    sw.w.Seconds(c.stillPlayingAt);
    EXPECT_TRUE(sw.source->IsPlaying()) << "pitch " << c.pitch;
    // Seconds advances from the present moment, so only the difference is left to run.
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
    // The loop and the 3 s scream both outlast the five frames, so silence can only come from the
    // switching off.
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
    // The two events are from before the switching off; a play that is refused leaves no event.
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
  // Far longer than either sound has left, so anything still counting down under the pause would
  // be over.
  sw.w.Seconds(3);
  EXPECT_TRUE(sw.source->IsPlaying());
  sw.audio().SetPaused(false);
  // 0.9 s of the music's 1 s has now been played, and the 0.2 s scream is over, so the music alone
  // keeps the source playing.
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
  // Two failed plays, one without a clip set and one given null, yield a single log line.
  EXPECT_EQ(w.log().Lines(), std::vector<std::string>{"AudioSource on \"Empty\": no clip to play"});
  ASSERT_EQ(AudioSystem::Of(w.engine())->Events().size(), 1u);
  EXPECT_EQ(AudioSystem::Of(w.engine())->Events()[0].clip, "theme");
}

// Keeps the reverb last told.
class ReverbEar final : public AudioBackend {
 public:
  explicit ReverbEar(std::pair<float, float>& heard) : heard_(heard) {}
  void Start(std::uint64_t, const AudioClip&, const VoiceParams&) override {}
  void Update(std::uint64_t, const VoiceParams&) override {}
  void Stop(std::uint64_t) override {}
  void SetPaused(bool) override {}
  // FakeBackend leaves this one out and can still be created, so the base class supplies a default
  // body.
  void SetReverb(const RoomReverb& reverb, float mix) override { heard_ = {reverb.decayTime, mix}; }

 private:
  std::pair<float, float>& heard_;
};

TEST(Audio, TheReverbFollowsTheListenersRoomAndFadesAcrossTheDoor) {
  TestWorld w;
  AudioRoom* closet = nullptr;
  w.Start("House", [&](Scene& s) {
    // The box is centred on the object and size is its full extent: the kitchen covers x from -5
    // to 5 and the bedroom 5 to 15, so they meet at x = 5.
    const auto room = [&](const char* name, const Vec3& at, const Vec3& size, float decay) {
      SceneObject& o = s.CreateObject(name);
      o.SetLocalPosition(at);
      AudioRoom& r = o.AddComponent<AudioRoom>();
      r.size = size;
      r.decayTime = decay;
      return &r;
    };
    room("Kitchen", {0, 0, 0}, {10, 6, 10}, 2);
    room("Bedroom", {10, 0, 0}, {10, 6, 10}, 0.4f);
    closet = room("Closet", {3, 0, 3}, {2, 6, 2}, 1);  // inside the kitchen's box
  });
  AudioSystem& audio = *AudioSystem::Of(w.engine());
  // No step expects -1, so a match later proves the backend was told.
  std::pair<float, float> heard{-1, -1};  // decay time, mix
  audio.SetBackend(std::make_unique<ReverbEar>(heard));
  const auto at = [&](const Vec3& p) { audio.SetListener(p, {0, 0, 1}, Vec3::Up()); };
  const auto room = [&] {
    return audio.ListenerRoom() ? audio.ListenerRoom()->Object().Name() : std::string("none");
  };
  struct Step {
    const char* what;
    // These actions capture the test's locals, which a plain function pointer could not hold.
    std::function<void()> act;
    double seconds;
    std::string room;
    float decay, mix;  // heard then
  };
  // The steps build on each other, each fading from where the last one ended. A fade takes about
  // half a second: 0.25 s gives the halfway values, and 0.3 s more completes it.
  const std::vector<Step> steps = {
      {"in the kitchen, half faded in from dry",
       [&] {
         at({-3, 0, 0});
       },
       0.25, "Kitchen", 2, 0.5f},
      {"faded in", [] {}, 0.3, "Kitchen", 2, 1},
      {"through the door, halfway",
       [&] {
         // Between two rooms the mix stays full and the decay time slides: halfway from 2 to 0.4
         // is 1.2.
         at({6, 0, 0});
       },
       0.25, "Bedroom", 1.2f, 1},
      {"in the bedroom", [] {}, 0.3, "Bedroom", 0.4f, 1},
      {"the closet in the kitchen",
       [&] {
         // This point lies in both the kitchen's box and the closet's, and the closet is the one
         // expected to be heard.
         at({3, 0, 3});
       },
       0.6, "Closet", 1, 1},
      {"the closet's sound off", [&] { closet->SetEnabled(false); }, 0.6, "Kitchen", 2, 1},
      {"out of the house, halfway",
       [&] {
         // With no room to go to, the decay time stays at the kitchen's 2 and only the mix falls.
         at({40, 0, 0});
       },
       0.25, "none", 2, 0.5f},
      {"outside", [] {}, 0.3, "none", 2, 0},
  };
  for (const Step& s : steps) {
    s.act();
    w.Seconds(s.seconds);
    EXPECT_EQ(room(), s.room) << s.what;
    EXPECT_NEAR(audio.HeardReverb().decayTime, s.decay, 0.05f) << s.what;
    EXPECT_NEAR(audio.ReverbMix(), s.mix, 0.05f) << s.what;
    // Exact, unlike the checks above: the backend must have been given the very values the audio
    // system reports.
    EXPECT_EQ(heard, std::make_pair(audio.HeardReverb().decayTime, audio.ReverbMix())) << s.what;
  }
}

}  // namespace
}  // namespace lh::test

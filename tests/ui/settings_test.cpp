// The player's settings: read from the store with defaults and clamping, changed by the settings
// panel's sliders and switches, kept in the store, and applied at once to the look and the mixes.

#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "tests/support/test_world.h"
#include "ui/game_settings.h"
#include "ui/preference_keys.h"

namespace lh::test {
namespace {

// Follows the settings both ways. At scene start the stored whole numbers go through
// PlayerSettings::Read, which fills in defaults and clamps, and GameSettings applies them to the
// player, the mixes and the widgets. Later a moved widget calls its handler on GameSettings, which
// writes the store and applies the change at once. SettingsScene wires this up by hand and needs
// its stored values before the scene starts. The store holds percentages, switches and stop
// numbers while a slider holds 0 to 1, so many checks convert between the two.
TEST(PlayerSettings, AbsentKeysReadAsDefaultsAndBadValuesAreClamped) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string_view, int>> stored;
    // The values stand in the order look, invert, music, effects, captions, spatial sound,
    // quality. The fresh row gives only the first five, so the last two are compared with the
    // defaults of PlayerSettings itself.
    PlayerSettings expected;
  };
  // Look sensitivity is held to 25..400, volumes to 0..100, and spatial sound and quality to 0..2.
  // A switch is on only above zero: 2 reads as on, but -3 as off, which a plain conversion to bool
  // would turn on.
  const Case cases[] = {
      {"fresh store", {}, {100, false, 80, 80, false}},
      {"in range",
       {{prefs::kLookSensitivity, 250},
        {prefs::kInvertLook, 1},
        {prefs::kMusicVolume, 0},
        {prefs::kEffectsVolume, 100},
        {prefs::kCaptions, 1},
        {prefs::kSpatialSound, 2},
        {prefs::kDrawQuality, 0}},
       {250, true, 0, 100, true, SpatialSound::kHeadphones, 0}},
      {"below range",
       {{prefs::kLookSensitivity, 0},
        {prefs::kInvertLook, -3},
        {prefs::kMusicVolume, -40},
        {prefs::kEffectsVolume, -1},
        {prefs::kCaptions, -9},
        {prefs::kSpatialSound, -1},
        {prefs::kDrawQuality, -2}},
       {25, false, 0, 0, false, SpatialSound::kOff, 0}},
      {"above range",
       {{prefs::kLookSensitivity, 9000},
        {prefs::kInvertLook, 2},
        {prefs::kMusicVolume, 101},
        {prefs::kEffectsVolume, 1 << 30},
        {prefs::kCaptions, 5},
        {prefs::kSpatialSound, 7},
        {prefs::kDrawQuality, 9}},
       {400, true, 100, 100, true, SpatialSound::kHeadphones, 2}},
  };
  for (const Case& c : cases) {
    // A new world for each row, so that no key stored for one row is read by the next.
    TestWorld w;
    for (const auto& [key, value] : c.stored) w.engine().preferences->SetInt(key, value);
    const PlayerSettings s = PlayerSettings::Read(*w.engine().preferences);
    EXPECT_EQ(s.lookSensitivity, c.expected.lookSensitivity) << c.what;
    EXPECT_EQ(s.invertLook, c.expected.invertLook) << c.what;
    EXPECT_EQ(s.musicVolume, c.expected.musicVolume) << c.what;
    EXPECT_EQ(s.effectsVolume, c.expected.effectsVolume) << c.what;
    EXPECT_EQ(s.captions, c.expected.captions) << c.what;
    EXPECT_EQ(s.spatialSound, c.expected.spatialSound) << c.what;
    EXPECT_EQ(s.quality, c.expected.quality) << c.what;
  }
}

// A player with a camera, a music and an effects source, and the settings panel's widgets.
struct SettingsScene {
  explicit SettingsScene(const std::vector<std::pair<std::string_view, int>>& stored = {}) {
    for (const auto& [key, value] : stored) w.engine().preferences->SetInt(key, value);
    w.Start("GamePlay", [this](Scene& s) {
      SceneObject& body = s.CreateObject("Player");
      player = &body.AddComponent<RigidbodyFirstPersonController>();
      // The scene's own sensitivity, which the stored percentage scales: 25 % gives 0.5, 100 %
      // gives 2 and 400 % gives 8.
      player->lookSensitivity = 2;
      camera = &body.CreateChild("Camera");
      player->camera = camera;
      const auto clip = std::make_shared<AudioClip>(AudioClip{"Tune", 5, "", ""});
      music = &s.CreateObject("Music").AddComponent<AudioSource>();
      // This flag puts the source under the music volume; the other source, without it, follows
      // the effects volume.
      music->music = true;
      music->clip = clip;
      effect = &s.CreateObject("Creak").AddComponent<AudioSource>();
      // Not full volume, so the checks can tell that the mix multiplies the source's own volume
      // and does not replace it.
      effect->volume = 0.5f;
      effect->clip = clip;
      SceneObject& panel = s.CreateObject("SettingsPanel");
      // On an object of its own, so hiding the panel or a widget does not switch off the settings
      // themselves.
      settings = &s.CreateObject("Settings").AddComponent<GameSettings>();
      settings->player = player;
      look = &panel.CreateChild("LookSensitivitySlider").AddComponent<Slider>();
      invert = &panel.CreateChild("InvertLookToggle").AddComponent<Toggle>();
      musicSlider = &panel.CreateChild("MusicVolumeSlider").AddComponent<Slider>();
      effectsSlider = &panel.CreateChild("EffectsVolumeSlider").AddComponent<Slider>();
      lookText = &panel.CreateChild("LookSensitivityText").AddComponent<TextLabel>();
      spatial = &panel.CreateChild("SpatialSoundSlider").AddComponent<Slider>();
      spatialText = &panel.CreateChild("SpatialSoundText").AddComponent<TextLabel>();
      quality = &panel.CreateChild("QualitySlider").AddComponent<Slider>();
      qualityText = &panel.CreateChild("QualityText").AddComponent<TextLabel>();
      settings->qualitySlider = quality;
      settings->qualityText = qualityText;
      // Each handler captures this, so a SettingsScene must stay where it was built.
      quality->onValueChanged = {[this] { settings->QualityChanged(); }};
      settings->spatialSoundSlider = spatial;
      settings->spatialSoundText = spatialText;
      spatial->onValueChanged = {[this] { settings->SpatialSoundChanged(); }};
      settings->lookSensitivitySlider = look;
      settings->invertLookToggle = invert;
      settings->musicVolumeSlider = musicSlider;
      settings->effectsVolumeSlider = effectsSlider;
      settings->lookSensitivityText = lookText;
      look->onValueChanged = {[this] { settings->LookSensitivityChanged(); }};
      invert->onValueChanged = {[this] { settings->InvertLookChanged(); }};
      musicSlider->onValueChanged = {[this] { settings->MusicVolumeChanged(); }};
      effectsSlider->onValueChanged = {[this] { settings->EffectsVolumeChanged(); }};
    });
    w.Frames(1);
  }
  // No setting is ever kept as -1, so that answer means the key is absent.
  int Pref(std::string_view key) { return w.engine().preferences->GetInt(key, -1); }
  // The volume each source is heard at when it starts now.
  std::pair<float, float> Heard() {
    AudioSystem& audio = *AudioSystem::Of(w.engine());
    // Drops the sounds started earlier, so event 0 is the music and event 1 the effect, in the
    // order played below.
    audio.ClearEvents();
    music->Play();
    effect->Play();
    const auto& events = audio.Events();
    return {events.at(0).volume, events.at(1).volume};
  }
  // The camera's pitch after one frame of looking up by one unit.
  float PitchAfterLookingUp() {
    player->AddLookInput({0, 1});
    w.Frames(1);
    // The height of the forward direction stands for the pitch: above zero looks up, below zero
    // looks down. Nothing turns the camera back, so a second call starts from where the first left
    // it.
    return camera->Forward().y;
  }

  TestWorld w;
  // Pointers into the scene that the world owns. The null defaults are set before the
  // constructor's body runs, so what the scene builder assigns is kept.
  RigidbodyFirstPersonController* player = nullptr;
  SceneObject* camera = nullptr;
  AudioSource *music = nullptr, *effect = nullptr;
  GameSettings* settings = nullptr;
  Slider *look = nullptr, *musicSlider = nullptr, *effectsSlider = nullptr, *spatial = nullptr,
         *quality = nullptr;
  Toggle* invert = nullptr;
  TextLabel *lookText = nullptr, *spatialText = nullptr, *qualityText = nullptr;
};

TEST(GameSettings, StoredSettingsAreShownAndAppliedWhenTheSceneStarts) {
  SettingsScene fresh;
  EXPECT_FLOAT_EQ(fresh.player->lookSensitivity, 2);
  // The knob's place is (100 - 25) / (400 - 25) = 75 / 375.
  EXPECT_FLOAT_EQ(fresh.look->value, 0.2f);  // 100 % of 25..400
  EXPECT_EQ(fresh.lookText->text, "Look sensitivity: 100 %");
  // Both mixes default to 80 %: 1 x 0.8 for the music and 0.5 x 0.8 for the effect.
  EXPECT_EQ(fresh.Heard(), std::make_pair(0.8f, 0.4f));
  EXPECT_EQ(fresh.Pref(prefs::kLookSensitivity), -1);  // reading writes nothing

  SettingsScene stored({{prefs::kLookSensitivity, 400},
                        {prefs::kInvertLook, 1},
                        {prefs::kMusicVolume, 50},
                        {prefs::kEffectsVolume, 250}});
  EXPECT_FLOAT_EQ(stored.player->lookSensitivity, 8);
  EXPECT_TRUE(stored.player->invertLook);
  EXPECT_TRUE(stored.invert->isOn);
  EXPECT_FLOAT_EQ(stored.look->value, 1);
  EXPECT_FLOAT_EQ(stored.effectsSlider->value, 1);  // 250 read as 100
  // Equal by different ways: the music is 1 x 50 %, the effect 0.5 x 100 %.
  EXPECT_EQ(stored.Heard(), std::make_pair(0.5f, 0.5f));
  EXPECT_LT(stored.PitchAfterLookingUp(), 0);  // inverted: up looks down
}

TEST(GameSettings, TheWidgetsChangeTheSettingsAtOnceAndKeepThem) {
  SettingsScene s;
  const float upright = s.PitchAfterLookingUp();
  EXPECT_GT(upright, 0);

  ASSERT_TRUE(s.look->SetValue(1));
  EXPECT_EQ(s.Pref(prefs::kLookSensitivity), 400);
  EXPECT_FLOAT_EQ(s.player->lookSensitivity, 8);
  EXPECT_EQ(s.lookText->text, "Look sensitivity: 400 %");
  // The slider stops at 0, which is the low end of the range, so 25 is stored and the player gets
  // 2 x 0.25.
  ASSERT_TRUE(s.look->SetValue(-2));  // a drag past the left end
  EXPECT_EQ(s.Pref(prefs::kLookSensitivity), 25);
  EXPECT_FLOAT_EQ(s.player->lookSensitivity, 0.5f);

  ASSERT_TRUE(s.invert->Flip());
  EXPECT_EQ(s.Pref(prefs::kInvertLook), 1);
  // Compared with the first pitch and not with zero: the camera still looks up from that call, and
  // at a sensitivity of 0.5 instead of 2 the inverted step is smaller than the first one.
  EXPECT_LT(s.PitchAfterLookingUp(), upright);

  ASSERT_TRUE(s.musicSlider->SetValue(0));
  ASSERT_TRUE(s.effectsSlider->SetValue(0.5f));
  EXPECT_EQ(s.Pref(prefs::kMusicVolume), 0);
  EXPECT_EQ(s.Pref(prefs::kEffectsVolume), 50);
  // The music at volume 0 still counts as a started sound, so the effect stays the second event:
  // 0.5 x 50 % = 0.25.
  EXPECT_EQ(s.Heard(), std::make_pair(0.0f, 0.25f));

  // 3D sound: three stops; any move is a step that way, and the knob sits on the stop.
  EXPECT_FLOAT_EQ(s.spatial->value, 0.5f);  // on, by default
  struct Step {
    float to;
    SpatialSound mode;
    float knob;
    const char* line;
  };
  // Each step starts from the knob the last one left. 0.55 lies nearest to 0.5, yet as a move up
  // from there it goes on to 1; 0.95 is a move down from 1 and lands on 0.5. At -1 the knob is
  // already at the left end and nothing changes, and a full drag from 0 to 1 reaches the last
  // stop, not just the next one.
  for (const Step& step : {Step{0.55f, SpatialSound::kHeadphones, 1, "3D sound: Headphones"},
                           {0.95f, SpatialSound::kOn, 0.5f, "3D sound: On"},
                           {0.0f, SpatialSound::kOff, 0, "3D sound: Off"},
                           {-1.0f, SpatialSound::kOff, 0, "3D sound: Off"},
                           {1.0f, SpatialSound::kHeadphones, 1, "3D sound: Headphones"}}) {
    s.spatial->SetValue(step.to);
    EXPECT_EQ(AudioSystem::Of(s.w.engine())->GetSpatialSound(), step.mode) << step.to;
    EXPECT_EQ(s.Pref(prefs::kSpatialSound), static_cast<int>(step.mode)) << step.to;
    EXPECT_FLOAT_EQ(s.spatial->value, step.knob) << step.to;
    EXPECT_EQ(s.spatialText->text, step.line) << step.to;
  }

  // The drawing's quality: the same three stops, and the window's drawing follows at once.
  EXPECT_FLOAT_EQ(s.quality->value, 0.5f);  // balanced, by default
  // A copy, because the loop below changes the engine's own value and the comparisons after it
  // need the default.
  const DrawQuality balanced = *s.w.engine().drawQuality;
  struct Quality {
    float to;
    int stop;
    const char* line;
  };
  // From 0.5, a move to 0.4 drops to stop 0; from there 0.1 is a move up and gives stop 1, though
  // 0 is nearer. Going to 2 is held at the right end and stays on stop 2.
  for (const Quality& q : {Quality{0.4f, 0, "Quality: Fast"},
                           {0.1f, 1, "Quality: Balanced"},
                           {1.0f, 2, "Quality: Fine"},
                           {2.0f, 2, "Quality: Fine"}}) {
    s.quality->SetValue(q.to);
    EXPECT_EQ(s.Pref(prefs::kDrawQuality), q.stop) << q.to;
    // Stops 0, 1 and 2 sit at 0, 0.5 and 1 on the slider.
    EXPECT_FLOAT_EQ(s.quality->value, q.stop * 0.5f) << q.to;
    EXPECT_EQ(s.qualityText->text, q.line) << q.to;
    const DrawQuality& drawn = *s.w.engine().drawQuality;
    EXPECT_EQ(drawn.renderScale, PlayerSettings::Drawing(q.stop).renderScale) << q.to;
    EXPECT_EQ(drawn.shadows, PlayerSettings::Drawing(q.stop).shadows) << q.to;
    EXPECT_EQ(drawn.smooth, PlayerSettings::Drawing(q.stop).smooth) << q.to;
  }
  // Each step up draws finer: more of the screen's pixels, the fast one in blocks, only the fine
  // one with the flashlight's shadows.
  EXPECT_LT(PlayerSettings::Drawing(0).renderScale, balanced.renderScale);
  EXPECT_LT(balanced.renderScale, PlayerSettings::Drawing(2).renderScale);
  EXPECT_FALSE(PlayerSettings::Drawing(0).shadows || PlayerSettings::Drawing(0).smooth);
  EXPECT_TRUE(balanced.smooth && PlayerSettings::Drawing(2).smooth);
  EXPECT_FALSE(balanced.shadows);
  EXPECT_TRUE(PlayerSettings::Drawing(2).shadows);

  // A hidden panel's widgets change nothing.
  s.look->Object().SetActive(false);
  EXPECT_FALSE(s.look->SetValue(1));
  // Still the 25 from the drag past the left end; had the hidden slider answered, 400 would be
  // stored.
  EXPECT_EQ(s.Pref(prefs::kLookSensitivity), 25);
}

}  // namespace
}  // namespace lh::test

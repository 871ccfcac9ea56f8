// Traps, jump scares and the opening cut scene.

#include <gtest/gtest.h>

#include "characters/scare_player_trigger.h"
#include "characters/starting_cut_scene.h"
#include "characters/trap.h"
#include "tests/game_support/enemy_fixture.h"
#include "ui/preference_keys.h"

namespace lh::test {
namespace {

TEST(Traps, SilentAlertToTheTrapAndAStrikeThere) {
  Hunt h;
  SceneObject& move = h.g.ui->playerControls->CreateChild("MoveControl");
  SceneObject& trapObject = h.g.w.scene().CreateObject("Trap");
  trapObject.SetPosition(h.g.enemy->Position() + Vec3{0, 0, 6});
  Trap& trap = trapObject.AddComponent<Trap>();
  h.g.w.Frames(1);

  SceneObject& someone = h.g.w.scene().CreateObject("Someone");
  trap.OnTriggerEnter(someone);  // not the player
  EXPECT_TRUE(trapObject.ActiveSelf());
  h.player->SetTag("Untagged");
  trap.OnTriggerEnter(*h.player);  // hidden
  EXPECT_TRUE(trapObject.ActiveSelf());
  h.player->SetTag("Player");
  trap.OnTriggerEnter(*h.player);
  EXPECT_TRUE(h.g.w.log().Contains("Player"));
  EXPECT_EQ(h.g.Played("trap_AudioSource"), 1);
  EXPECT_FALSE(move.ActiveSelf());
  EXPECT_FALSE(trapObject.ActiveSelf());
  EXPECT_TRUE(h.enemy->isPlayerDetected);
  EXPECT_EQ(h.enemy->target.get(), &trapObject);
  EXPECT_EQ(h.g.Played("player_Detected_AudioSource"), 0);
  // The enemy walks to the trap and strikes there, far from the player.
  h.g.w.Seconds(5);
  EXPECT_TRUE(h.g.w.log().Contains("Attacking Player"));
  EXPECT_TRUE(h.g.game->isGameOver);
}

TEST(Scares, PitchRuleAndTiming) {
  const std::vector<std::pair<std::string, float>> names = {
      {"zombie2", 3}, {"Zombie2", 0.8f}, {"zombie2 ", 0.8f}, {"zombie", 0.8f}};
  for (const auto& [name, firstPitch] : names) {
    Gameplay g;
    SceneObject& figure = g.w.scene().CreateObject(name);
    figure.SetActive(false);
    SceneObject& volume = g.w.scene().CreateObject("Scare");
    auto& source = volume.AddComponent<AudioSource>();
    source.pitch = 0.8f;
    auto& scare = volume.AddComponent<ScarePlayerTrigger>();
    scare.enemyScary = &figure;
    for (int i = 0; i < 3; ++i)
      scare.audioClips.push_back(
          std::make_shared<AudioClip>(AudioClip{"Sting" + std::to_string(i), 0.5f, "", ""}));
    g.w.Frames(1);
    SceneObject& player = g.player->Object();
    scare.OnTriggerEnter(player);
    EXPECT_TRUE(figure.ActiveSelf()) << name;
    std::vector<SoundEvent> events;
    const auto heard = [&] {
      events.clear();
      for (const SoundEvent& e : AudioSystem::Of(g.w.engine())->Events())
        if (e.source == "Scare") events.push_back(e);
      return events.size();
    };
    heard();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().clip, "Sting0");
    EXPECT_FLOAT_EQ(events.back().pitch, firstPitch) << name;
    scare.OnTriggerEnter(player);  // once only
    EXPECT_EQ(heard(), 1u);
    g.w.Seconds(2.45);
    EXPECT_EQ(heard(), 1u);
    g.w.Seconds(0.1);
    ASSERT_EQ(heard(), 2u);
    EXPECT_EQ(events.back().clip, "Sting1");
    EXPECT_FLOAT_EQ(events.back().pitch, 1.0f);
    g.w.Seconds(2.5);
    EXPECT_EQ(heard(), 3u);
    EXPECT_FALSE(figure.ActiveSelf());
    EXPECT_TRUE(volume.ActiveSelf());
    g.w.Seconds(5);
    EXPECT_FALSE(volume.ActiveSelf());
  }
}

TEST(Scares, OneClipAndAnUntaggedPlayer) {
  Gameplay g;
  SceneObject& figure = g.w.scene().CreateObject("zombie1");
  figure.SetActive(false);
  SceneObject& volume = g.w.scene().CreateObject("Scare");
  volume.AddComponent<AudioSource>();
  auto& scare = volume.AddComponent<ScarePlayerTrigger>();
  scare.enemyScary = &figure;
  scare.audioClips = {std::make_shared<AudioClip>(AudioClip{"Only", 0.5f, "", ""})};
  g.w.Frames(1);
  SceneObject& player = g.player->Object();
  player.SetTag("Untagged");
  scare.OnTriggerEnter(player);
  EXPECT_FALSE(figure.ActiveSelf());
  player.SetTag("Player");
  scare.OnTriggerEnter(player);
  g.w.Seconds(5.1);
  int stings = 0;
  for (const SoundEvent& e : AudioSystem::Of(g.w.engine())->Events()) stings += e.source == "Scare";
  EXPECT_EQ(stings, 1);
  EXPECT_FALSE(figure.ActiveSelf());
  g.w.Seconds(5);
  EXPECT_FALSE(volume.ActiveSelf());
}

struct Opening {
  Gameplay g;
  SceneObject* cut = nullptr;
  SceneObject* camera = nullptr;
  SceneObject* black = nullptr;
  explicit Opening(int played)
      : g([played](PreferenceStore& s) { s.SetInt(prefs::kCutSceneStart, played); }) {
    cut = &g.w.scene().CreateObject("StartingCutScene");
    camera = &cut->CreateChild("Camera");
    black = &g.w.scene().CreateObject("BlackSheet");
    black->SetActive(false);
    auto& c = cut->AddComponent<StartingCutScene>();
    c.camera = camera;
    c.blackSheet = black;
    g.w.Frames(1);
  }
};

TEST(OpeningCutScene, RealTimeLeadInThenTwelveScaledSecondsOnce) {
  Opening o(0);
  EXPECT_TRUE(o.black->ActiveSelf());
  EXPECT_FALSE(o.camera->ActiveSelf());
  EXPECT_TRUE(o.g.w.log().Contains("1"));
  o.g.clock().SetTimeScale(0);  // the lead-in runs on through a pause
  o.g.w.Seconds(5.05);
  EXPECT_TRUE(o.g.w.log().Contains("2"));
  EXPECT_FALSE(o.black->ActiveSelf());
  EXPECT_TRUE(o.camera->ActiveSelf());
  o.g.w.Seconds(20);  // the twelve seconds do not
  EXPECT_EQ(o.g.store().GetInt(prefs::kCutSceneStart), 0);
  o.g.clock().SetTimeScale(1);
  o.g.w.Seconds(12.1);
  EXPECT_EQ(o.g.store().GetInt(prefs::kCutSceneStart), 1);
  EXPECT_FALSE(o.camera->ActiveSelf());
  EXPECT_FALSE(o.cut->ActiveSelf());
}

TEST(OpeningCutScene, AlreadyPlayedNeverShowsItsCamera) {
  Opening o(1);
  EXPECT_FALSE(o.black->ActiveSelf());
  EXPECT_FALSE(o.camera->ActiveSelf());
  EXPECT_FALSE(o.cut->ActiveSelf());
  EXPECT_FALSE(o.g.w.log().Contains("1"));
}

}  // namespace
}  // namespace lh::test

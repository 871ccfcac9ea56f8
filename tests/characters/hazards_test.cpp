// Traps, jump scares and the opening cut scene.

#include <gtest/gtest.h>

#include <algorithm>

#include "characters/scare_player_trigger.h"
#include "characters/starting_cut_scene.h"
#include "characters/trap.h"
#include "platform/ui.h"
#include "tests/game_support/enemy_fixture.h"
#include "ui/preference_keys.h"

namespace lh::test {
namespace {

// The three entries differ in one condition each: another object, the player without the "Player"
// tag, then the tagged player. Only the last springs the trap, so the first two must leave it
// active.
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
  // The alert sets the detected flag and makes the trap object the target, yet the detection sound
  // has no plays. With that target the strike needs no player nearby.
  EXPECT_TRUE(h.enemy->isPlayerDetected);
  EXPECT_EQ(h.enemy->target.get(), &trapObject);
  EXPECT_EQ(h.g.Played("player_Detected_AudioSource"), 0);
  // The enemy walks to the trap and strikes there, far from the player.
  h.g.w.Seconds(5);
  EXPECT_TRUE(h.g.w.log().Contains("Attacking Player"));
  EXPECT_TRUE(h.g.game->isGameOver);
}

TEST(Traps, LetGoAfterTheHoldAndTheEnemyThenComesToTheSpotWithoutAStrike) {
  Hunt h;
  SceneObject& move = h.g.ui->playerControls->CreateChild("MoveControl");
  SceneObject& trapObject = h.g.w.scene().CreateObject("Trap");
  trapObject.SetPosition({20, 0, 20});  // farther than the enemy walks in the hold
  Trap& trap = trapObject.AddComponent<Trap>();
  trap.holdTime = 6;
  h.g.w.Frames(1);
  h.player->SetTag("Player");
  trap.OnTriggerEnter(*h.player);
  // The two waits bracket the hold of 6: after 5.9 s the player is still held, after 6.1 s the
  // controls are back and the enemy's detected flag is cleared.
  h.g.w.Seconds(5.9);
  EXPECT_FALSE(move.ActiveSelf());
  EXPECT_TRUE(h.enemy->isPlayerDetected);
  h.g.w.Seconds(0.2);
  EXPECT_TRUE(move.ActiveSelf());
  EXPECT_FALSE(h.enemy->isPlayerDetected) << "no longer after a player held at the trap";
  // The smallest distance over 600 frames is kept, because an enemy that came and walked on could
  // be far away again at the end. The huge start value gives way to the first frame's distance.
  float nearest = 1e9f;
  for (int i = 0; i < 600; ++i) {
    h.g.w.Frames(1);
    nearest = std::min(nearest, (h.g.enemy->Position() - trapObject.Position()).Length());
  }
  EXPECT_LT(nearest, 1.0f) << "it came to look";
  EXPECT_FALSE(h.g.w.log().Contains("Attacking Player"));
  EXPECT_FALSE(h.g.game->isGameOver);
}

TEST(Scares, PitchRuleAndTiming) {
  // Of these names the exact "zombie2" alone gets the pitch of 3. A capital letter, a trailing
  // space or a missing digit leaves the source's own 0.8, set below.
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
    // Rebuilds the list from all recorded events at each call, so the count is a running total and
    // the last entry is the newest. Call it before reading the list.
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
    // Clips start 2.5 s apart. Counted from the entry, there is one start at 2.45 s, two at 2.55 s
    // and three at 5.05 s, when the figure is gone too. The volume outlasts it and is off by 10.05
    // s.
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
  // The untagged entry must not use up the once-only trigger: the tagged entry after it still has
  // to fire.
  player.SetTag("Untagged");
  scare.OnTriggerEnter(player);
  EXPECT_FALSE(figure.ActiveSelf());
  player.SetTag("Player");
  scare.OnTriggerEnter(player);
  g.w.Seconds(5.1);
  EXPECT_EQ(g.w.Started("Scare"), 1);
  EXPECT_FALSE(figure.ActiveSelf());
  g.w.Seconds(5);
  EXPECT_FALSE(volume.ActiveSelf());
}

// Puts the cut scene's objects into a fresh game. The played value is handed over as the game is
// built, before those objects exist, and the fields are wired before the one frame runs, so a test
// begins with that frame behind it.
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
  // At time scale 0 these 20 s add nothing to the twelve, so the preference is still 0. With the
  // scale back at 1, another 12.1 s finish the scene, and 1 is stored at its end, the value with
  // which it does not play again.
  o.g.w.Seconds(20);  // the twelve seconds do not
  EXPECT_EQ(o.g.store().GetInt(prefs::kCutSceneStart), 0);
  o.g.clock().SetTimeScale(1);
  o.g.w.Seconds(12.1);
  EXPECT_EQ(o.g.store().GetInt(prefs::kCutSceneStart), 1);
  EXPECT_FALSE(o.camera->ActiveSelf());
  EXPECT_FALSE(o.cut->ActiveSelf());
}

// The controls are not drawn while the camera shows and come back as they were; the buttons
// still answer, and what was already off stays off.
TEST(OpeningCutScene, HidesTheControlsWhileItsCameraShows) {
  Opening o(0);
  SceneObject& controls = o.g.w.scene().CreateObject("Controls");
  SceneObject& pause = controls.CreateChild("Pause");
  Image& knob = controls.AddComponent<Image>();
  Image& face = pause.AddComponent<Image>();
  TextLabel& text = pause.AddComponent<TextLabel>();
  Button& button = pause.AddComponent<Button>();
  Image& spare = pause.AddComponent<Image>();
  spare.SetEnabled(false);
  // Set after the first frame has run, so the list has to be read later, when the camera comes on.
  // It names just the parent; the image and the label on the child must be hidden as well.
  o.cut->GetComponent<StartingCutScene>()->hideWhilePlaying = {&controls};
  o.g.w.Seconds(4);
  EXPECT_TRUE(knob.Enabled() && face.Enabled() && text.Enabled());  // the lead-in
  o.g.w.Seconds(1.1);
  EXPECT_TRUE(o.camera->ActiveSelf());
  EXPECT_FALSE(knob.Enabled() || face.Enabled() || text.Enabled());
  EXPECT_TRUE(button.Enabled());
  o.g.w.Seconds(12.1);
  EXPECT_FALSE(o.camera->ActiveSelf());
  EXPECT_TRUE(knob.Enabled() && face.Enabled() && text.Enabled());
  EXPECT_FALSE(spare.Enabled());
}

TEST(OpeningCutScene, AlreadyPlayedNeverShowsItsCamera) {
  Opening o(1);
  EXPECT_FALSE(o.black->ActiveSelf());
  EXPECT_FALSE(o.camera->ActiveSelf());
  EXPECT_FALSE(o.cut->ActiveSelf());
  // The missing "1" shows that the lead-in never began: with a played value of 0 it is logged
  // within the first frame.
  EXPECT_FALSE(o.g.w.log().Contains("1"));
}

}  // namespace
}  // namespace lh::test

// The rules of play the monkey and the autoplayer check as they go: each one, broken on purpose,
// is caught and named.

#include "app/play_invariants.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/game_setup.h"
#include "app/monkey.h"
#include "characters/player_handler.h"
#include "engine/core/scene.h"
#include "engine/engine.h"
#include "level/drop_point.h"
#include "level/game_manager.h"
#include "level/interactable_objects.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "tests/game_support/program_house.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

// Breaks a rule on one frame, the way a faulty component would.
class Saboteur final : public Component {
 public:
  std::function<void(SceneObject& player)> fault;
  int atFrame = 30;

 protected:
  void Update() override {
    if (--atFrame == 0 && fault) fault(Object());
  }
};

TEST(PlayInvariants, TheMonkeyStopsOnTheSoundOrABodyLeftInASolid) {
  const std::vector<std::pair<std::function<void(SceneObject&)>, std::string>> cases = {
      {nullptr, ""},
      // The sound paused with no ad on the screen.
      {[](SceneObject& o) { o.OwnerScene().Engine().audio->SetPaused(true); }, "rule (d)"},
      // A wall put where the player stands.
      {[](SceneObject& o) {
         SceneObject& wall = o.OwnerScene().CreateObject("Wall");
         wall.SetPosition(o.Position() + Vec3{0.2f, 0, 0});
         wall.AddComponent<BoxCollider>().size = {0.4f, 4, 4};
       },
       "rule (c): the player's body"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    TestWorld w;
    w.Start("Level", [&](Scene& scene) {
      scene.CreateObject("Floor").AddComponent<BoxCollider>().size = {40, 0.2f, 40};
      SceneObject& o = scene.CreateObject("Player");
      o.SetLayer(10);
      o.SetPosition({0, 1.85f, 0});
      auto& capsule = o.AddComponent<CapsuleCollider>();
      capsule.radius = 0.4f;
      capsule.InitHeight(3.5f);
      auto& game = o.AddComponent<GameManager>();
      game.totalTask = 11;
      auto& player = o.AddComponent<PlayerHandler>();
      player.playerCapsuleCollider = Ref<CapsuleCollider>(&capsule);
      game.playerHandler = Ref<PlayerHandler>(&player);
      o.AddComponent<Saboteur>().fault = cases[i].first;
    });
    const app::MonkeyReport r = app::RunMonkey(w.runtime, 100, 7);
    if (cases[i].second.empty()) {
      EXPECT_TRUE(r.ok) << "case " << i << ": " << r.broken;
    } else {
      EXPECT_FALSE(r.ok) << "case " << i;
      EXPECT_NE(r.broken.find(cases[i].second), std::string::npos) << r.broken;
      EXPECT_NE(r.broken.find("scene \"Level\""), std::string::npos) << r.broken;
    }
  }
}

// In the stock house, the key-code note carried into the storage room, behind the keypad door
// that only the note opens, and left there: the rule of reach names it.
TEST(PlayInvariants, AnItemBehindADoorNotYetOpenedIsNamed) {
  ProgramHouse h{{.ghost = true}};  // no enemy in the way
  h.Frames(1);
  Runtime& runtime = h.runtime;
  GameManager& game = h.game();
  SceneObject* note = nullptr;
  std::vector<InteractableObjects*> things;
  for (const auto& root : runtime.ActiveScene()->Roots()) root->GetComponentsInChildren(things);
  for (InteractableObjects* t : things)
    if (t->objectType == ObjectType::KeyCode) note = &t->Object();
  ASSERT_NE(note, nullptr);
  app::PlayInvariants rules(runtime);
  const auto play = [&](int frames) {
    std::string broke;
    for (int f = 0; f < frames && broke.empty(); ++f) {
      runtime.Frame();
      broke = rules.Check();
    }
    return broke;
  };
  game.playerHandler->currentObjectInHand = note;
  game.PickUp_InteractableObjects();
  game.Drop_InteractableObjects();
  EXPECT_EQ(play(120), "") << "dropped in the bedroom, where the player stands";
  note->SetPosition({36, 6 + 1.6f, 28.5f});  // on the storage room's shelf
  const std::string broke = play(120);
  EXPECT_NE(broke.find("rule (b): the item \"KeyCode\""), std::string::npos) << broke;
}

}  // namespace
}  // namespace lh::test

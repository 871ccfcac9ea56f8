/*
 * Drives a running game with seeded random play and stops at the first rule that breaks. A frame
 * has three steps: Act presses, walks, teleports or touches, the runtime runs the frame, and Check
 * compares the state with what earlier frames left. These steps share the report, the countdowns
 * for looking, lingering and dropping, and the marks for tasks, unlocked levels and kept items.
 * Break ends the loop by clearing the report's ok flag. One generator supplies the chances, so
 * adding or reordering a draw changes what a given seed plays.
 */
#include "app/monkey.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <random>
#include <sstream>
#include <vector>

#include "ads/ad_network_script.h"
#include "app/panel_check.h"
#include "app/panel_hands.h"
#include "app/play_invariants.h"
#include "app/viewpoint.h"
#include "characters/enemy_controller.h"
#include "characters/player_handler.h"
#include "engine/input/input_system.h"
#include "level/game_manager.h"
#include "level/interactable_objects.h"
#include "platform/input.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "puzzle/perfom_tasks.h"
#include "ui/level_selection.h"
#include "ui/main_menu_maneger.h"
#include "ui/shared_content_handler.h"
#include "ui/ui_manager.h"

namespace lh::app {
namespace {

constexpr const char* kUnlocked = "TotalUnlockedLevels";

// Counts the scenes that start, so the monkey knows a restart from the same scene going on.
class SceneCounter final : public System {
 public:
  void SceneStarting(Scene& /*scene*/) override { ++starts; }
  std::int64_t starts = 0;
};

// Goes depth first, a parent before its children, and does not ask whether an object is active:
// the search for hidden buttons and the fingerprint both need the inactive ones.
void ForEachObject(SceneObject& o, const std::function<void(SceneObject&)>& f) {
  f(o);
  for (const auto& c : o.Children()) ForEachObject(*c, f);
}

void ForEachObject(Scene& scene, const std::function<void(SceneObject&)>& f) {
  for (const auto& root : scene.Roots()) ForEachObject(*root, f);
}

// Each set bit of the mask is one kind of item, so a mask of binary 101 gives 2.
int CarryFlags(const PlayerHandler& p) {
  return std::popcount(p.CarryMask());
}

class Monkey {
 public:
  Monkey(Runtime& runtime, std::uint64_t seed)
      : runtime_(runtime),
        rng_(seed),
        counter_(runtime.AddSystem<SceneCounter>()),
        invariants_(runtime) {}

  MonkeyReport Run(std::int64_t frames) {
    // The progress already stored is the starting mark, so a fall below what was there before the
    // run counts too.
    unlocked_ = Prefs().GetInt(kUnlocked, 0);
    for (std::int64_t i = 0; i < frames && report_.ok; ++i) {
      if (runtime_.QuitRequested()) {
        Break("the game quit though the monkey never pressed Exit");
        break;
      }
      Act();
      // A press can break a rule by itself; the frame is then neither run nor counted.
      if (!report_.ok) break;
      runtime_.Frame();
      ++report_.frames;
      // The scene is read after the frame, so a frame that ends in another scene counts for that
      // one.
      ++report_.framesIn[SceneName()];
      Check();
    }
    report_.scenesStarted = counter_.starts;
    return report_;
  }

 private:
  PreferenceStore& Prefs() { return *runtime_.Engine().preferences; }
  std::string SceneName() const {
    return runtime_.ActiveScene() ? runtime_.ActiveScene()->Name() : std::string("(none)");
  }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
  template <class T>
  T& Pick(std::vector<T>& v) {
    // The list must not be empty: size() - 1 would wrap round to the largest size_t. The callers
    // return on an empty list or put an entry in first.
    return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng_)];
  }

  // Keeps the first failure and ignores later ones, so the order of the tests in Check decides
  // which is told when several fail in one frame.
  void Break(const std::string& what) {
    if (!report_.ok) return;
    report_.ok = false;
    std::ostringstream s;
    s << what << " (frame " << runtime_.GetClock().FrameCount() << ", scene \"" << SceneName()
      << "\", last action: " << lastAction_ << ")";
    report_.broken = s.str();
  }

  // Looked up at each call and not kept, so that no pointer outlives its scene. Null without a
  // GameManager or player, and Act then skips the free walking.
  RigidbodyFirstPersonController* Controller() const {
    GameManager* game = GameManager::instance();
    if (!game || !game->playerHandler) return nullptr;
    return game->playerHandler->Object().GetComponent<RigidbodyFirstPersonController>();
  }

  // The chances are per frame: 0.025 tries a visible button about once in 40 frames. Walking to a
  // drop goes before lingering, and lingering before free walking, so just one of the three has
  // its turn in a frame; presses, teleports and touches are drawn besides.
  void Act() {
    Scene* scene = runtime_.ActiveScene();
    if (!scene) return;
    if (Chance(0.025)) PressVisible(*scene);
    if (Chance(0.01)) OpenPanelOverPanel();
    if (Chance(0.01)) PressHidden(*scene);
    // Drawn often because DropSomewhereOdd returns at once unless an item is in the hand. No new
    // drop starts while one is under way.
    if (dropIn_ == 0 && Chance(0.2)) DropSomewhereOdd(*scene);
    if (dropIn_ > 0) {
      // Walking to where the item in the hand is let go of.
    } else if (linger_ > 0) {
      // Just arrived beside something: stand and use it, as a player would.
      --linger_;
      if (Chance(0.15)) PressAction(*scene);
    } else if (auto* c = Controller()) {
      if (Chance(0.03)) {
        const Vec2 move = Chance(0.3) ? Vec2{} : Vec2{Uniform(-1, 1), Uniform(-0.3f, 1)};
        c->SetMoveInput(move);
        lastAction_ = "walk";
      }
      // One turn is repeated for 5 to 40 frames, which sweeps the view instead of shaking it.
      if (lookFrames_ > 0) {
        c->AddLookInput(look_);
        --lookFrames_;
      } else if (Chance(0.03)) {
        look_ = {Uniform(-3, 3), Uniform(-1.5f, 1.5f)};
        lookFrames_ = std::uniform_int_distribution<int>(5, 40)(rng_);
        lastAction_ = "look";
      }
      if (Chance(0.003)) {
        c->Jump();
        lastAction_ = "jump";
      }
    }
    if (Chance(0.006)) GoNearSomething(*scene);
    // The Act that sets the countdown to 20 already takes it to 19, so DropNow comes in the
    // twentieth Act, after 19 frames of walking.
    if (dropIn_ > 0 && --dropIn_ == 0) DropNow();
    Touch();
  }

  // How far above the floor the body's centre is when it stands (a little more, so that a body
  // put there settles onto the floor and not into it).
  static float StandingLift(const SceneObject& body) {
    // A capsule 2 high centred on the body's origin gives 1 - 0 + 0.05 = 1.05, the same as the
    // value used without a capsule. A centre raised by 0.2 gives 0.85, as the origin then lies
    // nearer the feet.
    if (const auto* capsule = body.GetComponent<CapsuleCollider>())
      return capsule->Height() / 2 - capsule->center.y + 0.05f;
    return 1.05f;
  }

  // Where the player could walk from where they stand: a place a teleport may put them.
  bool CanWalkTo(const Vec3& spot) {
    // Asks for a path from the player's feet and accepts it only when its last corner lies within
    // 0.5 of the spot; a path that ends elsewhere is a refusal. Both teleports call this before
    // they move the body.
    GameManager* game = GameManager::instance();
    Navigation* nav = runtime_.Engine().navigation;
    Vec3 feet;
    std::vector<Vec3> corners;
    return game && game->playerHandler && nav && FeetOnMesh(runtime_, *game->playerHandler, feet) &&
           nav->FindPath(feet, spot, corners) && !corners.empty() &&
           Vec3::Distance(corners.back(), spot) < 0.5f;
  }

  // With an item in the hand, walks to an awkward place (facing a wall, on the stairs, in a
  // doorway) and lets go of it there.
  void DropSomewhereOdd(Scene& scene) {
    GameManager* game = GameManager::instance();
    Navigation* nav = runtime_.Engine().navigation;
    if (!game || !game->playerHandler || !game->playerHandler->haveItem || !nav || !nav->HasMesh())
      return;
    // The doorways (their gates) and the stairs, as the scene has them.
    std::vector<Vec3> places;
    std::vector<NavGate*> gates;
    for (const auto& root : scene.Roots()) root->GetComponentsInChildren(gates);
    // In front of a doorway, on either side, facing it; not in it (a closed leaf is there).
    for (NavGate* g : gates)
      for (const float side : {-1.3f, 1.3f})
        places.push_back(g->Object().Position() + g->Object().Forward() * side);
    // Three places along the stairs' right axis: 2.4 to one side, the middle, and 2.4 to the
    // other.
    if (SceneObject* stairs = app::FindByName(scene, "Stairs")) {
      for (float t : {-0.3f, 0.0f, 0.3f})
        places.push_back(stairs->Position() + stairs->Right() * (t * 8));
    }
    PlayerHandler& handler = *game->playerHandler;
    const Vec3 here = handler.Object().Position();
    places.push_back(here);  // or right here, facing whatever wall is nearest
    // The scatter of up to 0.5 on each axis is flat; SamplePosition then finds the mesh within 2
    // of the place.
    const Vec3 place = Pick(places) + Vec3{Uniform(-0.5f, 0.5f), 0, Uniform(-0.5f, 0.5f)};
    Vec3 spot;
    if (!nav->SamplePosition(place, 2.0f, spot) || !CanWalkTo(spot)) return;
    SceneObject& player = handler.Object();
    // The body has to stand at the spot before SolidInBody can test it, so the old pose is kept
    // for the way back.
    const Vec3 was = player.Position();
    const Quat wasFacing = player.Rotation();
    player.SetPosition(spot + Vec3{0, StandingLift(player), 0});
    if (!app::SolidInBody(runtime_, handler).empty()) {  // no room to stand there
      player.SetPosition(was);
      player.SetRotation(wasFacing);
      return;
    }
    player.SetRotation(Quat::Euler(0, Uniform(0, 360), 0));
    // Speed from before the teleport would carry on at the new place.
    if (auto* body = player.GetComponent<Rigidbody>()) body->SetVelocity({});
    if (auto* c = Controller()) c->SetMoveInput({});
    // A few steps ahead into whatever is there, then the Drop button.
    if (auto* c = Controller()) c->SetMoveInput({0, 1});
    // Ends a look begun before the move, which would otherwise resume once the drop is done.
    lookFrames_ = 0;
    dropIn_ = 20;
    lastAction_ = "walk to drop at " + std::to_string(spot.x) + ", " + std::to_string(spot.y) +
                  ", " + std::to_string(spot.z);
  }

  void DropNow() {
    if (auto* c = Controller()) c->SetMoveInput({});
    lastAction_ = "drop where it walked to";
    UIManager* ui = UIManager::instance();
    // The button may be gone, hidden or disabled by the time the walk ends; then nothing is
    // pressed and no odd drop is counted.
    Button* drop = ui && ui->dropHand_BTN ? ui->dropHand_BTN->GetComponent<Button>() : nullptr;
    if (drop && ui->dropHand_BTN->ActiveInHierarchy() && drop->interactable) {
      ++report_.presses;
      ++report_.oddDrops;
      Press(*drop);
    }
  }

  // Puts the player beside a random thing to pick up or use, facing it, as a player who walked
  // there would be; random walking alone seldom reaches one.
  void GoNearSomething(Scene& scene) {
    GameManager* game = GameManager::instance();
    Navigation* nav = runtime_.Engine().navigation;
    if (!game || !game->playerHandler || !nav || !nav->HasMesh()) return;
    std::vector<InteractableObjects*> things;
    for (const auto& root : scene.Roots()) root->GetComponentsInChildren(things);
    if (things.empty()) return;
    SceneObject& target = Pick(things)->Object();
    const Vec3 centre = target.Position();
    // A point 1.3 from the thing at a random heading. It is lowered by 1 for the search, so that
    // the reach of 1.5 looks towards the floor below the thing.
    const Vec3 probe = centre + Quat::AngleAxis(Uniform(0, 360), Vec3::Up()) * Vec3{0, 0, 1.3f};
    Vec3 spot;
    if (!nav->SamplePosition(probe - Vec3{0, 1.0f, 0}, 1.5f, spot)) return;
    if (!CanWalkTo(spot)) return;  // a player walks there, through the doors open so far
    SceneObject& player = game->playerHandler->Object();
    player.SetPosition(spot + Vec3{0, StandingLift(player), 0});
    Vec3 to = centre - spot;
    to.y = 0;
    // With the height dropped the body turns about the upright axis alone, and the camera does the
    // looking up or down. Straight above or below the thing there is no heading to take, so the
    // old one stays.
    if (to.Length() > 1e-3f) player.SetRotation(Quat::LookRotation(to));
    if (SceneObject* camera = game->playerHandler->playerCamera.get()) camera->LookAt(centre);
    if (auto* body = player.GetComponent<Rigidbody>()) body->SetVelocity({});
    if (auto* c = Controller()) c->SetMoveInput({});
    lookFrames_ = 0;
    // At a chance of 0.15 a frame, 40 frames give about 6 tries at an action button.
    linger_ = 40;
    lastAction_ = "go near " + target.Path();
  }

  // Follows one finger, number 0, from start to end; no second one begins while it is down. It
  // moves by up to 30 on each axis in a frame, held within the screen, and lifts with a chance of
  // 0.05, so after about 20 frames on average. One lift in ten is a cancel.
  void Touch() {
    InputSystem* input = InputSystem::Of(runtime_.Engine());
    if (!input) return;
    const Vec2 screen{static_cast<float>(input->ScreenWidth()),
                      static_cast<float>(input->ScreenHeight())};
    if (touching_) {
      if (Chance(0.05)) {
        Chance(0.1) ? input->CancelTouch(0) : input->EndTouch(0);
        touching_ = false;
      } else {
        touchAt_ = {std::clamp(touchAt_.x + Uniform(-30, 30), 0.0f, screen.x),
                    std::clamp(touchAt_.y + Uniform(-30, 30), 0.0f, screen.y)};
        input->MoveTouch(0, touchAt_);
      }
    } else if (Chance(0.01)) {
      touchAt_ = {Uniform(0, screen.x), Uniform(0, screen.y)};
      input->BeginTouch(0, touchAt_);
      touching_ = true;
      ++report_.touches;
      lastAction_ = "touch";
    }
  }

  // With pressable false this gathers the buttons that fail at least one of the three conditions.
  // It does not see what covers a button on screen, so the callers that want a visible one pass
  // the list through KeepPressable.
  void Buttons(Scene& scene, bool pressable, std::vector<Button*>& out) {
    ForEachObject(scene, [&](SceneObject& o) {
      Button* b = o.GetComponent<Button>();
      if (!b || o.Name() == "ExitButton") return;  // Exit ends the process
      const bool can = o.ActiveInHierarchy() && b->Enabled() && b->interactable;
      if (can == pressable) out.push_back(b);
    });
  }

  // Meant for a button that ought to take a press, so a refusal breaks a rule. The name and the
  // task count are read first because the press may change the game.
  void Press(Button& b) {
    const std::string name = b.Object().Name();
    GameManager* game = GameManager::instance();
    const int task = game ? game->currentTaskNumber : 0;
    if (!b.Press()) {
      Break("the button " + b.Object().Path() + " on screen did not take a press");
      return;
    }
    // Only a press that took gets here. If the task count has not moved after performTask_BTN, the
    // kinds now carried join kept_, and Check leaves them out of its limit.
    ++report_.pressed[name];
    // An item that does not fit the target stays in the hand while the player counts as
    // empty-handed, so the probe offers other items: one more kind may then be carried.
    if (name == "performTask_BTN" && (game = GameManager::instance()) && game->playerHandler &&
        game->currentTaskNumber == task)
      kept_ |= game->playerHandler->CarryMask();
  }

  // The in-level action buttons (pick up, drop, use, open), when one is on screen.
  void PressAction(Scene& scene) {
    std::vector<Button*> buttons;
    Buttons(scene, true, buttons);
    KeepPressable(runtime_, buttons);
    // The ending of the object's name is what marks an action button, so one named without it is
    // not pressed here.
    std::erase_if(buttons, [](Button* b) { return !b->Object().Name().ends_with("_BTN"); });
    if (buttons.empty()) return;
    Button* b = Pick(buttons);
    lastAction_ = "press " + b->Object().Path();
    ++report_.presses;
    Press(*b);
  }

  void PressVisible(Scene& scene) {
    std::vector<Button*> buttons;
    Buttons(scene, true, buttons);
    KeepPressable(runtime_, buttons);
    if (buttons.empty()) return;
    Button* b = Pick(buttons);
    // Mostly play a level rather than pause it at once.
    if (b->Object().Name() == "PauseButton" && !Chance(0.15)) return;
    lastAction_ = "press " + b->Object().Path();
    ++report_.presses;
    Press(*b);
  }

  // The pause or the settings pressed over a dialogue, or a panel that play brings up at any
  // moment shown over it as the game would show it.
  void OpenPanelOverPanel() {
    // When such a button can be pressed it is taken half the time; otherwise play goes on to the
    // panels below.
    if (Button* b = PanelOverPanel(runtime_); b && Chance(0.5)) {
      lastAction_ = "open a panel over another: press " + b->Object().Path();
      ++report_.presses;
      Press(*b);
      return;
    }
    std::vector<SceneObject*> panels = PanelsPlayBrings(runtime_);
    if (panels.empty()) return;
    SceneObject* panel = Pick(panels);
    lastAction_ = "bring up " + panel->Path() + " over a dialogue";
    // Set active directly, with no button pressed, so no press is counted. The panel rule in Check
    // then judges the result after the frame.
    panel->SetActive(true);
  }

  // What a press could change that the player would notice.
  std::string Fingerprint(Scene& scene) {
    // The values are joined into one string, then each object adds a digit for active and, if it
    // has a button, a letter for interactable. Objects added or removed change the length, so they
    // show too, and a single new log line is enough to make two fingerprints differ.
    std::string f = SceneName() + "|" + std::to_string(runtime_.GetLog().Written()) + "|" +
                    std::to_string(runtime_.GetClock().TimeScale()) + "|" +
                    std::to_string(Prefs().GetInt(kUnlocked, 0)) + "|" +
                    std::to_string(Prefs().GetInt("PlayerCash", 0)) + "|";
    if (GameManager* game = GameManager::instance()) {
      f += std::to_string(game->currentTaskNumber) + "|" + (game->isGameOver ? "over|" : "on|");
      if (game->playerHandler) f += std::to_string(CarryFlags(*game->playerHandler)) + "|";
    }
    ForEachObject(scene, [&](SceneObject& o) {
      f += o.ActiveInHierarchy() ? '1' : '0';
      if (Button* b = o.GetComponent<Button>()) f += b->interactable ? 'i' : '-';
    });
    return f;
  }

  void PressHidden(Scene& scene) {
    std::vector<Button*> buttons;
    Buttons(scene, false, buttons);
    if (buttons.empty()) return;
    Button* b = Pick(buttons);
    lastAction_ = "press hidden " + b->Object().Path();
    ++report_.hiddenPresses;
    // No frame runs between the two fingerprints, so a difference comes from the press and not
    // from play going on.
    const std::string before = Fingerprint(scene);
    if (b->Press()) {
      Break("the hidden or disabled button " + b->Object().Path() + " took a press");
      return;
    }
    if (Fingerprint(scene) != before)
      Break("pressing the hidden or disabled button " + b->Object().Path() + " changed the game");
  }

  template <class T>
  void CheckInstance(const char* name) {
    // Having no instance passes; one that exists must belong to the very scene now active,
    // compared by address.
    T* t = T::instance();
    if (t && &t->Object().OwnerScene() != runtime_.ActiveScene())
      Break(std::string("the single ") + name + " belongs to a scene that is gone");
  }

  void Check() {
    if (const std::string broke = invariants_.Check(); !broke.empty()) Break(broke);
    // The count of starts, not the scene's name, tells when the task count and the kept items
    // begin anew. generation_ begins at -1, so the first Check resets them as well.
    if (counter_.starts != generation_) {
      generation_ = counter_.starts;
      lastTask_ = -1;
      kept_ = 0;
    }
    if (GameManager* game = GameManager::instance()) {
      const int task = game->currentTaskNumber;
      // The count may equal totalTask: with 5 tasks, 0 to 5 pass and 6 breaks. After a scene
      // starts lastTask_ is -1, so the first value in range is accepted.
      if (task < 0 || task > game->totalTask)
        Break("the task count is " + std::to_string(task) + ", outside 0.." +
              std::to_string(game->totalTask));
      else if (task < lastTask_)
        Break("the task count fell from " + std::to_string(lastTask_) + " to " +
              std::to_string(task) + " within one scene");
      lastTask_ = task;
      report_.tasksSeen = std::max<std::int64_t>(report_.tasksSeen, task);
      if (game->playerHandler) {
        const int carried = CarryFlags(*game->playerHandler);
        // Kinds in kept_ do not count towards the limit of one. Carrying binary 011 with kept_ at
        // 001 leaves 010, one kind, and passes; 110 with the same kept_ leaves two and breaks.
        const int beyondKept = std::popcount(game->playerHandler->CarryMask() & ~kept_);
        if (beyondKept > 1)
          Break("the player carries " + std::to_string(carried) + " kinds of item at once (" +
                std::to_string(carried - beyondKept) +
                " of them kept after a task they did not fit)");
        // Counts a rise in the number of kinds; changing one kind for another leaves the number as
        // it was and does not count.
        if (carried > carried_) ++report_.pickUps;
        carried_ = carried;
      }
    }
    // Unlocked levels must not fall during the whole run, across scenes too, so this mark is not
    // reset when a scene starts.
    const int unlocked = Prefs().GetInt(kUnlocked, 0);
    if (unlocked < unlocked_)
      Break(std::string(kUnlocked) + " fell from " + std::to_string(unlocked_) + " to " +
            std::to_string(unlocked));
    unlocked_ = std::max(unlocked_, unlocked);
    if (const std::string broke = BrokenPanelRule(runtime_); !broke.empty())
      Break("a panel's rule broke: " + broke);
    CheckInstance<GameManager>("GameManager");
    CheckInstance<UIManager>("UIManager");
    CheckInstance<SharedContentHandler>("SharedContentHandler");
    CheckInstance<MainMenuManeger>("MainMenuManeger");
    CheckInstance<LevelSelection>("LevelSelection");
    CheckInstance<PerfomTasks>("PerfomTasks");
    CheckInstance<EnemyController>("EnemyController");
    CheckInstance<AdNetworkScript>("AdNetworkScript");
  }

  Runtime& runtime_;
  std::mt19937_64 rng_;
  SceneCounter& counter_;
  app::PlayInvariants invariants_;
  MonkeyReport report_;
  std::string lastAction_ = "none yet";
  std::int64_t generation_ = -1;
  int lastTask_ = -1;
  unsigned kept_ = 0;  // items kept in hand after a task they did not fit, in this scene
  int unlocked_ = 0;
  int carried_ = 0;
  Vec2 look_{};
  int lookFrames_ = 0;
  // Frames left to stand beside the thing just gone to; free walking waits until this is 0.
  int linger_ = 0;
  int dropIn_ = 0;  // frames of walking left before the odd drop
  bool touching_ = false;
  Vec2 touchAt_{};
};

}  // namespace

MonkeyReport RunMonkey(Runtime& runtime, std::int64_t frames, std::uint64_t seed) {
  return Monkey(runtime, seed).Run(frames);
}

}  // namespace lh::app

namespace lh::app {

int MonkeyMain(Runtime& runtime, std::int64_t frames, std::uint64_t seed, std::FILE* out,
               std::FILE* err) {
  // The same summary serves both outcomes: a broken rule goes to err with it, a full run to out.
  const MonkeyReport r = RunMonkey(runtime, frames, seed);
  std::string summary = std::to_string(r.frames) + " frames, seed " + std::to_string(seed) + ": " +
                        std::to_string(r.presses) + " presses, " + std::to_string(r.hiddenPresses) +
                        " hidden presses, " + std::to_string(r.touches) + " touches, " +
                        std::to_string(r.scenesStarted) + " scenes started, at most " +
                        std::to_string(r.tasksSeen) + " tasks done, " + std::to_string(r.pickUps) +
                        " pick-ups, " + std::to_string(r.oddDrops) +
                        " drops at a wall, on the stairs or in a doorway; frames by scene:";
  for (const auto& [scene, n] : r.framesIn) summary += " " + scene + " " + std::to_string(n);
  if (!r.ok) {
    std::fprintf(err, "monkey: %s\nmonkey: stopped after %s\n", r.broken.c_str(), summary.c_str());
    return 1;
  }
  std::string presses;
  // A std::map is walked in key order, so the buttons are listed by name and two runs are easy to
  // compare.
  for (const auto& [name, n] : r.pressed) presses += " " + name + " " + std::to_string(n);
  std::fprintf(out, "monkey: buttons pressed:%s\n", presses.c_str());
  std::fprintf(out, "monkey: every rule held over %s\n", summary.c_str());
  return 0;
}

}  // namespace lh::app

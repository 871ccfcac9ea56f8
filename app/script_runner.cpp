/*
 * Plays a parsed script against the live runtime, one command after another, until a command fails
 * or the runtime is asked to quit. Commands call back into the runner: Teleport and Walk look up a
 * target by name, bring the player to it and finish through Look, which turns body and camera. A
 * failure travels as a false return with its reason in `why`, which Run prints with file and line.
 * The log position stored when Run starts limits what the log queries consider.
 */
#include "app/script_runner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/path_follower.h"
#include "app/viewpoint.h"
#include "characters/player_handler.h"
#include "level/game_manager.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace lh::app {
namespace {

// The script's player on a walk: the movement controller's hands, the runtime's frames.
class ScriptWalker final : public Walker {
 public:
  explicit ScriptWalker(Runtime& runtime) : runtime_(runtime), hands_(runtime) {}
  AutoplayHands& Hands() override { return hands_; }
  void Frame() override { hands_.Frame(); }
  bool Visible(const std::string& name) override {
    Scene* scene = runtime_.ActiveScene();
    // The finder can also return an inactive object, so a match alone is not enough: it must be
    // active along with its parents.
    SceneObject* o = scene ? finder_.Find(*scene, name) : nullptr;
    return o && o->ActiveInHierarchy();
  }
  bool Press(const std::string& name) override { return hands_.Press(name); }
  void Note(const std::string& what) override { runtime_.GetLog().Write("walk: " + what); }

 private:
  Runtime& runtime_;
  ControllerHands hands_;
  ObjectFinder finder_;
};

}  // namespace

bool ScriptRunner::Run(const Script& script) {
  // An absolute count of lines written, so lines from before this run never satisfy a log query.
  logStart_ = runtime_.GetLog().Written();
  for (const ScriptCommand& c : script.commands) {
    std::string why;
    if (!c.command->run(*this, c, why)) {
      std::fprintf(err_, "%s:%d: %s\n", script.file.c_str(), c.line, why.c_str());
      return false;
    }
    // Checked after the command succeeds: a requested quit skips the remaining commands, yet the
    // run still counts as a success.
    if (runtime_.QuitRequested()) break;
  }
  return true;
}

const std::string* ScriptRunner::LogLineWith(const std::string& text) const {
  const MemoryLog& log = runtime_.GetLog();
  for (std::size_t n = std::max(logStart_, log.FirstKept()); n < log.Written(); ++n)
    if (log.Line(n).find(text) != std::string::npos) return &log.Line(n);
  return nullptr;
}

std::string ScriptRunner::LogLinesGone() const {
  const std::size_t gone = runtime_.GetLog().FirstKept();
  if (gone <= logStart_) return {};
  return " in the newest " + std::to_string(runtime_.GetLog().Lines().size()) +
         " lines (the log keeps no more; " + std::to_string(gone - logStart_) +
         " older lines of the script are gone)";
}

SceneObject* ScriptRunner::FindObject(const std::string& name) const {
  Scene* scene = runtime_.ActiveScene();
  return scene ? FindByName(*scene, name) : nullptr;
}

SceneObject* ScriptRunner::Player(std::string& why) const {
  GameManager* game = GameManager::instance();
  if (!game || !game->playerHandler) {
    why = "there is no player in scene \"" + runtime_.Engine().scenes->ActiveSceneName() + "\"";
    return nullptr;
  }
  return &game->playerHandler->Object();
}

void ScriptRunner::FramesFor(double realSeconds) {
  // The small slack absorbs rounding in the summed frame times, which could otherwise leave the
  // clock a hair short of the end and cost an extra frame. Zero seconds runs no frame at all.
  const double end = runtime_.GetClock().RealTime() + realSeconds - 1e-9;
  while (runtime_.GetClock().RealTime() < end && !runtime_.QuitRequested()) runtime_.Frame();
}

bool ScriptRunner::Teleport(const std::string& name, std::string& why) {
  SceneObject* player = Player(why);
  // Player has already filled in `why`.
  if (!player) return false;
  SceneObject* target = FindObject(name);
  if (!target) {
    why = "teleport: there is no object \"" + name + "\"";
    return false;
  }
  Navigation* nav = runtime_.Engine().navigation;
  if (!nav || !nav->HasMesh()) {
    why = "teleport: the scene has no navigation mesh";
    return false;
  }
  Vec3 at;
  // The game manager and its player handler need no second check here, because Player succeeded
  // above.
  if (FindViewSpot(runtime_, *GameManager::instance()->playerHandler, *target, at)) {
    player->SetPosition(at);
    player->SetRotation(Facing(at, AimPoint(*target)));
    // Speed left from before the jump would otherwise carry the body off the chosen spot.
    if (auto* body = player->GetComponent<Rigidbody>()) body->SetVelocity({});
    // Turns the body again in the same way, and also aims the camera, which has not been touched
    // so far.
    return Look(name, why);
  }
  why = "teleport: no floor within reach of \"" + name + "\"";
  return false;
}

bool ScriptRunner::Look(const std::string& name, std::string& why) {
  SceneObject* player = Player(why);
  if (!player) return false;
  SceneObject* target = FindObject(name);
  if (!target) {
    why = "look: there is no object \"" + name + "\"";
    return false;
  }
  const Vec3 centre = AimPoint(*target);
  // The body only yaws, since Facing ignores height; looking up or down is left to the camera.
  // Without a camera, turning the body is enough to succeed.
  player->SetRotation(Facing(player->Position(), centre));
  GameManager* game = GameManager::instance();
  SceneObject* camera = game->playerHandler->playerCamera.get();
  if (camera) camera->LookAt(centre);
  return true;
}

bool ScriptRunner::Walk(const std::string& name, std::string& why) {
  SceneObject* player = Player(why);
  if (!player) return false;
  SceneObject* target = FindObject(name);
  if (!target) {
    why = "walk: there is no object \"" + name + "\"";
    return false;
  }
  Navigation* nav = runtime_.Engine().navigation;
  if (!nav || !nav->HasMesh() || !player->GetComponent<RigidbodyFirstPersonController>()) {
    why = "walk: the player cannot walk here (no navigation mesh or movement controller)";
    return false;
  }
  // Gives the follower its goal: the mesh point within 2 units of the target. It writes its own
  // reason on failure, which the kNoWay case below keeps.
  const auto floorByTarget = [&](Vec3& feet) {
    if (nav->SamplePosition(target->Position(), 2.0f, feet)) return true;
    why = "walk: \"" + name + "\" is not near the floor";
    return false;
  };
  const double timeout = 60;  // game seconds
  ScriptWalker walker(runtime_);
  PathFollower follower(runtime_, walker);
  // The deadline is an absolute moment on the game clock, not the real-time clock FramesFor uses:
  // a walk begun at 100 has until 160.
  const WalkResult walked =
      follower.WalkTo(floorByTarget, name, runtime_.GetClock().Time() + timeout, false);
  // Comes before the result is examined, so a walk cut short by quitting is not reported as a
  // failure; Run then stops at its own quit check.
  if (runtime_.QuitRequested()) return true;
  switch (walked) {
    case WalkResult::kArrived:
      break;
    case WalkResult::kNoWay:
      // An existing reason, such as the target not being near the floor, is more exact than this
      // one.
      if (why.empty()) why = "walk: no path to \"" + name + "\"";
      return false;
    case WalkResult::kCaught:
      why = "walk: caught on the way to \"" + name + "\"";
      return false;
    case WalkResult::kGaveUp:
    case WalkResult::kOutOfTime:
    case WalkResult::kInterrupted:
      why = "walk: did not reach \"" + name + "\" in " + std::to_string(static_cast<int>(timeout)) +
            " s";
      return false;
  }
  // Run before Look, so that this frame cannot alter the final aim.
  runtime_.Frame();
  return Look(name, why);
}

}  // namespace lh::app

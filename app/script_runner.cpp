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
  logStart_ = runtime_.GetLog().Written();
  for (const ScriptCommand& c : script.commands) {
    std::string why;
    if (!Execute(c, why)) {
      std::fprintf(err_, "%s:%d: %s\n", script.file.c_str(), c.line, why.c_str());
      return false;
    }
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
  const double end = runtime_.GetClock().RealTime() + realSeconds - 1e-9;
  while (runtime_.GetClock().RealTime() < end && !runtime_.QuitRequested()) runtime_.Frame();
}

bool ScriptRunner::Execute(const ScriptCommand& c, std::string& why) {
  using K = ScriptCommand::Kind;
  switch (c.kind) {
    case K::kWait:
      FramesFor(c.number);
      return true;
    case K::kFrames:
      runtime_.RunFrames(static_cast<std::int64_t>(c.number));
      return true;
    case K::kQuit:
      runtime_.App().Quit();
      return true;
    case K::kPress: {
      SceneObject* o = FindObject(c.name);
      Button* b = o ? o->GetComponent<Button>() : nullptr;
      if (!b) {
        why = "press: there is no button \"" + c.name + "\"";
        return false;
      }
      if (!b->Press()) {
        why = "press: button \"" + c.name + "\" is not active, enabled and interactable";
        return false;
      }
      return true;
    }
    case K::kSlide:
      return UseWidget<Slider>(c.name, "slide", "slider", why,
                               [&](Slider& s) { return s.SetValue(static_cast<float>(c.number)); });
    case K::kToggle:
      return UseWidget<Toggle>(c.name, "toggle", "switch", why, [](Toggle& t) { return t.Flip(); });
    case K::kExpectCaption: {
      std::string shown;
      if (const Audio* audio = runtime_.Engine().audio)
        for (const Caption& caption : audio->Captions()) {
          if (caption.Line().find(c.name) != std::string::npos) return true;
          shown += (shown.empty() ? "" : "; ") + caption.Line();
        }
      why = "expect-caption: no caption shown contains \"" + c.name + "\" (" +
            (shown.empty() ? "none is shown" : "shown: " + shown) + ")";
      return false;
    }
    case K::kWhere: {
      // A debugging aid: where the object is and what it is, on the runner's log.
      SceneObject* o = FindObject(c.name);
      if (!o) {
        why = "where: there is no object \"" + c.name + "\"";
        return false;
      }
      const Vec3 p = o->Position();
      char line[256];
      std::snprintf(line, sizeof line, "where %s: (%.2f, %.2f, %.2f) layer %d tag %s %s",
                    o->Path().c_str(), p.x, p.y, p.z, o->Layer(), o->Tag().c_str(),
                    o->ActiveInHierarchy() ? "active" : "inactive");
      runtime_.GetLog().Write(line);
      return true;
    }
    case K::kTeleport:
      return Teleport(c.name, why);
    case K::kLook:
      return Look(c.name, why);
    case K::kWalk:
      return Walk(c.name, why);
    case K::kExpectLog: {
      if (LogLineWith(c.name)) return true;
      why = "expect-log: no log line contains \"" + c.name + "\"" + LogLinesGone();
      return false;
    }
    case K::kExpectNoLog: {
      if (const std::string* line = LogLineWith(c.name)) {
        why = "expect-no-log: a log line contains \"" + c.name + "\": " + *line;
        return false;
      }
      return true;
    }
    case K::kExpectActive: {
      SceneObject* o = FindObject(c.name);
      if (!o) {
        why = "expect-active: there is no object \"" + c.name + "\"";
        return false;
      }
      if (o->ActiveInHierarchy() != c.flag) {
        why = "expect-active: \"" + c.name + "\" is " +
              (o->ActiveInHierarchy() ? "active" : "not active");
        return false;
      }
      return true;
    }
    case K::kExpectPref: {
      const int v = runtime_.Engine().preferences->GetInt(c.name, 0);
      if (v != static_cast<int>(c.number)) {
        why = "expect-pref: \"" + c.name + "\" is " + std::to_string(v) + ", not " +
              std::to_string(static_cast<int>(c.number));
        return false;
      }
      return true;
    }
    case K::kExpectNear: {
      SceneObject* o = FindObject(c.name);
      SceneObject* target = FindObject(c.text);
      if (!o || !target) {
        why = "expect-near/far: there is no object \"" + (o ? c.text : c.name) + "\"";
        return false;
      }
      Vec3 d = o->Position() - target->Position();
      d.y = 0;
      if ((d.Length() <= c.number) != c.flag) {
        char line[160];
        std::snprintf(line, sizeof line, "%.2f m from \"%s\", %s %.2f m", d.Length(),
                      c.text.c_str(), c.flag ? "more than" : "not more than", c.number);
        why =
            std::string(c.flag ? "expect-near" : "expect-far") + ": \"" + c.name + "\" is " + line;
        return false;
      }
      return true;
    }
    case K::kExpectText: {
      SceneObject* o = FindObject(c.name);
      TextLabel* t = o ? o->GetComponent<TextLabel>() : nullptr;
      if (!t) {
        why = "expect-text: there is no label \"" + c.name + "\"";
        return false;
      }
      if (t->text != c.text) {
        why = "expect-text: \"" + c.name + "\" shows \"" + t->text + "\", not \"" + c.text + "\"";
        return false;
      }
      return true;
    }
  }
  return true;
}

template <typename Widget, typename Use>
bool ScriptRunner::UseWidget(const std::string& name, const char* verb, const char* noun,
                             std::string& why, Use use) {
  SceneObject* o = FindObject(name);
  Widget* widget = o ? o->GetComponent<Widget>() : nullptr;
  if (!widget) {
    why = std::string(verb) + ": there is no " + noun + " \"" + name + "\"";
    return false;
  }
  if (!use(*widget)) {
    why = std::string(verb) + ": " + noun + " \"" + name +
          "\" is not active, enabled and interactable";
    return false;
  }
  return true;
}

bool ScriptRunner::Teleport(const std::string& name, std::string& why) {
  SceneObject* player = Player(why);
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
  if (FindViewSpot(runtime_, *GameManager::instance()->playerHandler, *target, at)) {
    player->SetPosition(at);
    player->SetRotation(Facing(at, AimPoint(*target)));
    if (auto* body = player->GetComponent<Rigidbody>()) body->SetVelocity({});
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
  const auto floorByTarget = [&](Vec3& feet) {
    if (nav->SamplePosition(target->Position(), 2.0f, feet)) return true;
    why = "walk: \"" + name + "\" is not near the floor";
    return false;
  };
  const double timeout = 60;  // game seconds
  ScriptWalker walker(runtime_);
  PathFollower follower(runtime_, walker);
  const WalkResult walked =
      follower.WalkTo(floorByTarget, name, runtime_.GetClock().Time() + timeout, false);
  if (runtime_.QuitRequested()) return true;
  switch (walked) {
    case WalkResult::kArrived:
      break;
    case WalkResult::kNoWay:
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
  runtime_.Frame();
  return Look(name, why);
}

}  // namespace lh::app

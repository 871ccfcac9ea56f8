#include "app/autoplay.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "app/viewpoint.h"
#include "characters/player_handler.h"
#include "engine/ads/ad_networks.h"
#include "level/game_manager.h"
#include "platform/input.h"
#include "platform/navigation.h"
#include "platform/ui.h"

namespace lh::app {
namespace {

constexpr float kRadToDeg = 180.0f / 3.14159265f;

float YawOf(const Vec3& v) {
  return std::atan2(v.x, v.z) * kRadToDeg;
}
float PitchOf(const Vec3& v) {  // degrees, positive looking down
  return -std::asin(std::fmax(-1.0f, std::fmin(1.0f, v.Normalized().y))) * kRadToDeg;
}
float Wrap(float degrees) {
  while (degrees > 180) degrees -= 360;
  while (degrees < -180) degrees += 360;
  return degrees;
}

PlayerHandler* Player() {
  GameManager* game = GameManager::instance();
  return game && game->playerHandler ? game->playerHandler.get() : nullptr;
}

}  // namespace

bool ReadAutoplaySteps(const std::filesystem::path& file, std::vector<AutoplayStep>& steps,
                       std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "cannot read \"" + file.string() + "\"";
    return false;
  }
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false, true);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("steps") ||
      !doc["steps"].is_array()) {
    error = file.string() + ": not a list of \"steps\"";
    return false;
  }
  steps.clear();
  for (std::size_t i = 0; i < doc["steps"].size(); ++i) {
    const auto& s = doc["steps"][i];
    const auto place = file.string() + ": steps[" + std::to_string(i) + "]";
    if (!s.is_object() || s.size() != 1 || !s.begin().value().is_string()) {
      error = place + ": a step is {\"take\"|\"use\"|\"open\": \"<object name>\"}";
      return false;
    }
    const std::string verb = s.begin().key();
    AutoplayStep step{AutoplayStep::Action::kTake, s.begin().value().get<std::string>()};
    if (verb == "use")
      step.action = AutoplayStep::Action::kUse;
    else if (verb == "open")
      step.action = AutoplayStep::Action::kOpen;
    else if (verb != "take") {
      error = place + ": unknown step \"" + verb + "\"";
      return false;
    }
    steps.push_back(std::move(step));
  }
  return true;
}

void Autoplayer::Note(const std::string& what) {
  runtime_.GetLog().Write("Autoplay: " + what);
}

bool Autoplayer::Visible(const std::string& name) {
  Scene* scene = runtime_.ActiveScene();
  SceneObject* o = scene ? finder_.Find(*scene, name) : nullptr;
  return o && o->ActiveInHierarchy();
}

bool Autoplayer::AdShowing() const {
  const SimulatedAdNetworks* ads = SimulatedAdNetworks::Of(runtime_.Engine());
  return ads && ads->Panel().open;
}

// A person waits for a full-screen ad to close, and for a button to come on screen (a fade to
// end), before pressing it.
bool Autoplayer::Press(const std::string& name) {
  const double end = runtime_.GetClock().RealTime() + 3;
  while (true) {
    if (!AdShowing() && hands_.Press(name)) return true;
    if (runtime_.GetClock().RealTime() >= end || hands_.Gone()) return false;
    Frame();
  }
}

// Caught: the controls are gone (and not because the level is won).
bool Autoplayer::Caught() {
  return Player() && !Visible("playerControls") && !Visible("wonDialogue");
}

void Autoplayer::Frame() {
  // What a person answers on the way: the offer of a video after a catch, the ghost-mode ad.
  if (!AdShowing()) {
    if (Visible("watchVideoPanel")) hands_.Press("WatchVideoButton");
    if (ghost_ && Visible("adPanel")) hands_.Press("GhostModeAdButton");
  }
  if (hands_.Gone()) limit_ = -1;  // every loop below ends
  // A catch is the enemy's strike; a revive, the controls coming back after one.
  const bool caught = Caught() && !Visible("EndingCutScene");
  if (!caught && wasCaught_) ++result_.revives;
  wasCaught_ = caught;
  hands_.Frame();
  const auto& lines = runtime_.GetLog().Lines();
  for (; logSeen_ < lines.size(); ++logSeen_)
    if (lines[logSeen_] == "Attacking Player") ++result_.catches;
}

bool Autoplayer::WaitFor(const std::string& name, double seconds) {
  const double end = runtime_.GetClock().RealTime() + seconds;
  while (runtime_.GetClock().RealTime() < end) {
    if (Visible(name)) return true;
    Frame();
  }
  return Visible(name);
}

void Autoplayer::LevelCamera() {
  PlayerHandler* p = Player();
  if (!p || !p->playerCamera || !p->rigidbodyFirstPersonController) return;
  RigidbodyFirstPersonController& c = *p->rigidbodyFirstPersonController;
  const float pitch = PitchOf(p->playerCamera->Forward());
  if (std::fabs(pitch) > 0.5f) hands_.Look({0, pitch / c.lookSensitivity});
}

bool Autoplayer::Aim(SceneObject& target) {
  for (int i = 0; i < 30; ++i) {
    PlayerHandler* p = Player();
    if (!p || !p->playerCamera || !p->rigidbodyFirstPersonController) return false;
    RigidbodyFirstPersonController& c = *p->rigidbodyFirstPersonController;
    hands_.Move({});
    const Vec3 to = AimPoint(target) - p->playerCamera->Position();
    const float yaw = Wrap(YawOf(to) - YawOf(p->Object().Forward()));
    const float pitch = PitchOf(to) - PitchOf(p->playerCamera->Forward());
    if (std::fabs(yaw) < 0.5f && std::fabs(pitch) < 0.5f) {
      Frame();
      Frame();
      return true;
    }
    hands_.Look({yaw / c.lookSensitivity, -pitch / c.lookSensitivity});
    Frame();
  }
  return false;
}

// Walks to a place from which the target can be seen, along the navigation mesh, opening the
// doors that stand in the way.
bool Autoplayer::GoTo(SceneObject& target) {
  Navigation* nav = runtime_.Engine().navigation;
  for (int attempt = 0; attempt < 8; ++attempt) {
    PlayerHandler* p = Player();
    if (!p || !nav || !p->rigidbodyFirstPersonController) return false;
    while (Caught() && runtime_.GetClock().Time() < limit_) Frame();
    Vec3 goal, goalFeet;
    if (!FindViewSpot(runtime_, *p, target, goal, &goalFeet)) {
      Note("no place to see " + target.Name() + " from");
      return false;
    }
    Vec3 feet;
    std::vector<Vec3> corners;
    if (!FeetOnMesh(runtime_, *p, feet) || !nav->FindPath(feet, goalFeet, corners)) {
      Note("no way to " + target.Name());
      return false;
    }
    RigidbodyFirstPersonController& c = *p->rigidbodyFirstPersonController;
    std::size_t next = 1;
    Vec3 lastPlace = p->Object().Position();
    double lastMoved = runtime_.GetClock().Time();
    bool replan = false;
    while (next < corners.size() && !replan) {
      if (runtime_.GetClock().Time() > limit_) return false;
      p = Player();
      if (!p) return false;
      SceneObject& body = p->Object();
      if (Caught()) {
        hands_.Move({});
        replan = true;  // after the revive the player stands somewhere else
        break;
      }
      Vec3 to = corners[next] - body.Position();
      to.y = 0;
      const bool last = next + 1 == corners.size();
      if (to.Length() < (last ? 0.4f : 0.6f)) {
        ++next;
        continue;
      }
      const float yaw = Wrap(YawOf(to) - YawOf(body.Forward()));
      hands_.Look({yaw / c.lookSensitivity, 0});
      LevelCamera();
      const float speed = std::fabs(yaw) > 45 ? 0.0f : last && to.Length() < 1.5f ? 0.4f : 1.0f;
      hands_.Move({0, speed});
      Frame();
      if (Vec3::Distance(body.Position(), lastPlace) > 0.3f) {
        lastPlace = body.Position();
        lastMoved = runtime_.GetClock().Time();
      } else if (runtime_.GetClock().Time() - lastMoved > 1.0) {
        // Stuck: a closed door ahead is opened; anything else, plan again.
        char at[96];
        std::snprintf(at, sizeof at, " at (%.1f, %.1f, %.1f)%s", body.Position().x,
                      body.Position().y, body.Position().z,
                      Visible("doorOpenClose_BTN") ? ", a door ahead" : "");
        Note("stuck on the way to " + target.Name() + at);
        hands_.Move({});
        const Vec3 here = body.Position();
        // Close to where the last arrival fell short: near enough to see it from.
        Vec3 left = corners.back() - here;
        left.y = 0;
        if (left.Length() < 1.2f) return true;
        // A door just opened here does not want its button again: that would shut it.
        const bool pressedHere = Vec3::Distance(here, lastDoorPress_) < 2.0f &&
                                 runtime_.GetClock().Time() - lastDoorTime_ < 8.0;
        if (Visible("doorOpenClose_BTN") && !pressedHere) {
          // The task-complete panel may stand over the door button: a person answers it then.
          if (!hands_.Press("doorOpenClose_BTN") && Visible("taskCompleteAdAlertPanel") &&
              Press("TaskCompleteContinueButton"))
            Press("doorOpenClose_BTN");
          lastDoorPress_ = here;
          lastDoorTime_ = runtime_.GetClock().Time();
          for (int f = 0; f < 60; ++f) Frame();
        } else {
          // Step back and to a side, then find the way again.
          hands_.Move({(attempt % 2) ? 1.0f : -1.0f, -1});
          for (int f = 0; f < 20; ++f) Frame();
          hands_.Move({0, -1});
          for (int f = 0; f < 20; ++f) Frame();
        }
        replan = true;
      }
    }
    hands_.Move({});
    if (!replan) return true;
  }
  return false;
}

bool Autoplayer::Do(const AutoplayStep& step) {
  const char* button = step.action == AutoplayStep::Action::kTake  ? "pickUpHand_BTN"
                       : step.action == AutoplayStep::Action::kUse ? "performTask_BTN"
                                                                   : "doorOpenClose_BTN";
  for (int attempt = 0; attempt < 6; ++attempt) {
    Scene* scene = runtime_.ActiveScene();
    SceneObject* target = scene ? finder_.Find(*scene, step.object) : nullptr;
    if (!target) return false;
    if (step.action == AutoplayStep::Action::kTake && !target->ActiveInHierarchy()) return true;
    if (!GoTo(*target)) continue;
    if (!Aim(*target)) {
      Note("cannot aim at " + step.object);
      continue;
    }
    if (step.action == AutoplayStep::Action::kOpen) {
      // The probe keeps the last door it saw: a glance at the floor first, as a person's would.
      if (PlayerHandler* p = Player(); p && p->rigidbodyFirstPersonController) {
        hands_.Look({0, -60 / p->rigidbodyFirstPersonController->lookSensitivity});
        Frame();
        Frame();
        Aim(*target);
      }
    }
    if (!Visible(button)) {
      Note(std::string("no ") + button + " for " + step.object);
      continue;
    }
    Press(button);
    for (int f = 0; f < 30; ++f) Frame();
    if (step.action == AutoplayStep::Action::kTake && target->ActiveInHierarchy()) continue;
    return true;
  }
  return false;
}

AutoplayResult Autoplayer::Play(double limit) {
  limit_ = limit;
  const auto done = [&] {
    result_.gameSeconds = runtime_.GetClock().Time();
    return result_;
  };
  // The menu: Play, the mode, the first level, the objective's OK.
  if (!WaitFor("PlayButton", 10) || !Press("PlayButton")) return done();
  Frame();
  if (!Press(ghost_ ? "GhostModeButton" : "EnemyModeButton")) return done();
  Frame();
  if (!Press("LevelButton0")) return done();
  if (!WaitFor("ObjectiveOKButton", 10) || !Press("ObjectiveOKButton")) return done();
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    if (runtime_.GetClock().Time() > limit_) return done();
    if (!Do(steps_[i])) {
      // Try the step again later from wherever the player is now.
      if (runtime_.GetClock().Time() > limit_) return done();
      --i;
      for (int f = 0; f < 30; ++f) Frame();
    }
  }
  while (runtime_.GetClock().Time() < limit_ && !Visible("wonDialogue")) Frame();
  result_.won = Visible("wonDialogue");
  return done();
}

}  // namespace lh::app

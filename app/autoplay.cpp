#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>

#include "app/panel_check.h"
#include "app/viewpoint.h"
#include "characters/enemy_controller.h"
#include "characters/player_handler.h"
#include "engine/ads/ad_networks.h"
#include "engine/core/json_text.h"
#include "engine/core/text_file.h"
#include "level/game_manager.h"
#include "platform/input.h"
#include "platform/navigation.h"
#include "platform/ui.h"
#include "puzzle/door_controller.h"

namespace lh::app {

namespace {

bool ReadStep(const nlohmann::json& s, const std::string& place, AutoplayStep& step,
              std::string& error) {
  if (!s.is_object() || s.size() != 1 || !s.begin().value().is_string()) {
    error = place + ": a step is {\"take\"|\"use\"|\"open\": \"<object name>\"}";
    return false;
  }
  const std::string verb = s.begin().key();
  step = {AutoplayStep::Action::kTake, s.begin().value().get<std::string>()};
  if (verb == "use")
    step.action = AutoplayStep::Action::kUse;
  else if (verb == "open")
    step.action = AutoplayStep::Action::kOpen;
  else if (verb != "take") {
    error = place + ": unknown step \"" + verb + "\"";
    return false;
  }
  return true;
}

}  // namespace

bool ReadAutoplayRoad(const std::filesystem::path& file, std::vector<AutoplayLeg>& road,
                      std::string& error) {
  std::string text, why;
  if (!ReadTextFile(file, 1 << 20, text, why)) {
    error = "cannot read \"" + file.string() + "\": " + why;
    return false;
  }
  nlohmann::json doc;
  try {
    doc = ParseJsonText(text, file.string());
  } catch (const JsonError& e) {
    error = e.what();
    return false;
  }
  if (!doc.is_object() || !doc.contains("steps") || !doc["steps"].is_array()) {
    error = file.string() + ": not a list of \"steps\"";
    return false;
  }
  road.clear();
  for (std::size_t i = 0; i < doc["steps"].size(); ++i) {
    const auto& s = doc["steps"][i];
    const auto place = file.string() + ": steps[" + std::to_string(i) + "]";
    AutoplayLeg leg;
    if (s.is_object() && s.size() == 1 && s.contains("anyOrder")) {
      const auto& runs = s["anyOrder"];
      if (!runs.is_array() || runs.empty()) {
        error = place + ": \"anyOrder\" is a list of runs of steps";
        return false;
      }
      for (std::size_t r = 0; r < runs.size(); ++r) {
        const auto at = place + ".anyOrder[" + std::to_string(r) + "]";
        if (!runs[r].is_array() || runs[r].empty()) {
          error = at + ": a run is a list of steps";
          return false;
        }
        std::vector<AutoplayStep> run(runs[r].size());
        for (std::size_t k = 0; k < run.size(); ++k)
          if (!ReadStep(runs[r][k], at + "[" + std::to_string(k) + "]", run[k], error))
            return false;
        leg.anyOrder.push_back(std::move(run));
      }
    } else {
      AutoplayStep step;
      if (!ReadStep(s, place, step, error)) return false;
      leg.anyOrder.push_back({std::move(step)});
    }
    road.push_back(std::move(leg));
  }
  return true;
}

Autoplayer::Autoplayer(Runtime& runtime, AutoplayHands& hands, AutoplayOptions options,
                       std::vector<AutoplayLeg> road)
    : runtime_(runtime),
      hands_(hands),
      follower_(runtime, *this),
      sense_(runtime),
      options_(options),
      road_(std::move(road)),
      rng_(options.seed * 0x9E3779B97F4A7C15ull + 0x5851F42D4C957F2Dull),
      invariants_(runtime) {}

namespace {
constexpr double kRememberEnemy = 60;  // seconds a careful player keeps in mind where it was
constexpr float kNearEnemy = 12;       // a place this near where it was is not the place to begin
constexpr float kAnotherWay = 4;       // steps off a way that failed, to come at it from elsewhere
}  // namespace

std::vector<std::vector<std::vector<AutoplayStep>>> Autoplayer::Route() {
  std::vector<std::vector<std::vector<AutoplayStep>>> legs;
  for (AutoplayLeg leg : road_) {
    std::shuffle(leg.anyOrder.begin(), leg.anyOrder.end(), rng_);
    legs.push_back(std::move(leg.anyOrder));
  }
  return legs;
}

std::size_t Autoplayer::NextRun(const std::vector<std::vector<AutoplayStep>>& runs) {
  // A careful player who knows where the enemy was, not long ago, begins with what lies away
  // from it (it may still stand there, silent, since a door opened).
  if (!Careful() || runs.size() < 2 || !sense_.EverPerceived() ||
      sense_.SinceKnown() > kRememberEnemy)
    return 0;
  Scene* scene = runtime_.ActiveScene();
  const auto away = [&](const std::vector<AutoplayStep>& run) {
    SceneObject* o = scene ? finder_.Find(*scene, run.front().object) : nullptr;
    return o ? Vec3::Distance(o->Position(), sense_.LastKnown()) : 0.0f;
  };
  if (away(runs[0]) > kNearEnemy) return 0;
  std::size_t best = 0;
  for (std::size_t i = 1; i < runs.size(); ++i)
    if (away(runs[i]) > away(runs[best])) best = i;
  return best;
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

namespace {
constexpr double kGiveUpCaught = 30;  // real seconds: the offer comes at 6, a video lasts 5
}  // namespace

void Autoplayer::Frame() {
  // What a person answers on the way: the offer of a video after a catch, the ghost-mode ad, the
  // panel that says a door opened.
  if (!AdShowing()) {
    if (Visible("watchVideoPanel")) hands_.Press("WatchVideoButton");
    if (options_.ghost && Visible("adPanel")) hands_.Press("GhostModeAdButton");
    if (Visible("TaskCompleteContinueButton") && hands_.Press("TaskCompleteContinueButton"))
      ++result_.continues;
  }
  if (hands_.Gone()) limit_ = -1;  // every loop below ends
  // A catch is the enemy's strike; a revive, the controls coming back after one.
  const bool caught = Caught() && !Visible("EndingCutScene");
  // No video to be had after a catch: the no-ads panel's OK, and the level is lost (the failed
  // level's dialogue offers Home and Restart); the play ends there. So it does when still caught
  // long after the offer.
  const double now = runtime_.GetClock().RealTime();
  if (caught && !wasCaught_) caughtAt_ = now;
  if (!AdShowing() && Visible("noAdsAvailablePanel")) hands_.Press("NoAdsCloseButton");
  if (Visible("failDialogue") && limit_ >= 0) {
    Note("the level is lost");
    limit_ = -1;
  }
  if (caught && now - caughtAt_ > kGiveUpCaught) limit_ = -1;
  if (!caught && wasCaught_) {
    ++result_.revives;
    trail_.clear();  // revived somewhere else: the way back is not known from here
  }
  if (caught && !wasCaught_) {
    if (const PlayerHandler* p = ThePlayer()) {
      char at[64];
      const Vec3 where = p->Object().Position();
      std::snprintf(at, sizeof at, "caught at (%.1f, %.1f, %.1f)", where.x, where.y, where.z);
      Note(at);
    }
  }
  const bool revived = !caught && wasCaught_;
  wasCaught_ = caught;
  if (revived && options_.stillAfterRevive > 0) StandStillAfterRevive();
  hands_.Frame();
  std::string broke = invariants_.Check();
  if (broke.empty()) broke = BrokenPanelRule(runtime_);
  if (!broke.empty() && result_.broken.empty()) {
    result_.broken = broke + " (frame " + std::to_string(runtime_.GetClock().FrameCount()) + ")";
    Note("stopped: " + result_.broken);
    limit_ = -1;  // every loop below ends
  }
  sense_.Update();
  if (Careful()) RememberTrail();
  Tally();
}

void Autoplayer::StandStillAfterRevive() {
  const int seen = result_.detections;
  const int struck = result_.catches;
  const double until = runtime_.GetClock().Time() + options_.stillAfterRevive;
  hands_.Move({0, 0});
  while (runtime_.GetClock().Time() < until && !hands_.Gone() && result_.detections == seen &&
         result_.catches == struck) {
    hands_.Frame();
    sense_.Update();
    Tally();
  }
  char line[96];
  if (result_.detections == seen && result_.catches == struck)
    std::snprintf(line, sizeof line, "not found standing still %.0f s after a revive",
                  options_.stillAfterRevive);
  else
    std::snprintf(line, sizeof line, "found standing still after a revive");
  Note(line);
}

// The report's figures; nothing here steers the play. They are measured from outside it: where
// the enemy stood when it spotted the player, how long before that its steps were first heard,
// how long from its sting to its strike, and whether a chase ended without one.
void Autoplayer::Tally() {
  const MemoryLog& log = runtime_.GetLog();
  const double now = runtime_.GetClock().Time();
  const EnemyController* hunter = EnemyController::instance();
  const PlayerHandler* p = ThePlayer();
  // A warning lasts while the steps are heard, a stride's gap and all.
  if (sense_.Heard() && !warned_) warnedAt_ = now;
  warned_ = sense_.SinceHeard() < 1.0;
  for (logSeen_ = std::max(logSeen_, log.FirstKept()); logSeen_ < log.Written(); ++logSeen_) {
    char line[160];
    if (log.Line(logSeen_) == "Attacking Player") {
      ++result_.catches;
      std::snprintf(line, sizeof line, "struck %.2f s after the sting", now - stingAt_);
      if (chasing_) Note(line);
      chasing_ = false;
    }
    if (log.Line(logSeen_) == "Player Detected") {
      ++result_.detections;
      stingAt_ = now;
      chasing_ = true;
      if (hunter && p) {
        const Vec3 at = hunter->Object().Position();
        const float from = Vec3::Distance(at, p->Object().Position());
        const double warning = now - warnedAt_;
        std::snprintf(line, sizeof line, "seen at (%.1f, %.1f, %.1f) from %.1f units, %s", at.x,
                      at.y, at.z, from,
                      warnedAt_ > -1e8 && warning < 60 ? "" : "no steps heard before");
        std::string text = line;
        if (warnedAt_ > -1e8 && warning < 60) {
          std::snprintf(line, sizeof line, "steps heard %.1f s before", warning);
          text += line;
        }
        Note(text);
      }
    }
  }
  if (chasing_ && hunter && !hunter->isPlayerDetected && !Caught()) {
    chasing_ = false;
    Note("escaped a chase");
  }
  Scene* scene = runtime_.ActiveScene();
  SceneObject* enemy = scene ? finder_.Find(*scene, "Enemy") : nullptr;
  if (enemy && enemy->ActiveInHierarchy() && p)
    result_.enemyAwakeSeconds += runtime_.GetClock().DeltaTime();
}

bool Autoplayer::WaitFor(const std::string& name, double seconds) {
  const double end = runtime_.GetClock().RealTime() + seconds;
  while (runtime_.GetClock().RealTime() < end) {
    if (Visible(name)) return true;
    Frame();
  }
  return Visible(name);
}

bool Autoplayer::Aim(SceneObject& target) {
  for (int i = 0; i < 30; ++i) {
    PlayerHandler* p = ThePlayer();
    if (!p || !p->playerCamera || !p->rigidbodyFirstPersonController) return false;
    RigidbodyFirstPersonController& c = *p->rigidbodyFirstPersonController;
    hands_.Move({});
    const Vec3 to = AimPoint(target) - p->playerCamera->Position();
    const float yaw = WrapDegrees(YawOf(to) - YawOf(p->Object().Forward()));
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
WalkResult Autoplayer::GoTo(SceneObject& target) {
  const auto viewSpot = [&](Vec3& feet) {
    PlayerHandler* p = ThePlayer();
    Vec3 body;
    if (p && FindViewSpot(runtime_, *p, target, body, &feet)) return true;
    Note("no place to see " + target.Name() + " from");
    return false;
  };
  return follower_.WalkTo(viewSpot, target.Name(), limit_, true);
}

bool Autoplayer::Do(const AutoplayStep& step) {
  const char* button = step.action == AutoplayStep::Action::kTake  ? "pickUpHand_BTN"
                       : step.action == AutoplayStep::Action::kUse ? "performTask_BTN"
                                                                   : "doorOpenClose_BTN";
  // Times it got out of the way: where the thing lay near the enemy, and what it heard at a
  // doorway on the way (kept apart, so that the one does not use up the other).
  int evasions = 0, heardAtDoorways = 0;
  for (int attempt = 0; attempt < 6; ++attempt) {
    if (runtime_.GetClock().Time() > limit_) return false;
    Scene* scene = runtime_.ActiveScene();
    SceneObject* target = scene ? finder_.Find(*scene, step.object) : nullptr;
    if (!target) return false;
    if (step.action == AutoplayStep::Action::kTake && !target->ActiveInHierarchy()) return true;
    if (Careful()) {
      // Now and then a careful person stops to listen, or looks round, before going on.
      const double whim = Uniform(0, 1);
      if (whim < 0.1)
        Pause(Uniform(0.5, 1.5));
      else if (whim < 0.2)
        LookAround();
    }
    // Not toward where the enemy was just heard, unless it is going away: out of its way first.
    if (Careful() && evasions < 8 && NearTheEnemy(target->Position())) {
      ++evasions;
      --attempt;
      Evade();
      continue;
    }
    const WalkResult walked = GoTo(*target);
    if (walked == WalkResult::kInterrupted && atDoorway_) {
      // Stopped at a doorway to listen: on through it, or out of the way first.
      atDoorway_ = false;
      --attempt;
      if (ListenAtDoorway() && heardAtDoorways < 8) {
        ++heardAtDoorways;
        Evade();
      }
      continue;
    }
    if (walked == WalkResult::kInterrupted && evasions < 8) {
      ++evasions;
      --attempt;  // not a failed try: the way was given up for the enemy
      Evade();
      continue;
    }
    if (walked != WalkResult::kArrived) continue;
    if (!Aim(*target)) {
      Note("cannot aim at " + step.object);
      continue;
    }
    if (step.action == AutoplayStep::Action::kOpen) {
      // The probe keeps the last door it saw: a glance at the floor first, as a person's would.
      if (PlayerHandler* p = ThePlayer(); p && p->rigidbodyFirstPersonController) {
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

void Autoplayer::TryAnotherWay() {
  PlayerHandler* p = ThePlayer();
  Navigation* nav = runtime_.Engine().navigation;
  Vec3 feet, there;
  if (!p || !nav || Caught() || !FeetOnMesh(runtime_, *p, feet)) return;
  // An open leaf right before the player, one that keeps them in (a hiding place's, swung in):
  // swung shut and open again, it stands aside.
  const SceneObject* seen = p->secondaryItem.get();
  const DoorController* door = seen ? seen->GetComponent<DoorController>() : nullptr;
  if (door && door->isOpen && Visible("doorOpenClose_BTN")) {
    for (int press = 0; press < 2; ++press) {
      Press("doorOpenClose_BTN");
      for (int f = 0; f < 70; ++f) Frame();
    }
  }
  const float turn = static_cast<float>(Uniform(0, 360));
  const Vec3 dir = Quat::AngleAxis(turn, Vec3::Up()) * Vec3::Forward();
  if (!nav->SamplePosition(feet + dir * kAnotherWay, 2.0f, there)) return;
  follower_.WalkTo(
      [&](Vec3& goal) {
        goal = there;
        return true;
      },
      "another way", std::fmin(limit_, runtime_.GetClock().Time() + 8), false);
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
  if (!Press(options_.ghost ? "GhostModeButton" : "EnemyModeButton")) return done();
  Frame();
  if (!Press("LevelButton0")) return done();
  if (!WaitFor("ObjectiveOKButton", 10) || !Press("ObjectiveOKButton")) return done();
  for (auto& runs : Route()) {
    while (!runs.empty()) {
      const std::size_t next = NextRun(runs);
      const std::vector<AutoplayStep> run = std::move(runs[next]);
      runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(next));
      for (const AutoplayStep& step : run) {
        // A step that fails is tried again later from wherever the player is now.
        while (!Do(step)) {
          if (runtime_.GetClock().Time() > limit_) return done();
          for (int f = 0; f < 30; ++f) Frame();
          TryAnotherWay();
        }
        if (runtime_.GetClock().Time() > limit_) return done();
      }
    }
  }
  while (runtime_.GetClock().Time() < limit_ && !Visible("wonDialogue")) Frame();
  result_.won = Visible("wonDialogue") && result_.broken.empty();
  return done();
}

}  // namespace lh::app

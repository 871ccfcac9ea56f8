/*
 * Plays keyed poses on scene objects through a small state machine, stepped once per frame. The
 * system collects the scene's controllers and calls Advance on each live one. Advance moves the
 * state's clock, fires the events passed, looks for a transition and writes the resulting position
 * and rotation to the object. Parameters set from outside wait in params_ until a transition's
 * conditions read them. Ready has to succeed before a state is played, and during a blend two
 * states play side by side, in current_ and next_.
 */
#include "engine/animation/animation_system.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/animation.h"

namespace lh {

namespace {

const std::string kNoState;

// A state's length as the clock uses it: never zero, so normalised times stay finite.
double LengthOf(const AnimationState& s) {
  // A state of length 0 counts as 1e-6 s: after one step of 0.016 s its normalised time is 16000,
  // so an exit time of 1 has long passed.
  return s.length > 1e-6f ? static_cast<double>(s.length) : 1e-6;
}

// A looping state of next to no length plays as one that does not loop; FireEvents would otherwise
// run thousands of cycles in a frame.
bool Loops(const AnimationState& s) {
  return s.loop && s.length > 1e-6f;
}

bool FromAny(const AnimationTransition& t) {
  return t.from.empty() || t.from == "*";
}

AnimationKey Blend(const AnimationKey& a, const AnimationKey& b, float w) {
  return {0, Vec3::Lerp(a.localPosition, b.localPosition, w),
          Quat::Slerp(a.localRotation, b.localRotation, w)};
}

}  // namespace

// ---- AnimationController ----

void AnimationController::Awake() {
  Ready();
}

// Takes over the description on the first call that finds states; until then each call returns
// false and the next one tries again. Parameters are taken even without states, and a name already
// held is skipped, so a value set early survives the retries and the first of two equal names
// wins.
bool AnimationController::Ready() {
  if (ready_) return current_.state >= 0;
  for (const AnimationParameter& p : parameters)
    if (!FindParam(p.name)) params_.push_back({p.name, p.kind, p.defaultValue});
  if (states.empty()) return false;  // a description still to come
  ready_ = true;

  for (AnimationState& s : states) {
    // Pose searches the keys by halving and needs them in time order. Keys of equal time stay as
    // written, and the later one holds from that time on.
    std::stable_sort(s.keys.begin(), s.keys.end(),
                     [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
    if (!(s.length > 0)) Warn("length:" + s.name, "state \"" + s.name + "\" has no length");
    for (const AnimationEvent& e : s.events)
      if (e.time < 0 || e.time > s.length)
        Warn("event:" + s.name + ":" + e.handler,
             "event \"" + e.handler + "\" of state \"" + s.name + "\" lies outside the state");
  }
  for (const AnimationTransition& t : transitions) {
    const std::string label =
        "transition " + (FromAny(t) ? std::string("*") : t.from) + " -> " + t.to;
    if ((!FromAny(t) && FindState(t.from) < 0) || FindState(t.to) < 0)
      Warn(label, label + " names a state that does not exist");
    for (const AnimationCondition& c : t.conditions)
      if (!FindParam(c.parameter))
        Warn(label + ":" + c.parameter,
             label + " waits for parameter \"" + c.parameter + "\", which does not exist");
  }
  int first = 0;
  if (!defaultState.empty()) {
    first = FindState(defaultState);
    if (first < 0) {
      Warn("default", "default state \"" + defaultState + "\" does not exist; starting in \"" +
                          states.front().name + "\"");
      first = 0;
    }
  }
  current_ = {first, 0, true};
  return true;
}

// The key stands for the problem and is remembered, so a fault met on every frame is logged once
// per controller.
void AnimationController::Warn(std::string_view key, const std::string& line) {
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.emplace_back(key);
  Engine().log->Write("AnimationController on \"" + Object().Path() + "\": " + line);
}

// Serves the setters. It calls Ready so that a parameter can be set before Awake, and gives null
// with a warning for an unknown name or the wrong kind.
AnimationController::Param* AnimationController::FindParam(std::string_view name,
                                                           AnimationParameter::Kind kind) {
  Ready();
  for (Param& p : params_)
    if (p.name == name) {
      if (p.kind == kind) return &p;
      Warn("kind:" + std::string(name),
           "parameter \"" + std::string(name) + "\" is " +
               (p.kind == AnimationParameter::Kind::kBool ? "a boolean" : "a trigger") + ", not " +
               (kind == AnimationParameter::Kind::kBool ? "a boolean" : "a trigger"));
      return nullptr;
    }
  Warn("param:" + std::string(name), "parameter \"" + std::string(name) + "\" does not exist");
  return nullptr;
}

// Ready uses this overload while params_ is still being filled, so it must not call Ready itself.
// It ignores the kind and does not warn.
const AnimationController::Param* AnimationController::FindParam(std::string_view name) const {
  for (const Param& p : params_)
    if (p.name == name) return &p;
  return nullptr;
}

int AnimationController::FindState(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

void AnimationController::SetBool(std::string_view name, bool value) {
  if (Param* p = FindParam(name, AnimationParameter::Kind::kBool)) p->value = value;
}

// Answers for a trigger too: true while it is set and no transition has used it up.
bool AnimationController::GetBool(std::string_view name) const {
  if (const Param* p = FindParam(name)) return p->value;
  // Not taken yet (the controller has not started): the declared default.
  for (const AnimationParameter& p : parameters)
    if (p.name == name) return p.defaultValue;
  return false;
}

void AnimationController::SetTrigger(std::string_view name) {
  if (Param* p = FindParam(name, AnimationParameter::Kind::kTrigger)) p->value = true;
}

void AnimationController::ResetTrigger(std::string_view name) {
  if (Param* p = FindParam(name, AnimationParameter::Kind::kTrigger)) p->value = false;
}

bool AnimationController::IsInTransition(int layer) const {
  return layer == 0 && next_.state >= 0;
}

const std::string& AnimationController::CurrentState() const {
  return current_.state >= 0 ? states[static_cast<std::size_t>(current_.state)].name : kNoState;
}

const std::string& AnimationController::NextState() const {
  return next_.state >= 0 ? states[static_cast<std::size_t>(next_.state)].name : kNoState;
}

// Whole cycles count: a looping state of length 2 that has played for 5 s gives 2.5.
float AnimationController::NormalizedTime() const {
  if (current_.state < 0) return 0;
  return static_cast<float>(current_.time /
                            LengthOf(states[static_cast<std::size_t>(current_.state)]));
}

bool AnimationController::Holds(const AnimationTransition& t) {
  const AnimationState& from = states[static_cast<std::size_t>(current_.state)];
  // An any-state transition into the state already playing is refused, or it would restart that
  // state on each step its conditions held. One that names the same state at both ends is allowed.
  if (FromAny(t) ? t.to == from.name : t.from != from.name) return false;
  // The time is not wrapped, so in a looping state an exit time of 0.75 holds from that point of
  // the first cycle onwards, not once per cycle.
  if (t.hasExitTime && current_.time / LengthOf(from) < static_cast<double>(t.exitTime))
    return false;
  for (const AnimationCondition& c : t.conditions) {
    const Param* p = FindParam(c.parameter);
    if (!p) return false;
    // A trigger has to be set, whatever value the condition gives; a boolean has to equal that
    // value.
    if (p->kind == AnimationParameter::Kind::kTrigger ? !p->value : p->value != c.value)
      return false;
  }
  return FindState(t.to) >= 0;
}

void AnimationController::Advance(float dt) {
  if (!Ready()) return;
  const double step = static_cast<double>(dt) * static_cast<double>(speed > 0 ? speed : 0);
  if (!(step > 0)) return;  // held: no time passes, nothing changes

  // No transition is looked for during a blend, nor in the step that ends it; a trigger set
  // meanwhile stays set for the next step.
  if (next_.state >= 0) {
    Play(current_, step);
    Play(next_, step);
    transitionTime_ += step;
    if (transitionTime_ >= transitionDuration_) {
      // The state entered keeps the time it has played: a 0.25 s blend stepped by 0.1 s ends at
      // 0.3 s, and the state goes on from 0.3.
      current_ = next_;
      next_ = {};
    }
  } else {
    Play(current_, step);
    // List order is priority: the first transition that holds is taken. The state has played by
    // now, so a trigger set by its own events counts in this step.
    for (std::size_t i = 0; i < transitions.size(); ++i) {
      if (!Holds(transitions[i])) continue;
      const AnimationTransition& t = transitions[i];
      for (const AnimationCondition& c : t.conditions)
        for (Param& p : params_)
          if (p.name == c.parameter && p.kind == AnimationParameter::Kind::kTrigger)
            p.value = false;  // a trigger is used up by the transition it fires
      const Playing target{FindState(t.to), 0, true};
      if (t.duration > 0) {
        next_ = target;
        transitionTime_ = 0;
        transitionDuration_ = t.duration;
        // ApplyPose blends from this when the state being left has no keys.
        blendFrom_ = {0, Object().LocalPosition(), Object().LocalRotation()};
      } else {
        current_ = target;
      }
      break;
    }
  }
  ApplyPose();
}

void AnimationController::Play(Playing& p, double dt) {
  const double from = p.time;
  const bool fromStart = p.fresh;
  p.time += dt;
  p.fresh = false;
  FireEvents(p.state, from, p.time, fromStart);
}

// Sends the events later than from and no later than to, so adjoining steps do not send the same
// one twice; fromStart lets in an event at time 0. Example: a looping state of length 1 with an
// event at 0.25, stepped from 0.9 to 2.3, covers cycles 0 to 2 and sends it at 1.25 and 2.25.
void AnimationController::FireEvents(int state, double from, double to, bool fromStart) {
  const auto index = static_cast<std::size_t>(state);
  if (states[index].events.empty()) return;
  const double length = LengthOf(states[index]);
  const auto due = [&](double at) { return (at > from || (fromStart && at >= from)) && at <= to; };
  // One pass per cycle the state played through (once for a state that does not loop).
  const double lastCycle = Loops(states[index]) ? std::floor(to / length) : 0;
  for (double cycle = Loops(states[index]) ? std::floor(from / length) : 0; cycle <= lastCycle;
       ++cycle) {
    // By index, and looked up again after each call: a handler may change this controller.
    for (std::size_t i = 0; index < states.size() && i < states[index].events.size(); ++i) {
      const AnimationEvent& e = states[index].events[i];
      if (e.time < 0 || e.time > states[index].length || !due(cycle * length + e.time)) continue;
      // Copied, because the handler may change the list that e points into.
      const std::string handler = e.handler;
      if (!Object().SendMessage(handler))
        Warn("handler:" + handler, "no component has a handler \"" + handler +
                                       "\" for the event of state \"" + states[index].name + "\"");
    }
  }
}

bool AnimationController::Pose(const Playing& p, AnimationKey& out) const {
  const AnimationState& s = states[static_cast<std::size_t>(p.state)];
  if (s.keys.empty()) return false;
  double t = p.time;
  if (Loops(s)) t = std::fmod(t, LengthOf(s));
  const auto at = static_cast<float>(std::min(t, static_cast<double>(s.length)));
  const auto after = std::upper_bound(s.keys.begin(), s.keys.end(), at,
                                      [](float v, const AnimationKey& k) { return v < k.time; });
  // Outside the keys the nearest one holds, so a loop does not blend from its last key back to its
  // first. Between keys at 0 and 0.5, time 0.125 gives a weight of 0.25.
  if (after == s.keys.begin()) {
    out = s.keys.front();
  } else if (after == s.keys.end()) {
    out = s.keys.back();
  } else {
    const AnimationKey& a = *(after - 1);
    const AnimationKey& b = *after;
    const float span = b.time - a.time;
    out = Blend(a, b, span > 0 ? (at - a.time) / span : 1.0f);
  }
  return true;
}

// When no playing state has keys the object is not written at all, so a position set elsewhere
// stays.
void AnimationController::ApplyPose() {
  AnimationKey pose;
  if (next_.state < 0) {
    if (!Pose(current_, pose)) return;
  } else {
    AnimationKey from = blendFrom_, to;
    const bool hasFrom = Pose(current_, from);
    const bool hasTo = Pose(next_, to);
    if (!hasFrom && !hasTo) return;
    if (!hasTo) to = from;  // the state entered does not move the object
    const double w = transitionDuration_ > 0 ? transitionTime_ / transitionDuration_ : 1;
    pose = Blend(from, to, static_cast<float>(std::min(w, 1.0)));
  }
  Object().SetLocalPosition(pose.localPosition);
  Object().SetLocalRotation(pose.localRotation);
}

// ---- AnimationSystem ----

void AnimationSystem::FrameStep() {
  if (!scene_) return;
  const float dt = clock_.DeltaTime();
  if (scene_->CreatedVersion() != seenVersion_) {
    seenVersion_ = scene_->CreatedVersion();
    controllers_.clear();
    for (Component* c : scene_->CreatedComponents())
      if (typeid(*c) == typeid(AnimationController))
        controllers_.push_back(static_cast<AnimationController*>(c));
  }
  // Controllers created by this frame's events start with the next frame (the list is not
  // rebuilt before then); destroyed ones leave it at the end of the frame, with the scene's.
  const std::size_t count = controllers_.size();
  for (std::size_t i = 0; i < count; ++i) {
    AnimationController& c = *controllers_[i];
    // Asked at each controller's turn, so one that an earlier controller's event has just disabled
    // does not advance.
    if (c.IsActiveAndEnabled()) c.Advance(dt);
  }
}

void InstallAnimation(Runtime& runtime) {
  runtime.AddSystem<AnimationSystem>(runtime.GetClock());
}

}  // namespace lh

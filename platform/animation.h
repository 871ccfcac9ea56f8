#pragma once
// Animation controllers: parameters, states, timed transitions and events, described as data.
//
// Each state lasts `length` seconds (looping or holding its last pose) and may drive its object's
// local position and rotation through keyframes, so a door really swings on its hinge and its
// collider goes with it. Transitions leave a state when their conditions hold (a boolean equals a
// value, a trigger is set) and, if `hasExitTime`, once the state has played to `exitTime`
// (fraction of its length); a transition takes `duration` seconds, during which the base layer
// "is in a transition" and the pose blends. An event at a time of a state calls the named public
// handler on the object's components, once each time the state plays past that time.
// Controllers advance with game time: paused at time scale 0.
//
// The finer points: a transition that fires uses up the triggers it waited for; a trigger no
// transition uses stays set. A transition under way runs to its end (none interrupts it), and
// both states play on meanwhile, events included. A transition from any state never re-enters
// the state it would leave. Parameter changes take effect at the next animation step of the
// frame, so IsInTransition turns true only then. A disabled controller, or one on an inactive
// object, is held where it was and goes on from there.

#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/scene_object.h"

namespace lh {

struct AnimationKey {
  float time = 0;
  Vec3 localPosition{};
  Quat localRotation{};
};

struct AnimationEvent {
  float time = 0;
  std::string handler;
};

struct AnimationState {
  std::string name;
  float length = 1;
  bool loop = false;
  std::vector<AnimationKey> keys;  // empty: the state does not move the object
  std::vector<AnimationEvent> events;
  // How the limbs of a figure it moves are drawn in this state: a stride of `limbStride` degrees
  // either way, `limbPace` radians of the stride a second (the arms swing 0.8 of it); or, when
  // `limbStrike` is set, the arms raised up to that many degrees and down again over the state,
  // the legs still. None of it: the limbs hang still.
  float limbStride = 0;
  float limbPace = 0;
  float limbStrike = 0;
};

struct AnimationCondition {
  std::string parameter;
  bool value = true;  // for a boolean; a trigger condition needs the trigger set
};

struct AnimationTransition {
  std::string from;  // "" or "*": from any state
  std::string to;
  std::vector<AnimationCondition> conditions;
  float duration = 0.25f;
  bool hasExitTime = false;
  float exitTime = 1;
};

struct AnimationParameter {
  enum class Kind { kBool, kTrigger };
  std::string name;
  Kind kind = Kind::kBool;
  bool defaultValue = false;
};

class AnimationController final : public Component {
 public:
  std::vector<AnimationParameter> parameters;
  std::vector<AnimationState> states;
  std::vector<AnimationTransition> transitions;  // tried in this order; the first that holds wins
  std::string defaultState;                      // empty: the first state
  float speed = 1;

  // Unknown parameter names are ignored (and logged once).
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsInTransition(int layer = 0) const;
  const std::string& CurrentState() const;  // the state being left, during a transition
  const std::string& NextState() const;     // the state being entered; empty outside transitions
  float NormalizedTime() const;             // of the current state; above 1 once a loop has wrapped

  // Advances by `dt` seconds of game time (the animation system calls this every frame).
  void Advance(float dt);

 protected:
  void Awake() override;

 private:
  struct Param {
    std::string name;
    AnimationParameter::Kind kind;
    bool value;
  };
  struct Playing {
    int state = -1;
    double time = 0;    // seconds since the state was entered
    bool fresh = true;  // nothing played yet: an event at time 0 is still ahead
  };
  bool Ready();  // takes the description once there are states; false while there are none
  Param* FindParam(std::string_view name, AnimationParameter::Kind kind);
  const Param* FindParam(std::string_view name) const;
  int FindState(std::string_view name) const;
  bool Holds(const AnimationTransition& t);
  void Play(Playing& p, double dt);
  bool Pose(const Playing& p, AnimationKey& out) const;
  void ApplyPose();
  void FireEvents(int state, double from, double to, bool fromStart);
  void Warn(std::string_view key, const std::string& line);  // logs once per key

  std::vector<Param> params_;
  bool ready_ = false;
  Playing current_;
  Playing next_;  // target of the transition under way
  double transitionTime_ = 0;
  double transitionDuration_ = 0;
  AnimationKey blendFrom_;  // the object's pose when the transition began
  std::vector<std::string> warned_;
};

}  // namespace lh

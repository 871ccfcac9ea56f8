// The animation controller as a scene file writes it: parameters, states with keys and events,
// transitions.

#include "engine/animation/animation_system.h"
#include "platform/animation.h"
#include "platform/registry.h"

namespace lh {

// The quoted names are what a scene file writes. Keys may stand in any order, since the controller
// sorts them by time.
void DescribeFields(StructFields<AnimationKey>& f) {
  f.Field("time", &AnimationKey::time)
      .Field("localPosition", &AnimationKey::localPosition)
      .Field("localRotation", &AnimationKey::localRotation);
}

// The time is in seconds from the state's start; an event outside 0 to length is reported and does
// not fire.
void DescribeFields(StructFields<AnimationEvent>& f) {
  f.Field("time", &AnimationEvent::time).Field("handler", &AnimationEvent::handler);
}

// The controller's stepping does not read the three limb fields.
void DescribeFields(StructFields<AnimationState>& f) {
  f.Field("name", &AnimationState::name)
      .Field("length", &AnimationState::length)
      .Field("loop", &AnimationState::loop)
      .Field("keys", &AnimationState::keys)
      .Field("events", &AnimationState::events)
      .Field("limbStride", &AnimationState::limbStride)
      .Field("limbPace", &AnimationState::limbPace)
      .Field("limbStrike", &AnimationState::limbStrike);
}

// For a trigger the value is ignored; the trigger only has to be set.
void DescribeFields(StructFields<AnimationCondition>& f) {
  f.Field("parameter", &AnimationCondition::parameter).Field("value", &AnimationCondition::value);
}

// An empty "from" or "*" means any state. A duration of 0 switches at once, and exitTime, in state
// lengths, counts only with hasExitTime.
void DescribeFields(StructFields<AnimationTransition>& f) {
  f.Field("from", &AnimationTransition::from)
      .Field("to", &AnimationTransition::to)
      .Field("conditions", &AnimationTransition::conditions)
      .Field("duration", &AnimationTransition::duration)
      .Field("hasExitTime", &AnimationTransition::hasExitTime)
      .Field("exitTime", &AnimationTransition::exitTime);
}

void DescribeFields(StructFields<AnimationParameter>& f) {
  f.Field("name", &AnimationParameter::name)
      .Field("kind", &AnimationParameter::kind)
      .Field("defaultValue", &AnimationParameter::defaultValue);
}

// An empty defaultState starts in the first state listed, and a speed of 0 or below holds the
// animation.
void RegisterAnimationTypes(Registry& registry) {
  registry.Enum<AnimationParameter::Kind>(
      {{"Bool", AnimationParameter::Kind::kBool}, {"Trigger", AnimationParameter::Kind::kTrigger}});
  registry.Add<AnimationController>("AnimationController")
      .Field("parameters", &AnimationController::parameters)
      .Field("states", &AnimationController::states)
      .Field("transitions", &AnimationController::transitions)
      .Field("defaultState", &AnimationController::defaultState)
      .Field("speed", &AnimationController::speed);
}

}  // namespace lh

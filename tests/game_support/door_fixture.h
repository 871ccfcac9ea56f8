/*
 * Builds a child object ready for door tests: tag, layer and a two-state animation are set up
 * first, and the DoorController is added last and returned. The open pose is a turn of 90 degrees
 * about y.
 */
#pragma once
// A door (or drawer) with an animation controller whose "Open" flag swings it in 0.5 s.

#include <string>

#include "platform/animation.h"
#include "platform/scene_object.h"
#include "puzzle/door_controller.h"

namespace lh::test {

inline DoorController& MakeDoor(SceneObject& parent, const std::string& name,
                                const std::string& tag = "Door") {
  auto& door = parent.CreateChild(name);
  door.SetTag(tag);
  door.SetLayer(9);
  auto& anim = door.AddComponent<AnimationController>();
  anim.parameters = {{"Open", AnimationParameter::Kind::kBool, false}};
  AnimationState shut{"Closed", 1, true, {{0, {}, Quat{}}}, {}};
  AnimationState open{"Opened", 1, true, {{0, {}, Quat::Euler(0, 90, 0)}}, {}};
  anim.states = {shut, open};
  // One transition each way, so clearing the flag swings the door shut again.
  anim.transitions = {{"Closed", "Opened", {{"Open", true}}, 0.5f, false, 1},
                      {"Opened", "Closed", {{"Open", false}}, 0.5f, false, 1}};
  return door.AddComponent<DoorController>();
}

}  // namespace lh::test

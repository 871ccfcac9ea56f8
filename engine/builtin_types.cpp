// Registers every engine component type with the fields a scene file may set.

#include "engine/builtin_types.h"

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace lh {

// Gives a Registry the names a scene file uses for the engine's components and ties each name to a
// C++ member. The work has two layers: the DescribeFields overloads name the members of plain
// value structs, and RegisterEngineTypes adds the component types, each as a chain of calls on the
// builder that Add returns. Field takes a pointer to a data member, while Property and Handler
// take a member function. The compiler checks the member pointers but not the strings, so a C++
// member can be renamed freely while its string must stay as scenes spell it.
void DescribeFields(StructFields<Color>& f) {
  f.Field("r", &Color::r).Field("g", &Color::g).Field("b", &Color::b).Field("a", &Color::a);
}

// A key holds a moment and a local pose made of position and rotation; no name for a scale is
// given here.
void DescribeFields(StructFields<AnimationKey>& f) {
  f.Field("time", &AnimationKey::time)
      .Field("localPosition", &AnimationKey::localPosition)
      .Field("localRotation", &AnimationKey::localRotation);
}

void DescribeFields(StructFields<AnimationEvent>& f) {
  f.Field("time", &AnimationEvent::time).Field("handler", &AnimationEvent::handler);
}

// The keys and events of a state are structs themselves, so a name changed in the overloads above
// changes what is written inside a state too.
void DescribeFields(StructFields<AnimationState>& f) {
  f.Field("name", &AnimationState::name)
      .Field("length", &AnimationState::length)
      .Field("loop", &AnimationState::loop)
      .Field("keys", &AnimationState::keys)
      .Field("events", &AnimationState::events);
}

// No name for a comparison is given, so a condition can state only a parameter and a value.
void DescribeFields(StructFields<AnimationCondition>& f) {
  f.Field("parameter", &AnimationCondition::parameter).Field("value", &AnimationCondition::value);
}

// The exit time and its switch are separate plain fields: setting exitTime does not turn
// hasExitTime on here.
void DescribeFields(StructFields<AnimationTransition>& f) {
  f.Field("from", &AnimationTransition::from)
      .Field("to", &AnimationTransition::to)
      .Field("conditions", &AnimationTransition::conditions)
      .Field("duration", &AnimationTransition::duration)
      .Field("hasExitTime", &AnimationTransition::hasExitTime)
      .Field("exitTime", &AnimationTransition::exitTime);
}

// The words that `kind` may take are registered apart, by the Enum call in RegisterEngineTypes.
void DescribeFields(StructFields<AnimationParameter>& f) {
  f.Field("name", &AnimationParameter::name)
      .Field("kind", &AnimationParameter::kind)
      .Field("defaultValue", &AnimationParameter::defaultValue);
}

namespace {

// The fields every collider shape shares.
template <class T>
TypeBuilder<T> AddCollider(Registry& registry, const char* name) {
  // The pointers below are to members of Collider while the builder is for T, so T has to derive
  // from Collider.
  TypeBuilder<T> type = registry.Add<T>(name);
  type.Field("isTrigger", &Collider::isTrigger)
      .Field("center", &Collider::center)
      .Field("navigationStatic", &Collider::navigationStatic);
  // Handing the builder back lets the caller chain the shape's own fields after the shared ones.
  return type;
}

}  // namespace

void RegisterEngineTypes(Registry& registry) {
  // Physics.
  AddCollider<BoxCollider>(registry, "BoxCollider").Field("size", &BoxCollider::size);
  // Ends up with four names: isTrigger, center and navigationStatic from AddCollider, then radius.
  AddCollider<SphereCollider>(registry, "SphereCollider").Field("radius", &SphereCollider::radius);
  // The radius is bound as a member, but the height goes through InitHeight, so the class's own
  // code takes the value.
  AddCollider<CapsuleCollider>(registry, "CapsuleCollider")
      .Field("radius", &CapsuleCollider::radius)
      .Property("height", &CapsuleCollider::InitHeight);
  AddCollider<MeshCollider>(registry, "MeshCollider")
      .Field("vertices", &MeshCollider::vertices)
      .Field("indices", &MeshCollider::indices);
  // isKinematic goes through SetKinematic instead of a bare write to a member; keep it a Property
  // so that the setter still runs.
  registry.Add<Rigidbody>("Rigidbody")
      .Field("mass", &Rigidbody::mass)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("freezeRotation", &Rigidbody::freezeRotation)
      .Property("isKinematic", &Rigidbody::SetKinematic);

  // Navigation.
  registry.Add<NavAgent>("NavAgent")
      .Field("radius", &NavAgent::radius)
      .Field("height", &NavAgent::height)
      .Field("angularSpeed", &NavAgent::angularSpeed)
      .Field("acceleration", &NavAgent::acceleration)
      .Field("stoppingDistance", &NavAgent::stoppingDistance)
      .Property("speed", &NavAgent::SetSpeed)
      .Property("autoBraking", &NavAgent::SetAutoBraking);
  registry.Add<NavGate>("NavGate")
      .Field("center", &NavGate::center)
      .Field("size", &NavGate::size)
      .Field("closedAtStart", &NavGate::closedAtStart);

  // Animation.
  registry.Enum<AnimationParameter::Kind>(
      {{"Bool", AnimationParameter::Kind::kBool}, {"Trigger", AnimationParameter::Kind::kTrigger}});
  // A parameter's kind is written as "Bool" or "Trigger", the names given just above; a further
  // Kind needs its own pair there before a scene can name it.
  registry.Add<AnimationController>("AnimationController")
      .Field("parameters", &AnimationController::parameters)
      .Field("states", &AnimationController::states)
      .Field("transitions", &AnimationController::transitions)
      .Field("defaultState", &AnimationController::defaultState)
      .Field("speed", &AnimationController::speed);

  // Audio.
  registry.Add<AudioSource>("AudioSource")
      .Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("spatial", &AudioSource::spatial);

  // User interface.
  registry.Add<UiRect>("UiRect")
      .Field("anchor", &UiRect::anchor)
      .Field("offset", &UiRect::offset)
      .Field("size", &UiRect::size);
  registry.Add<Button>("Button")
      .Field("interactable", &Button::interactable)
      .Field("onClick", &Button::onClick);
  // Show and Hide are methods to be called by name, not values to be set, hence Handler and not
  // Field.
  registry.Add<Activation>("Activation")
      .Field("target", &Activation::target)
      .Handler("Show", &Activation::Show)
      .Handler("Hide", &Activation::Hide);
  registry.Add<TextLabel>("TextLabel")
      .Field("text", &TextLabel::text)
      .Field("fontSize", &TextLabel::fontSize)
      .Field("color", &TextLabel::color);
  registry.Add<Image>("Image").Field("sprite", &Image::sprite).Field("color", &Image::color);

  // Rendering.
  registry.Add<MeshRenderer>("MeshRenderer")
      .Field("mesh", &MeshRenderer::mesh)
      .Field("size", &MeshRenderer::size)
      .Field("center", &MeshRenderer::center)
      .Field("color", &MeshRenderer::color)
      .Field("roughness", &MeshRenderer::roughness)
      .Field("texture", &MeshRenderer::texture)
      .Field("emissive", &MeshRenderer::emissive)
      .Field("limb", &MeshRenderer::limb);
  registry.Add<Light>("Light")
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("range", &Light::range)
      .Field("flicker", &Light::flicker);

  // Camera and movement.
  registry.Add<Camera>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearPlane", &Camera::nearPlane)
      .Field("farPlane", &Camera::farPlane);
  // Forward, backward and sideways speeds are three fields, so a scene can slow one and leave the
  // others alone.
  registry.Add<RigidbodyFirstPersonController>("RigidbodyFirstPersonController")
      .Field("forwardSpeed", &RigidbodyFirstPersonController::forwardSpeed)
      .Field("backwardSpeed", &RigidbodyFirstPersonController::backwardSpeed)
      .Field("strafeSpeed", &RigidbodyFirstPersonController::strafeSpeed)
      .Field("jumpForce", &RigidbodyFirstPersonController::jumpForce)
      .Field("lookSensitivity", &RigidbodyFirstPersonController::lookSensitivity)
      .Field("camera", &RigidbodyFirstPersonController::camera);
}

}  // namespace lh

#pragma once
// TEMPORARY, with engine/placeholders_for_scenefiles.cpp: empty engine data of the physics and
// navigation components, so that builtin_types.cpp can construct them on this branch. Their
// implicit constructors need the complete Impl; once their owners give Collider, Rigidbody and
// NavAgent out-of-line constructors (or an engine header that completes Impl), delete this file
// and its include in builtin_types.cpp.

#include "platform/navigation.h"
#include "platform/physics.h"

namespace lh {

struct Collider::Impl {};
struct Rigidbody::Impl {};
struct NavAgent::Impl {};

}  // namespace lh

// The navigation component types a scene file may name: agents and door gates.

#include "engine/navigation/navigation_system.h"
#include "platform/navigation.h"
#include "platform/registry.h"

namespace lh {

void RegisterNavigationTypes(Registry& registry) {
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
}

}  // namespace lh

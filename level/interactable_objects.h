#pragma once
// The marker on everything the player can pick up or act on: its kind and an optional hint.

#include <cstdint>
#include <string>

#include "level/carried_items.h"
#include "platform/object_ref.h"
#include "platform/scene_object.h"

namespace lh {

class DoorController;

class InteractableObjects : public Component {
 public:
  // The kinds, with the numbers scene tools know them by: every carried item and its target
  // (level/carried_items.h), and the rest.
  enum class ObjectType : std::int32_t {
#define LH_ITEM_KINDS(Item, Kind, KindValue, Target, TargetValue, ...) \
  Kind = KindValue, Target = TargetValue,
    LH_CARRIED_ITEMS(LH_ITEM_KINDS)
#undef LH_ITEM_KINDS
#define LH_OTHER_KIND(Kind, KindValue) Kind = KindValue,
        LH_OTHER_OBJECT_KINDS(LH_OTHER_KIND)
#undef LH_OTHER_KIND
  };

  ObjectType objectType = ObjectType::Book;
  std::string hint;  // empty: no hint
  Ref<DoorController> doorController;

  // Writes the hint into the hint line, unless this is a door that is not locked.
  void ShowHint();

 protected:
  void Awake() override;
};

using ObjectType = InteractableObjects::ObjectType;

}  // namespace lh

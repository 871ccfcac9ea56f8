#pragma once
// The marker on everything the player can pick up or act on: its kind and an optional hint.

#include <cstdint>
#include <string>

#include "platform/object_ref.h"
#include "platform/scene_object.h"

namespace lh {

class DoorController;

class InteractableObjects : public Component {
 public:
  enum class ObjectType : std::int32_t {
    Book = 0,
    Ax = 1,
    Door = 2,
    Hammer = 3,
    BoltCutter = 4,
    SilverKey = 5,
    GoldenKey = 6,
    BookPlace = 7,
    KeyCode = 8,
    Chain = 9,
    GoldenLock = 10,
    SilverLock = 11,
    Planks = 12,
    ElectricCable = 13,
    KeyPadPanel = 14,
    RedKey = 15,
    RedLock = 16,
    WoodenPlankLock = 17,
    GreenKey = 18,
    GreenLock = 19,
    BlueKey = 20,
    BlueLock = 21,
    OldKey = 22,
    OldLock = 23,
    ElectricBox = 24,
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

#pragma once
// The player's view probe and carried-item record.

#include <cstdint>

#include "level/carried_items.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/object_ref.h"
#include "platform/physics.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

namespace lh {

class InteractableObjects;

class PlayerHandler : public Component {
 public:
  Ref<SceneObject> playerCamera;
  Ref<SceneObject> dropPosition;
  Ref<RigidbodyFirstPersonController> rigidbodyFirstPersonController;
  Ref<CapsuleCollider> playerCapsuleCollider;
  Ref<SceneObject> playerHand;
  Vec3 position_1{}, position_2{}, position_3{};
  float rayCastDistance = 3;
  std::uint32_t detectionLayerMask = 0xffffffffu;
  // The movement controller's forward speed crouching and standing, and its jump standing.
  float crouchSpeed = 4, standSpeed = 10, standJumpForce = 50;
  // The dot in the middle of the view: dim, and bright while the probe rests on something the
  // player can use now (an item to take, a door, a lock for what is carried).
  Ref<Image> crosshair;
  float crosshairDim = 0.35f, crosshairBright = 1;
  // A small sign on the screen, shown while the player is hidden (shut in a hiding place).
  Ref<SceneObject> hiddenSign;

  // For each carried item of the record (level/carried_items.h): whether it is held, and its
  // model in the hand.
#define LH_CARRY_MEMBERS(Item, ...) \
  bool has_##Item = false;          \
  Ref<SceneObject> gb_##Item;
  LH_CARRIED_ITEMS(LH_CARRY_MEMBERS)
#undef LH_CARRY_MEMBERS

  Ref<SceneObject> currentObjectInHand;
  Ref<SceneObject> secondaryItem;
  bool haveItem = false;
  Ref<Rigidbody> _rigidBody;
  RaycastHit hit;
  Ref<InteractableObjects> interactableObjects;

  // The carry flag and the hand model of a carried kind (given as its ObjectType number), or null
  // for a kind that is not carried.
  bool* CarryFlag(int objectType);
  Ref<SceneObject>* HandModel(int objectType);
  bool AnyCarryFlag() const;
  // The carry flags set, one bit each in the record's order.
  std::uint32_t CarryMask() const;

  // Crouching and standing keep the feet where they are. Standing up needs the room for it: under
  // the bed the player stays down.
  void Crouch();
  void Stand();
  // Places the peek camera for the screen's aspect ratio.
  void SetPeekCameraPortraitPosition();

  void OnTriggerEnter(SceneObject& other) override;
  void OnTriggerStay(SceneObject& other) override;
  void OnTriggerExit(SceneObject& other) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  // Returns whether the probe rests on something usable.
  bool RayCast();
  bool RoomToStand() const;

  bool hidden_ = false;  // shut in a hiding place, and not out of its volume since
};

}  // namespace lh

#pragma once
// The task executor: the house's locks, the keypad, the secret shelf and the electric box, and the
// door groups they release.

#include <vector>

#include "platform/object_ref.h"
#include "platform/scene_object.h"
#include "platform/single_instance.h"

namespace lh {

class DoorController;

class PerfomTasks : public Component {
 public:
  static PerfomTasks* instance() { return SingleInstance<PerfomTasks>::Get(); }

  Ref<DoorController> shelfBookDoorController;
  Ref<DoorController> keyPadDoorController;
  Ref<DoorController> redLockDoorController;
  Ref<DoorController> upper_Three_Locks_DoorController;
  std::vector<Ref<DoorController>> down_Three_Locks_DoorController;
  std::vector<Ref<DoorController>> mainEnternceDoor_Two_Locks_DoorController;
  Ref<SceneObject> shelfRealBook;
  Ref<SceneObject> keyPadGameObject;
  Ref<SceneObject> redLock;
  Ref<SceneObject> greenLock;
  Ref<SceneObject> blueLock;
  Ref<SceneObject> goldenLock;
  Ref<SceneObject> silverLock;
  Ref<SceneObject> woodenPlankLockParent;
  Ref<SceneObject> chainLock;
  Ref<SceneObject> oldLock;
  Ref<SceneObject> electricParticleSystem;
  Ref<SceneObject> electricWire;
  int upperBigDoorLocksNumbers = 0;
  int downBigDoorLockNumbers = 0;
  int mainEnterenceDoorLockNumber = 0;

  void EnableShelfBookSecret();
  void OpenKeyPadDoor();
  void OpenRedKeyDoor();
  void GoldenKeyLockOpen();
  void SilverKeyLockOpen();
  void WoodenPlankLockOpen();
  void GreenKeyLockOpen();
  void BlueKeyLockOpen();
  void ChainLockOpen();
  void OldKeyLockOpen();
  void CutElectricWire();

 protected:
  void Awake() override;

 private:
  void CheckUpperBigDoorTotalLocks();
  void CheckDownBigDoorTotalLocks();
  void ChecMainEnternceDoorTotalLocks();
  // Each returns false when a scene reference it needs is missing: the task stops there.
  bool OpenDoor(const Ref<DoorController>& door);
  // Shows the task-complete panel, naming the door that opened, and switches the enemy off.
  bool Announce(const Ref<DoorController>& door);
  bool ReleaseLock(const Ref<SceneObject>& lock);
  bool PlayLocksOpen(const SceneObject* at);
  void CountTask();
  void UpperLock(const Ref<SceneObject>& lock);
  void LowerLock(const Ref<SceneObject>& lock);
};

}  // namespace lh

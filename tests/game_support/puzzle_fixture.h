#pragma once
// The task executor with every lock, door group and puzzle piece of the house, on top of the
// small gameplay scene.

#include <string>
#include <vector>

#include "level/interactable_objects.h"
#include "platform/physics.h"
#include "puzzle/perfom_tasks.h"
#include "tests/game_support/door_fixture.h"
#include "tests/game_support/gameplay_fixture.h"

namespace lh::test {

struct Puzzle {
  Gameplay g;
  PerfomTasks* tasks = nullptr;
  SceneObject* house = nullptr;

  explicit Puzzle(int lowerDoors = 2, int mainDoors = 2) {
    Scene& s = g.w.scene();
    house = &s.CreateObject("House");
    SceneObject& manager = s.CreateObject("Puzzle");
    PerfomTasks& t = manager.AddComponent<PerfomTasks>();
    tasks = &t;
    t.shelfBookDoorController = &MakeDoor(*house, "ShelfDoor");
    t.keyPadDoorController = &MakeDoor(*house, "KeypadDoor");
    t.redLockDoorController = &MakeDoor(*house, "RedLockDoor");
    t.upper_Three_Locks_DoorController = &MakeDoor(*house, "UpperBigDoor");
    for (int i = 0; i < lowerDoors; ++i)
      t.down_Three_Locks_DoorController.emplace_back(
          &MakeDoor(*house, "Lower" + std::to_string(i)));
    for (int i = 0; i < mainDoors; ++i)
      t.mainEnternceDoor_Two_Locks_DoorController.emplace_back(
          &MakeDoor(*house, "Main" + std::to_string(i)));
    for (DoorController* d : Doors()) {
      d->isLocked = true;
      d->openedLine = d->Object().Name() + " is open.";
    }

    SceneObject& shelf = Target("BookPlace", ObjectType::BookPlace);
    shelf.CreateChild("Gap");
    shelf.CreateChild("Book").SetActive(false);
    t.shelfRealBook = &shelf;
    t.keyPadGameObject = &Target("KeyPadPanel", ObjectType::KeyPadPanel);
    t.redLock = &Lock("RedLock", ObjectType::RedLock);
    t.greenLock = &Lock("GreenLock", ObjectType::GreenLock);
    t.blueLock = &Lock("BlueLock", ObjectType::BlueLock);
    t.goldenLock = &Lock("GoldenLock", ObjectType::GoldenLock);
    t.silverLock = &Lock("SilverLock", ObjectType::SilverLock);
    t.chainLock = &Lock("ChainLock", ObjectType::Chain);
    t.oldLock = &Lock("OldLock", ObjectType::OldLock);
    SceneObject& planks = Target("WoodenPlanks", ObjectType::WoodenPlankLock);
    for (int i = 0; i < 3; ++i) {
      SceneObject& plank = planks.CreateChild("Plank" + std::to_string(i));
      plank.AddComponent<BoxCollider>();
      plank.AddComponent<Rigidbody>().SetKinematic(true);
    }
    t.woodenPlankLockParent = &planks;
    SceneObject& box = Target("ElectricBox", ObjectType::ElectricBox);
    t.electricParticleSystem = &box.CreateChild("Sparks");
    SceneObject& wire = box.CreateChild("Wire");
    wire.AddComponent<BoxCollider>();
    wire.AddComponent<Rigidbody>().SetKinematic(true);
    t.electricWire = &wire;
    g.game->enemy->SetActive(true);
    g.w.Frames(1);
  }

  std::vector<DoorController*> Doors() {
    std::vector<DoorController*> all = {
        tasks->shelfBookDoorController.get(), tasks->keyPadDoorController.get(),
        tasks->redLockDoorController.get(), tasks->upper_Three_Locks_DoorController.get()};
    for (auto& d : tasks->down_Three_Locks_DoorController) all.push_back(d.get());
    for (auto& d : tasks->mainEnternceDoor_Two_Locks_DoorController) all.push_back(d.get());
    return all;
  }
  SceneObject& Target(const std::string& name, ObjectType kind) {
    SceneObject& o = house->CreateChild(name);
    o.SetLayer(14);
    o.AddComponent<BoxCollider>();
    o.AddComponent<InteractableObjects>().objectType = kind;
    return o;
  }
  SceneObject& Lock(const std::string& name, ObjectType kind) {
    SceneObject& o = Target(name, kind);
    o.AddComponent<Rigidbody>().SetKinematic(true);
    return o;
  }
  static bool Released(SceneObject& lock) {
    return lock.Layer() == 0 && !lock.GetComponent<InteractableObjects>() &&
           !lock.GetComponent<Rigidbody>()->IsKinematic();
  }
  bool Opened(const Ref<DoorController>& d) { return !d->isLocked && d->isOpen; }
};

}  // namespace lh::test

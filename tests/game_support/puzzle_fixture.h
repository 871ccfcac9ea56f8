/*
 * Builds the puzzle side of the level in the running Gameplay scene: doors in named groups, the
 * things that hold them shut, and the task component that refers to both. Groups come first, then
 * all their doors are locked, then the targets are made and wired, and one frame runs at the end.
 * The groups' lock counts add up to 1 + 1 + 1 + 3 + 3 + 2 = 11, the same as the number of targets
 * and as Gameplay's total of tasks. Keep the three in step when adding a lock.
 */
#pragma once
// The task executor with every lock, door group and puzzle piece of the house, on top of the
// small gameplay scene.

#include <stdexcept>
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
    // The house's door groups: each single door with its one lock, and the doors that several
    // locks hold shut.
    const auto group = [&](const std::string& name, int doors, int locks) {
      DoorGroup made{name, {}, locks};
      // A lone door bears the group's name, while several get a number: "MainEntrance" alone, or
      // "MainEntrance0" and "MainEntrance1".
      for (int i = 0; i < doors; ++i)
        made.doors.emplace_back(&MakeDoor(*house, doors == 1 ? name : name + std::to_string(i)));
      t.doorGroups.push_back(std::move(made));
    };
    group("ShelfDoor", 1, 1);
    group("KeypadDoor", 1, 1);
    group("RedLockDoor", 1, 1);
    group("UpperBigDoor", 1, 3);
    group("LowerDoors", lowerDoors, 3);
    group("MainEntrance", mainDoors, 2);
    // Doors() reads the groups through `tasks`, so both must be filled before this loop.
    for (DoorController* d : Doors()) {
      d->isLocked = true;
      d->openedLine = d->Object().Name() + " is open.";
    }

    SceneObject& shelf = Target("BookPlace", ObjectType::BookPlace);
    shelf.CreateChild("Gap");
    shelf.CreateChild("Book").SetActive(false);
    // The field refers to the shelf, which is the interactable target, and not to the hidden Book
    // child.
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
    // Kinematic bodies keep the planks in place until a task lets them go.
    for (int i = 0; i < 3; ++i) {
      SceneObject& plank = planks.CreateChild("Plank" + std::to_string(i));
      plank.AddComponent<BoxCollider>();
      plank.AddComponent<Rigidbody>().SetKinematic(true);
    }
    t.woodenPlankLockParent = &planks;
    SceneObject& box = Target("ElectricBox", ObjectType::ElectricBox);
    // The field refers to the child; the interactable box is its parent.
    t.electricParticleSystem = &box.CreateChild("Sparks");
    SceneObject& wire = box.CreateChild("Wire");
    wire.AddComponent<BoxCollider>();
    wire.AddComponent<Rigidbody>().SetKinematic(true);
    t.electricWire = &wire;
    // Gameplay leaves the enemy switched off.
    g.game->enemy->SetActive(true);
    g.w.Frames(1);
  }

  std::vector<DoorController*> Doors() {
    std::vector<DoorController*> all;
    for (const DoorGroup& group : tasks->doorGroups)
      for (const auto& d : group.doors) all.push_back(d.get());
    return all;
  }
  // The scene's door group of that name (a test of a group the fixture lacks fails here).
  DoorGroup& Group(const std::string& name) {
    DoorGroup* group = tasks->Group(name);
    if (!group) throw std::logic_error("no door group " + name);
    return *group;
  }
  // The first door of a group.
  const Ref<DoorController>& Door(const std::string& name) { return Group(name).doors.at(0); }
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
  // A released lock has left its layer, can no longer be used and is free to fall. The object must
  // have a Rigidbody, as those made by Lock do.
  static bool Released(SceneObject& lock) {
    return lock.Layer() == 0 && !lock.GetComponent<InteractableObjects>() &&
           !lock.GetComponent<Rigidbody>()->IsKinematic();
  }
  // Both are checked, since a door can be unlocked and still shut.
  bool Opened(const Ref<DoorController>& d) { return !d->isLocked && d->isOpen; }
};

}  // namespace lh::test

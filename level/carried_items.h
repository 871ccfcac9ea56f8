#pragma once
// The record of every item the player carries and the task it does there: one row each, in the
// order the task dispatch tries them. Everything the game knows of an item is made from this
// table: the `ObjectType` kinds and their names for scene files, the player's `has_` flag and
// `gb_` hand model, the dispatch row, the task method on `PerfomTasks` with the scene field that
// names its target, and the door group the task counts toward. The scene's side of the record is
// `ITEMS` in scripts/house.py (where the things lie, the doors of each group).
//
// X(Item, Kind, KindValue, Target, TargetValue, targetField, Task, Way, Group)
//   Item         the item's scene name; the player's members are has_<Item> and gb_<Item>
//   Kind         the item's ObjectType, with its number
//   Target       the ObjectType of what it is used on, with its number
//   targetField  the PerfomTasks field that names the target in the scene
//   Task         the PerfomTasks method the dispatch calls
//   Way          how the target gives way (TargetWay, puzzle/perfom_tasks.h): what the task
//                changes and the sound it plays
//   Group        the name of the door group (PerfomTasks::doorGroups) the task counts toward
#define LH_CARRIED_ITEMS(X)                                                                        \
  X(SecretBook, Book, 0, BookPlace, 7, shelfRealBook, EnableShelfBookSecret, kShelf, "ShelfDoor")  \
  X(KeyCode, KeyCode, 8, KeyPadPanel, 14, keyPadGameObject, OpenKeyPadDoor, kKeypad, "KeypadDoor") \
  X(RedKey, RedKey, 15, RedLock, 16, redLock, OpenRedKeyDoor, kPadlock, "RedLockDoor")             \
  X(GoldenKey, GoldenKey, 6, GoldenLock, 10, goldenLock, GoldenKeyLockOpen, kPadlock,              \
    "UpperBigDoor")                                                                                \
  X(SilverKey, SilverKey, 5, SilverLock, 11, silverLock, SilverKeyLockOpen, kPadlock,              \
    "UpperBigDoor")                                                                                \
  X(Hammer, Hammer, 3, WoodenPlankLock, 17, woodenPlankLockParent, WoodenPlankLockOpen, kPlanks,   \
    "UpperBigDoor")                                                                                \
  X(GreenKey, GreenKey, 18, GreenLock, 19, greenLock, GreenKeyLockOpen, kPadlock, "LowerDoors")    \
  X(BlueKey, BlueKey, 20, BlueLock, 21, blueLock, BlueKeyLockOpen, kPadlock, "LowerDoors")         \
  X(Ax, Ax, 1, Chain, 9, chainLock, ChainLockOpen, kPadlock, "LowerDoors")                         \
  X(BoltCutter, BoltCutter, 4, ElectricBox, 24, electricParticleSystem, CutElectricWire, kWire,    \
    "MainEntrance")                                                                                \
  X(OldKey, OldKey, 22, OldLock, 23, oldLock, OldKeyLockOpen, kPadlock, "MainEntrance")            \
  LH_MORE_CARRIED_ITEMS(X)

// A build of the game may add rows of its own (the tests' house with a twelfth task does).
#ifndef LH_MORE_CARRIED_ITEMS
#define LH_MORE_CARRIED_ITEMS(X)
#endif

// The kinds that are neither carried nor a task's target: X(Kind, KindValue).
#define LH_OTHER_OBJECT_KINDS(X) X(Door, 2) X(Planks, 12) X(ElectricCable, 13)

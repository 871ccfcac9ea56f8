// The item record (level/carried_items.h) and the house built from scripts/house.py agree: every
// recorded item lies in the house with its kind, has its hand model, names its target, and counts
// toward a door group of the scene whose locks are the record's; the last task wins.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "level/carried_items.h"
#include "level/interactable_objects.h"
#include "puzzle/door_controller.h"
#include "puzzle/perfom_tasks.h"
#include "tests/game_support/stock_house.h"

namespace lh::test {
namespace {

SceneObject* FindNamed(SceneObject& o, const std::string& name) {
  if (o.Name() == name) return &o;
  for (const auto& c : o.Children())
    if (SceneObject* found = FindNamed(*c, name)) return found;
  return nullptr;
}

SceneObject* FindNamed(Scene& scene, const std::string& name) {
  for (const auto& root : scene.Roots())
    if (SceneObject* found = FindNamed(*root, name)) return found;
  return nullptr;
}

// The kind of the marker on `o` or on the thing it is part of (the sparks of the electric box).
const InteractableObjects* MarkerOf(const SceneObject* o) {
  for (; o; o = o->Parent())
    if (const auto* marker = o->GetComponent<InteractableObjects>()) return marker;
  return nullptr;
}

TEST(ItemRecord, EveryRecordedItemAndTaskIsInTheHouse) {
  StockHouse h;
  PerfomTasks& tasks = *PerfomTasks::instance();
  const PlayerHandler& player = h.player();
  std::map<std::string, int> locks;  // the record's tasks of each door group
  int rows = 0;
#define LH_CHECK_ROW(Item, Kind, KindValue, Target, TargetValue, targetField, Task, Way, Doors) \
  {                                                                                             \
    ++rows;                                                                                     \
    ++locks[Doors];                                                                             \
    SCOPED_TRACE(#Item);                                                                        \
    const SceneObject* item = FindNamed(h.w.scene(), #Item);                                    \
    ASSERT_NE(item, nullptr) << "the house has no " #Item;                                      \
    ASSERT_NE(item->GetComponent<InteractableObjects>(), nullptr);                              \
    EXPECT_EQ(item->GetComponent<InteractableObjects>()->objectType, ObjectType::Kind);         \
    EXPECT_TRUE(player.gb_##Item) << "no hand model gb_" #Item;                                 \
    ASSERT_TRUE(tasks.targetField) << "PerfomTasks." #targetField " names nothing";             \
    const InteractableObjects* target = MarkerOf(tasks.targetField.get());                      \
    ASSERT_NE(target, nullptr) << #targetField " is not a target";                              \
    EXPECT_EQ(target->objectType, ObjectType::Target);                                          \
    EXPECT_NE(tasks.Group(Doors), nullptr) << "no door group " Doors;                           \
  }
  LH_CARRIED_ITEMS(LH_CHECK_ROW)
#undef LH_CHECK_ROW
  EXPECT_EQ(h.game().totalTask, rows) << "the last of the record's tasks wins";
  for (const DoorGroup& g : tasks.doorGroups) {
    EXPECT_EQ(g.locks, locks[g.name]) << g.name;
    EXPECT_FALSE(g.doors.empty()) << g.name;
    for (const auto& door : g.doors) EXPECT_TRUE(door && door->isLocked) << g.name;
  }
  EXPECT_EQ(tasks.doorGroups.size(), locks.size());
}

}  // namespace
}  // namespace lh::test

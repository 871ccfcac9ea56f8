// Creation, start, update, deactivation and destruction of components.

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/single_instance.h"
#include "tests/support/recorder.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

// Picks the entries that end in the hook's name, in the order they were logged. For "A1.Update"
// and "Update" the last 6 characters are compared, starting at index 3. An entry no longer than
// the hook is skipped first, so the start index cannot wrap below zero.
std::vector<std::string> Filter(const Journal& j, const std::string& hook) {
  std::vector<std::string> out;
  for (const auto& e : j)
    if (e.size() > hook.size() && e.compare(e.size() - hook.size(), hook.size(), hook) == 0)
      out.push_back(e);
  return out;
}

// The world is declared after the journal here and in the tests below, so it is destroyed first
// and the recorders never outlive the list they write to.
TEST(Lifecycle, CreationFollowsTreeOrderAndStartPrecedesFirstUpdate) {
  Journal j;
  TestWorld w;
  w.Start("Order", [&](Scene& s) {
    auto& a = s.CreateObject("A");
    a.AddComponent<Recorder>(j, "A1");
    a.AddComponent<Recorder>(j, "A2");
    // The child's recorder is added before B exists, so the expected journal puts AC between A2
    // and B.
    a.CreateChild("A/child").AddComponent<Recorder>(j, "AC");
    s.CreateObject("B").AddComponent<Recorder>(j, "B");
  });
  // Each component is created and enabled in turn, depth first, before any frame.
  EXPECT_EQ(j, (Journal{"A1.Awake", "A1.OnEnable", "A2.Awake", "A2.OnEnable", "AC.Awake",
                        "AC.OnEnable", "B.Awake", "B.OnEnable"}));
  j.clear();
  w.Frames(1);
  // Starts and updates are not interleaved: all four Start calls finish before the first Update,
  // so an Update may rely on the Start of any component created along with it.
  EXPECT_EQ(j, (Journal{"A1.Start", "A2.Start", "AC.Start", "B.Start", "A1.Update", "A2.Update",
                        "AC.Update", "B.Update"}));
  j.clear();
  w.Frames(1);
  // Start belongs to the first frame alone; the second one brings just the four updates.
  EXPECT_EQ(Filter(j, "Start").size(), 0u);
  EXPECT_EQ(Filter(j, "Update").size(), 4u);
}

// Activity is inherited: the recorder sits on a child that was never switched off itself, and its
// parent alone holds it back.
TEST(Lifecycle, InactiveObjectsWaitToBeCreatedAndGetNoFrames) {
  Journal j;
  TestWorld w;
  SceneObject* hidden = nullptr;
  Recorder* rec = nullptr;
  w.Start("Inactive", [&](Scene& s) {
    hidden = &s.CreateObject("Hidden");
    hidden->SetActive(false);
    rec = &hidden->CreateChild("Inner").AddComponent<Recorder>(j, "I");
  });
  w.Frames(3);
  EXPECT_TRUE(j.empty());
  hidden->SetActive(true);
  // Activation calls Awake and OnEnable inside SetActive, before another frame runs. Start is left
  // for the next frame.
  EXPECT_EQ(j, (Journal{"I.Awake", "I.OnEnable"}));
  w.Frames(2);
  EXPECT_EQ(rec->updates, 2);
  hidden->SetActive(false);
  // Deactivation also reports at once, so OnDisable is already the newest entry with no frame in
  // between.
  EXPECT_EQ(j.back(), "I.OnDisable");
  w.Frames(2);
  EXPECT_EQ(rec->updates, 2);
  // Back again: no second creation or start.
  hidden->SetActive(true);
  w.Frames(1);
  EXPECT_EQ(Filter(j, "Awake").size(), 1u);
  EXPECT_EQ(Filter(j, "Start").size(), 1u);
  // Two updates from the first active spell and one from the second; the two frames spent inactive
  // add none.
  EXPECT_EQ(rec->updates, 3);
}

// The switch here is on the component, not its object. One update before, none over three disabled
// frames and one after make two.
TEST(Lifecycle, DisabledComponentGetsNoUpdate) {
  Journal j;
  TestWorld w;
  Recorder* rec = nullptr;
  w.Start("Disabled", [&](Scene& s) { rec = &s.CreateObject("O").AddComponent<Recorder>(j, "R"); });
  w.Frames(1);
  rec->SetEnabled(false);
  w.Frames(3);
  EXPECT_EQ(rec->updates, 1);
  rec->SetEnabled(true);
  w.Frames(1);
  EXPECT_EQ(rec->updates, 2);
}

TEST(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrame) {
  Journal j;
  TestWorld w;
  SceneObject* victim = nullptr;
  Recorder* child = nullptr;
  struct Killer : Component {
    // A Ref turns false once its object is gone, so the check in Update keeps later frames from
    // touching the destroyed victim.
    Ref<SceneObject> target;
    bool foundDuringFrame = false;
    void Update() override {
      if (target && !target->IsDestroyPending()) {
        target->Destroy();
        // Still there, and still found, until the frame ends.
        foundDuringFrame = Object().OwnerScene().Find("Victim/Child") != nullptr;
      }
    }
  };
  Killer* killer = nullptr;
  w.Start("Destroy", [&](Scene& s) {
    // The killer is created before the victim, so its Update comes first in the frame. That is
    // what makes the C.Update in the journal telling: it ran after Destroy had been called.
    killer = &s.CreateObject("Killer").AddComponent<Killer>();
    victim = &s.CreateObject("Victim");
    child = &victim->CreateChild("Child").AddComponent<Recorder>(j, "C");
    killer->target = victim;
  });
  // The references are taken while both are alive. After the frame the raw pointers victim and
  // child dangle, so only the references may be asked.
  const Ref<SceneObject> victimRef(victim);
  const Ref<Recorder> childRef(child);
  w.Frames(1);
  EXPECT_TRUE(killer->foundDuringFrame);
  // The victim's own update in that frame still ran, then it went.
  EXPECT_EQ(
      j, (Journal{"C.Awake", "C.OnEnable", "C.Start", "C.Update", "C.OnDisable", "C.OnDestroy"}));
  EXPECT_FALSE(victimRef);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(w.scene().Find("Victim"), nullptr);
  w.Frames(2);
  // The six entries are the recorder's whole life; two more frames must add nothing to them.
  EXPECT_EQ(j.size(), 6u);
}

// Removal follows the timing of destruction: the component can still be looked up after the call
// and is gone after the next frame. The pointer r must not be followed from then on.
TEST(Lifecycle, RemovedComponentGoesAtEndOfFrameAndObjectStays) {
  Journal j;
  TestWorld w;
  SceneObject* o = nullptr;
  Recorder* r = nullptr;
  w.Start("Remove", [&](Scene& s) {
    o = &s.CreateObject("O");
    r = &o->AddComponent<Recorder>(j, "R");
  });
  w.Frames(1);
  o->RemoveComponent(*r);
  EXPECT_EQ(o->GetComponent<Recorder>(), r);
  w.Frames(1);
  EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(j.back(), "R.OnDestroy");
  EXPECT_NE(w.scene().Find("O"), nullptr);
}

// Mid carries no Marker, so the search upwards has to go on past an ancestor without one to reach
// Root. GetComponent looks at the leaf alone.
TEST(Lifecycle, ComponentLookUpOnAncestors) {
  TestWorld w;
  struct Marker : Component {};
  SceneObject* leaf = nullptr;
  Marker* top = nullptr;
  w.Start("LookUp", [&](Scene& s) {
    auto& root = s.CreateObject("Root");
    top = &root.AddComponent<Marker>();
    leaf = &root.CreateChild("Mid").CreateChild("Leaf");
  });
  EXPECT_EQ(leaf->GetComponent<Marker>(), nullptr);
  EXPECT_EQ(leaf->GetComponentInParent<Marker>(), top);
  EXPECT_EQ(leaf->Path(), "Root/Mid/Leaf");
}

// A component is found by its own type or a type it derives from, never by another type; a
// final type (found by comparing types, not by a cast) no differently from the rest.
struct Part : Component {};
// Hinge can be found as a Part, while Latch shares only Component with it. That gives one type
// related to the query and one that is not.
struct Hinge final : Part {};
struct Latch final : Component {};
TEST(Lifecycle, ComponentsAreFoundByTheirTypeOrABaseNeverAnother) {
  TestWorld w;
  SceneObject* door = nullptr;
  SceneObject* bare = nullptr;
  Hinge* hinge = nullptr;
  Latch* latch = nullptr;
  w.Start("Types", [&](Scene& s) {
    door = &s.CreateObject("Door");
    hinge = &door->AddComponent<Hinge>();
    latch = &door->AddComponent<Latch>();
    bare = &door->CreateChild("Leaf");
    bare->AddComponent<Part>();
  });
  EXPECT_EQ(door->GetComponent<Hinge>(), hinge);
  // A const in the query changes only how the result may be used, not which component is found.
  EXPECT_EQ(door->GetComponent<const Hinge>(), hinge);
  EXPECT_EQ(door->GetComponent<Part>(), hinge);
  EXPECT_EQ(door->GetComponent<Latch>(), latch);
  EXPECT_EQ(bare->GetComponent<Hinge>(), nullptr) << "a Part is no Hinge";
  EXPECT_EQ(bare->GetComponent<Latch>(), nullptr);
  EXPECT_NE(bare->GetComponent<Part>(), nullptr);
  std::vector<Hinge*> hinges;
  // The search takes in the object it is called on as well as those below it: the hinge sits on
  // the door itself.
  door->GetComponentsInChildren(hinges);
  EXPECT_EQ(hinges, std::vector<Hinge*>{hinge});
  std::vector<Part*> parts;
  door->GetComponentsInChildren(parts);
  // The door's Hinge counts as a Part, and the plain Part on Leaf is the second. The Latch is left
  // out.
  EXPECT_EQ(parts.size(), 2u);
}

// What keeps a copy of a world pose relies on the stamp growing with every change that can move
// the object, its own or an ancestor's, and staying put otherwise.
TEST(Lifecycle, PoseStampGrowsWithEveryMoveOfTheObjectOrAnAncestor) {
  TestWorld w;
  SceneObject *root = nullptr, *mid = nullptr, *leaf = nullptr, *other = nullptr;
  w.Start("Poses", [&](Scene& s) {
    root = &s.CreateObject("Root");
    mid = &root->CreateChild("Mid");
    leaf = &mid->CreateChild("Leaf");
    other = &s.CreateObject("Other");
  });
  // The moves run in this order on the same objects, each from the pose the last one left. The new
  // parent has to come before the move of that parent, which would not concern the leaf otherwise.
  const std::vector<std::pair<const char*, std::function<void()>>> moves = {
      {"own local position",
       [&] {
         leaf->SetLocalPosition({1, 0, 0});
       }},
      {"own local rotation", [&] { leaf->SetLocalRotation(Quat::AngleAxis(30, Vec3::Up())); }},
      {"own world position",
       [&] {
         leaf->SetPosition({0, 2, 0});
       }},
      {"own world rotation", [&] { leaf->SetRotation(Quat::AngleAxis(60, Vec3::Up())); }},
      {"looking at a point",
       [&] {
         leaf->LookAt({5, 0, 5});
       }},
      {"parent's position",
       [&] {
         mid->SetLocalPosition({0, 0, 3});
       }},
      {"grandparent's rotation", [&] { root->SetLocalRotation(Quat::AngleAxis(90, Vec3::Up())); }},
      {"a new parent", [&] { leaf->SetParent(other); }},
      {"the new parent's position",
       [&] {
         other->SetPosition({4, 0, 0});
       }},
  };
  for (const auto& [what, move] : moves) {
    // Names the move in the output of a failed check, since all of them share the same lines.
    SCOPED_TRACE(what);
    const std::uint64_t before = leaf->PoseStamp();
    (void)leaf->Position();
    (void)leaf->Rotation();
    EXPECT_EQ(leaf->PoseStamp(), before);  // reading moves nothing
    move();
    // Only growth is asked for, not a step of one, so a single move may raise the stamp by more.
    EXPECT_GT(leaf->PoseStamp(), before);
  }
  // The old parent moving no longer concerns the leaf.
  const std::uint64_t before = leaf->PoseStamp();
  // Mid was the leaf's parent until the move to Other, so this would have raised the stamp earlier
  // in the test.
  mid->SetLocalPosition({9, 9, 9});
  EXPECT_EQ(leaf->PoseStamp(), before);
}

// A manager with the single-instance rule.
struct Manager : Component {
  // Keeps the answer of Register, so a test can tell the manager that was accepted from the one
  // that was turned away.
  bool registered = false;
  void Awake() override { registered = SingleInstance<Manager>::Register(*this); }
};

TEST(SingleInstanceRule, SecondOneDestroysItsOwnObject) {
  TestWorld w;
  Manager* first = nullptr;
  Manager* second = nullptr;
  w.Start("Two", [&](Scene& s) {
    first = &s.CreateObject("First").AddComponent<Manager>();
    second = &s.CreateObject("Second").AddComponent<Manager>();
  });
  EXPECT_TRUE(first->registered);
  // Read before any frame runs: the second manager's object goes at the end of the frame, and the
  // pointer is not to be followed after that.
  EXPECT_FALSE(second->registered);
  EXPECT_EQ(SingleInstance<Manager>::Get(), first);
  w.Frames(1);
  EXPECT_EQ(w.scene().Find("Second"), nullptr);
  EXPECT_NE(w.scene().Find("First"), nullptr);
}

TEST(SingleInstanceRule, InstanceOfAnUnloadedSceneCountsAsNone) {
  TestWorld w;
  // B is empty on purpose. With no manager of its own to take the place, Get can return null only
  // because the old instance no longer counts.
  w.runtime.RegisterScene("B", [](Scene&) {});
  w.Start("A", [](Scene& s) { s.CreateObject("M").AddComponent<Manager>(); });
  ASSERT_NE(SingleInstance<Manager>::Get(), nullptr);
  w.engine().scenes->LoadScene("B");
  w.Frames(1);
  EXPECT_EQ(SingleInstance<Manager>::Get(), nullptr);
  // A manager of the next scene registers, rather than destroying itself.
  w.engine().scenes->LoadScene("A");
  // Loading A again runs the same builder a second time and so makes a new Manager, whose Awake
  // registers it.
  w.Frames(1);
  Manager* again = SingleInstance<Manager>::Get();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->registered);
}

TEST(SingleInstanceRule, DestroyedInstanceCountsAsNone) {
  TestWorld w;
  Manager* m = nullptr;
  w.Start("A", [&](Scene& s) { m = &s.CreateObject("M").AddComponent<Manager>(); });
  m->Object().Destroy();
  EXPECT_EQ(SingleInstance<Manager>::Get(), m);  // until the frame ends
  w.Frames(1);
  EXPECT_EQ(SingleInstance<Manager>::Get(), nullptr);
}

}  // namespace
}  // namespace lh::test

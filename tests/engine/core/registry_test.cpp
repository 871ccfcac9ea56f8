// The component type registry: handlers by name, messages to an object's components, and the
// rules of registration.

#include "platform/registry.h"

#include <gtest/gtest.h>

#include "tests/support/test_world.h"

namespace lh::test {
namespace {

// What a field may be is settled when the game compiles.
static_assert(SceneField<int> && SceneField<float> && SceneField<Quat> &&
              SceneField<std::uint32_t>);
static_assert(SceneField<std::vector<Ref<SceneObject>>> && SceneField<std::vector<AudioClipRef>>);
static_assert(SceneField<std::vector<std::function<void()>>>);
static_assert(!SceneField<double> && !SceneField<long> && !SceneField<SceneObject*>);
static_assert(!SceneField<std::vector<double>> && !SceneField<Ref<int>>);
static_assert(!SceneField<std::function<void(int)>>);

class Lamp : public Component {
 public:
  int switched = 0;
  std::vector<int> picked;
  void Switch() { ++switched; }
  void Pick(int n) { picked.push_back(n); }
};

class FancyLamp final : public Lamp {
 public:
  int glows = 0;
  void Glow() { ++glows; }
};

class Plain final : public Component {};

enum class Shade { kWarm, kCold };

void RegisterLamps(Registry& r) {
  r.Add<Lamp>("Lamp").Handler("Switch", &Lamp::Switch).Handler("Pick", &Lamp::Pick);
  r.Add<FancyLamp>("FancyLamp").Handler("Glow", &FancyLamp::Glow);
  r.Add<Plain>("Plain");
}

TEST(Registry, InvokeCallsTheNamedHandlerWithItsArgument) {
  TestWorld w;
  Registry& r = *w.engine().registry;
  RegisterLamps(r);
  Lamp* lamp = nullptr;
  FancyLamp* fancy = nullptr;
  w.Start("Lamps", [&](Scene& s) {
    lamp = &s.CreateObject("A").AddComponent<Lamp>();
    fancy = &s.CreateObject("B").AddComponent<FancyLamp>();
  });

  EXPECT_TRUE(r.Invoke(*lamp, "Switch"));
  EXPECT_TRUE(r.Invoke(*lamp, "Pick", 4));
  EXPECT_EQ(lamp->switched, 1);
  EXPECT_EQ(lamp->picked, std::vector<int>{4});

  // The argument has to fit the handler; nothing is called when it does not.
  EXPECT_FALSE(r.Invoke(*lamp, "Pick"));
  EXPECT_FALSE(r.Invoke(*lamp, "Switch", 1));
  EXPECT_FALSE(r.Invoke(*lamp, "Glow"));  // a FancyLamp handler
  EXPECT_FALSE(r.Invoke(*lamp, "Nothing"));
  EXPECT_EQ(lamp->switched, 1);
  EXPECT_EQ(lamp->picked.size(), 1u);

  // A derived type answers to its own handlers and to those of its registered base.
  EXPECT_TRUE(r.Invoke(*fancy, "Glow"));
  EXPECT_TRUE(r.Invoke(*fancy, "Switch"));
  EXPECT_EQ(fancy->glows, 1);
  EXPECT_EQ(fancy->switched, 1);
}

TEST(Registry, SendMessageReachesEveryComponentWithTheHandler) {
  TestWorld w;
  RegisterLamps(*w.engine().registry);
  SceneObject* o = nullptr;
  Lamp* first = nullptr;
  Lamp* second = nullptr;
  w.Start("Lamps", [&](Scene& s) {
    o = &s.CreateObject("Room");
    first = &o->AddComponent<Lamp>();
    o->AddComponent<Plain>();
    second = &o->AddComponent<FancyLamp>();
    second->SetEnabled(false);  // disabled components still take messages
  });
  EXPECT_TRUE(o->SendMessage("Switch"));
  EXPECT_EQ(first->switched, 1);
  EXPECT_EQ(second->switched, 1);
  EXPECT_FALSE(o->SendMessage("Pick"));  // takes an int: a message carries none
  EXPECT_FALSE(o->SendMessage("Missing"));
  EXPECT_TRUE(first->picked.empty());

  // A removed component is gone from the object and gets nothing.
  o->RemoveComponent(*first);
  w.Frames(1);
  EXPECT_TRUE(o->SendMessage("Switch"));
  EXPECT_EQ(second->switched, 2);
}

TEST(Registry, RegistrationRefusesNamesUsedTwice) {
  const std::vector<std::pair<const char*, std::function<void(Registry&)>>> cases = {
      {"type name twice", [](Registry& r) { r.Add<Plain>("Lamp"); }},
      {"class twice", [](Registry& r) { r.Add<Lamp>("Lamp2"); }},
      {"field twice",
       [](Registry& r) {
         r.Add<FancyLamp>("Fancy")
             .Field("glows", &FancyLamp::glows)
             .Field("glows", &Lamp::switched);
       }},
      {"reserved field name",
       [](Registry& r) { r.Add<FancyLamp>("Fancy").Field("type", &FancyLamp::glows); }},
      {"handler twice",
       [](Registry& r) {
         r.Add<FancyLamp>("Fancy").Handler("Glow", &FancyLamp::Glow).Handler("Glow", &Lamp::Switch);
       }},
      {"enum value name twice",
       [](Registry& r) {
         r.Enum<Shade>({{"Warm", 0}, {"Warm", 1}});
       }},
  };
  for (const auto& [what, add] : cases) {
    Registry r;
    r.Add<Lamp>("Lamp");
    EXPECT_THROW(add(r), std::logic_error) << what;
  }
}

}  // namespace
}  // namespace lh::test

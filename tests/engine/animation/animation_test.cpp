// Animation controllers: transitions and their duration, poses driven by keyframes, events called
// by name once per play, triggers used up, and the time scale holding everything.

#include "platform/animation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/audio.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

using Kind = AnimationParameter::Kind;

// Answers the handlers it knows and notes every call.
class Receiver : public Component {
 public:
  std::vector<std::string> calls;
  bool ReceiveMessage(std::string_view handler) override {
    if (handler != "PlayHitSound" && handler != "MakeEnemySit") return false;
    calls.emplace_back(handler);
    return true;
  }
  int Count(std::string_view handler) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), handler));
  }
};

const Quat kShut = Quat::Identity();
const Quat kOpen = Quat::Euler(0, 90, 0);

// A door on its hinge: "Open" swings it to 90 degrees over one second, and back.
AnimationController& AddDoor(SceneObject& door) {
  const Vec3 hinge = door.LocalPosition();
  auto& a = door.AddComponent<AnimationController>();
  a.parameters = {{"Open", Kind::kBool, false}};
  a.states = {{"Closed", 1, false, {{0, hinge, kShut}}, {}},
              {"Opening", 1, false, {{0, hinge, kShut}, {1, hinge, kOpen}}, {}},
              {"Closing", 1, false, {{0, hinge, kOpen}, {1, hinge, kShut}}, {}}};
  a.transitions = {{"Closed", "Opening", {{"Open", true}}, 0.25f},
                   {"Opening", "Closing", {{"Open", false}}, 0.25f},
                   {"Closing", "Opening", {{"Open", true}}, 0.25f}};
  return a;
}

float YawFromShut(const SceneObject& o) {
  return Quat::Angle(o.LocalRotation(), kShut);
}

TEST(Animation, DoorSwingsOpenThroughATransitionAndBackOnClose) {
  TestWorld w;
  SceneObject* door = nullptr;
  SceneObject* leaf = nullptr;
  AnimationController* anim = nullptr;
  w.Start("House", [&](Scene& s) {
    door = &s.CreateObject("Door");
    door->SetLocalPosition({2, 0, 5});
    leaf = &door->CreateChild("Leaf");
    leaf->SetLocalPosition({0.5f, 0, 0});  // the middle of the leaf, half a metre off the hinge
    anim = &AddDoor(*door);
  });
  w.Frames(10);
  EXPECT_EQ(anim->CurrentState(), "Closed");
  EXPECT_FALSE(anim->IsInTransition());

  anim->SetBool("Open", true);
  EXPECT_FALSE(anim->IsInTransition());  // nothing moves before the animation step
  w.Frames(1);
  EXPECT_TRUE(anim->IsInTransition());
  EXPECT_EQ(anim->NextState(), "Opening");
  w.Seconds(0.2);
  EXPECT_TRUE(anim->IsInTransition());
  // 0.2 s into "Opening" (18 degrees), blended at 0.2 / 0.25 from the shut pose.
  EXPECT_NEAR(YawFromShut(*door), 0.8f * 18.0f, 0.3f);
  w.Seconds(0.1);
  EXPECT_FALSE(anim->IsInTransition());
  EXPECT_EQ(anim->CurrentState(), "Opening");
  EXPECT_EQ(anim->NextState(), "");
  w.Seconds(1);
  EXPECT_NEAR(YawFromShut(*door), 90.0f, 0.1f);
  EXPECT_TRUE(ApproxEqual(door->LocalPosition(), {2, 0, 5}));  // turns on its hinge
  EXPECT_TRUE(ApproxEqual(leaf->Position(), kOpen * Vec3{0.5f, 0, 0} + Vec3{2, 0, 5}));

  anim->SetBool("Open", false);
  w.Frames(1);
  EXPECT_TRUE(anim->IsInTransition());
  w.Seconds(0.6);
  const float halfway = YawFromShut(*door);
  EXPECT_GT(halfway, 10.0f);
  EXPECT_LT(halfway, 80.0f);
  w.Seconds(1);
  EXPECT_EQ(anim->CurrentState(), "Closing");
  EXPECT_NEAR(YawFromShut(*door), 0.0f, 0.1f);
}

// Idle loops; the "Attack" trigger strikes from any state, and the strike returns to Idle once it
// has played. The strike's impact calls PlayHitSound.
TEST(Animation, StrikeEventFiresOncePerPlayAndTheTriggerIsUsedUp) {
  TestWorld w;
  AnimationController* anim = nullptr;
  Receiver* receiver = nullptr;
  w.Start("Hall", [&](Scene& s) {
    auto& enemy = s.CreateObject("Enemy");
    anim = &enemy.AddComponent<AnimationController>();
    receiver = &enemy.AddComponent<Receiver>();
    anim->parameters = {{"Attack", Kind::kTrigger, false}};
    anim->states = {{"Idle", 2, true, {}, {}}, {"Strike", 1, false, {}, {{0.4f, "PlayHitSound"}}}};
    anim->transitions = {{"*", "Strike", {{"Attack"}}, 0.1f},
                         {"Strike", "Idle", {}, 0.1f, true, 1.0f}};
  });
  w.Seconds(1);
  EXPECT_EQ(receiver->Count("PlayHitSound"), 0);

  anim->SetTrigger("Attack");
  w.Seconds(0.2);
  EXPECT_EQ(anim->CurrentState(), "Strike");
  w.Seconds(3);  // past the impact, back to Idle, and a while there
  EXPECT_EQ(receiver->Count("PlayHitSound"), 1);
  EXPECT_EQ(anim->CurrentState(), "Idle");
  EXPECT_FALSE(anim->IsInTransition());

  anim->SetTrigger("Attack");  // a replay calls it again
  w.Seconds(2);
  EXPECT_EQ(receiver->Count("PlayHitSound"), 2);
  EXPECT_EQ(anim->CurrentState(), "Idle");

  anim->SetTrigger("Attack");
  anim->ResetTrigger("Attack");  // taken back before the animation saw it
  w.Seconds(2);
  EXPECT_EQ(receiver->Count("PlayHitSound"), 2);
  EXPECT_EQ(anim->CurrentState(), "Idle");
}

TEST(Animation, EventsFireOnceEachTimeTheStatePlaysPastThem) {
  struct Case {
    bool loop;
    float eventTime;
    double seconds;
    int calls;
    double frameStep = 1.0 / 60.0;
  };
  const Case cases[] = {
      {false, 0.5f, 0.4, 0},        // not reached yet
      {false, 0.5f, 3.0, 1},        // held on its last pose afterwards: once
      {false, 0.0f, 0.1, 1},        // at the very start
      {true, 0.5f, 3.2, 3},         // once per loop
      {true, 0.0f, 2.5, 3},         // at every wrap, the first play included
      {false, 1.0f, 1.5, 1},        // at the very end
      {false, 0.5f, 2.0, 1, 0.25},  // a frame that ends right on the event, and the next one
      {true, 0.0f, 2.0, 3, 0.25},   // frames that end right on the wraps
  };
  for (const Case& c : cases) {
    RuntimeConfig config;
    config.frameStep = c.frameStep;
    TestWorld w(config);
    Receiver* receiver = nullptr;
    w.Start("Scene", [&](Scene& s) {
      auto& o = s.CreateObject("Figure");
      auto& anim = o.AddComponent<AnimationController>();
      receiver = &o.AddComponent<Receiver>();
      anim.states = {{"Pose", 1, c.loop, {}, {{c.eventTime, "MakeEnemySit"}}}};
    });
    w.Seconds(c.seconds);
    EXPECT_EQ(receiver->Count("MakeEnemySit"), c.calls)
        << "loop " << c.loop << ", event at " << c.eventTime << ", after " << c.seconds << " s";
  }
}

TEST(Animation, TimeScaleZeroHoldsAnimationButNotSound) {
  TestWorld w;
  SceneObject* door = nullptr;
  AnimationController* anim = nullptr;
  AudioSource* creak = nullptr;
  w.Start("House", [&](Scene& s) {
    door = &s.CreateObject("Door");
    anim = &AddDoor(*door);
    creak = &door->AddComponent<AudioSource>();
    creak->clip = std::make_shared<AudioClip>(AudioClip{"creak", 1.0f, "", ""});
  });
  anim->SetBool("Open", true);
  w.Seconds(0.1);
  ASSERT_TRUE(anim->IsInTransition());
  const Quat held = door->LocalRotation();
  const float heldTime = anim->NormalizedTime();

  w.engine().clock->SetTimeScale(0);
  creak->Play();
  w.Seconds(0.9);
  EXPECT_TRUE(creak->IsPlaying());
  w.Seconds(0.2);
  EXPECT_FALSE(creak->IsPlaying());  // a second of real time: the clip is over
  w.Seconds(4);
  EXPECT_TRUE(anim->IsInTransition());
  EXPECT_EQ(door->LocalRotation(), held);
  EXPECT_EQ(anim->NormalizedTime(), heldTime);

  w.engine().clock->SetTimeScale(1);
  w.Seconds(2);
  EXPECT_FALSE(anim->IsInTransition());
  EXPECT_NEAR(YawFromShut(*door), 90.0f, 0.1f);
}

TEST(Animation, BadDescriptionsAndNamesAreLoggedOnceWithTheObject) {
  TestWorld w;
  AnimationController* anim = nullptr;
  w.Start("House", [&](Scene& s) {
    auto& o = s.CreateObject("Fader");
    anim = &o.AddComponent<AnimationController>();
    anim->parameters = {{"Out", Kind::kBool, false}, {"Go", Kind::kTrigger, false}};
    anim->states = {{"Shown", 1, false, {}, {{0.1f, "NoSuchHandler"}}}};
    anim->defaultState = "Hidden";
    anim->transitions = {{"Shown", "Gone", {{"Out"}}, 0.2f}, {"Shown", "Shown", {{"Fade"}}, 0}};
  });
  anim->SetBool("Missing", true);
  anim->SetBool("Missing", false);
  anim->SetBool("Go", true);  // a trigger, not a boolean
  anim->SetTrigger("Out");    // a boolean, not a trigger
  anim->SetBool("Out", true);
  w.Seconds(1);

  const std::string prefix = "AnimationController on \"Fader\": ";
  const std::vector<std::string> expected = {
      prefix + "transition Shown -> Gone names a state that does not exist",
      prefix + "transition Shown -> Shown waits for parameter \"Fade\", which does not exist",
      prefix + "default state \"Hidden\" does not exist; starting in \"Shown\"",
      prefix + "parameter \"Missing\" does not exist",
      prefix + "parameter \"Go\" is a trigger, not a boolean",
      prefix + "parameter \"Out\" is a boolean, not a trigger",
      prefix + "no component has a handler \"NoSuchHandler\" for the event of state \"Shown\"",
  };
  EXPECT_EQ(w.log().Lines(), expected);
  EXPECT_TRUE(anim->GetBool("Out"));
  EXPECT_FALSE(anim->GetBool("Go"));
  EXPECT_EQ(anim->CurrentState(), "Shown");  // the broken transition never fires
}

}  // namespace
}  // namespace lh::test

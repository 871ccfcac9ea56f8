// TimedRoutines: waits on each clock, ownership and every way a routine ends.

#include <gtest/gtest.h>

#include "tests/support/test_world.h"

namespace lh::test {
namespace {

// The bodies write to whatever sink points at, which is the host's own events unless a test
// redirects it. A body started on another component still writes here, as it runs on the host that
// made it.
struct Host : Component {
  std::vector<std::string> events;
  std::vector<std::string>* sink = &events;
  int ticks = 0;

  // The tag is taken by value so that the routine holds its own copy; a reference to the caller's
  // temporary would dangle after the first wait.
  TimedRoutine Wait(float s, std::string tag) {
    co_await WaitForSeconds{s};
    sink->push_back(tag);
  }
  TimedRoutine WaitReal(float s, std::string tag) {
    co_await WaitForSecondsRealtime{s};
    sink->push_back(tag);
  }
  // Pushes the tag after n resumptions: with n at 3, in the third frame after the start. With n at
  // 0 it never waits.
  TimedRoutine Frames(int n, std::string tag) {
    for (int i = 0; i < n; ++i) co_await NextFrame{};
    sink->push_back(tag);
  }
  // Repeats by starting a fresh copy of itself as its last step.
  TimedRoutine Loop() {
    // At 60 frames a second 0.05 s is three frames, so a second gives about 20 ticks.
    co_await WaitForSeconds{0.05f};
    ++ticks;
    // The next copy is started before this one ends, so the name "Loop" has no gap in which
    // nothing runs under it.
    StartRoutine(Loop(), "Loop");
  }
};

// Two hosts in a running scene.
struct Pair {
  TestWorld w;
  Host* host = nullptr;
  Host* other = nullptr;
  Pair() {
    w.Start("Routines", [&](Scene& s) {
      host = &s.CreateObject("Host").AddComponent<Host>();
      other = &s.CreateObject("Other").AddComponent<Host>();
    });
  }
};

// Each test gets a fresh world through Pair. Pair stands apart from the fixture so that a test can
// also build more worlds of its own.
struct Routines : ::testing::Test, Pair {};

TEST_F(Routines, ScaledWaitResumesOnFirstFrameAtOrPastItsTime) {
  host->StartRoutine(host->Wait(0.5f, "done"));
  // 29 frames are about 0.483 s, just short of the wait.
  w.Frames(29);
  EXPECT_TRUE(host->events.empty());
  w.Frames(1);  // frame 30: 0.5 s
  EXPECT_EQ(host->events, (std::vector<std::string>{"done"}));
}

TEST_F(Routines, TimeScaleZeroHoldsScaledWaitsOnly) {
  host->StartRoutine(host->Wait(0.1f, "scaled"));
  host->StartRoutine(host->WaitReal(0.1f, "real"));
  host->StartRoutine(host->Frames(3, "frames"));
  // The scale changes after the waits have begun, so it must act on waits under way and not only
  // on new ones.
  w.engine().clock->SetTimeScale(0);
  w.Frames(120);
  // The frame count is through in frame 3 and the real wait of 0.1 s in frame 6, hence this order.
  // The scaled wait is still held after two real seconds.
  EXPECT_EQ(host->events, (std::vector<std::string>{"frames", "real"}));
  EXPECT_EQ(w.engine().clock->DeltaTime(), 0.0f);
  EXPECT_GT(w.engine().clock->UnscaledDeltaTime(), 0.0f);
  w.engine().clock->SetTimeScale(1);
  // No scaled time passed during the hold, so the whole 0.1 s, six frames, is still to run.
  w.Frames(6);
  EXPECT_EQ(host->events.back(), "scaled");
}

TEST_F(Routines, DueRoutinesResumeInTheOrderTheyBeganWaiting) {
  // Three waits fall due in frame 6; the later ones are shorter, so due times run backwards.
  std::vector<std::string> order;
  // Both hosts write to one list, as the order between them could not be seen in two.
  host->sink = other->sink = &order;
  host->StartRoutine(host->Wait(0.1f, "first"));
  w.Frames(1);
  // Begun one frame in, at about 0.0167 s, this falls due at 0.0867 s and the next at 0.0917 s.
  // Both lie between frame 5 (0.0833 s) and frame 6 (0.1 s), where the first is due too.
  other->StartRoutine(other->Wait(0.07f, "second"));
  host->StartRoutine(host->Wait(0.075f, "third"));
  w.Frames(4);
  EXPECT_TRUE(order.empty());
  w.Frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(Routines, SelfRestartingRoutineCountsAsRunningAndStopsWithStopAll) {
  EXPECT_FALSE(host->IsRoutineRunning("Loop"));
  host->StartRoutine(host->Loop(), "Loop");
  w.Seconds(1);
  EXPECT_TRUE(host->IsRoutineRunning("Loop"));
  EXPECT_FALSE(other->IsRoutineRunning("Loop"));
  // One tick of slack, as rounding can move a wait's end by a frame.
  EXPECT_NEAR(host->ticks, 20, 1);
  host->StopAllRoutines();
  EXPECT_FALSE(host->IsRoutineRunning("Loop"));
  const int ticks = host->ticks;
  w.Seconds(1);
  EXPECT_EQ(host->ticks, ticks);
}

TEST_F(Routines, RoutineBelongsToTheComponentItWasStartedOn) {
  // `other`'s body, started on `host`: stopping host's routines ends it; other's own go on.
  host->StartRoutine(other->Wait(0.2f, "borrowed"));
  other->StartRoutine(other->Wait(0.2f, "own"));
  host->StopAllRoutines();
  // Well past 0.2 s, so the borrowed routine would have left its tag in the same list had it not
  // been stopped.
  w.Seconds(0.5);
  EXPECT_EQ(other->events, (std::vector<std::string>{"own"}));
}

TEST_F(Routines, EveryStopRule) {
  struct Case {
    const char* name;
    std::function<void(Pair&)> stop;
  };
  const std::vector<Case> cases = {
      {"deactivate the object", [](Pair& f) { f.host->Object().SetActive(false); }},
      {"destroy the object", [](Pair& f) { f.host->Object().Destroy(); }},
      {"stop all", [](Pair& f) { f.host->StopAllRoutines(); }},
  };
  for (const auto& c : cases) {
    // Every rule gets its own world, since a stopped or destroyed host is no use to the next case.
    Pair f;
    Host* h = f.host;
    // Tells whether h may still be followed: in the destroy case the host is gone after one frame.
    Ref<Host> ref(h);
    h->StartRoutine(h->Wait(0.2f, "ran"));
    h->StartRoutine(h->Loop(), "Loop");
    c.stop(f);
    f.w.Frames(1);
    if (ref) h->Object().SetActive(true);  // coming back does not bring routines back
    f.w.Seconds(1);
    if (ref) {
      EXPECT_TRUE(h->events.empty()) << c.name;
      EXPECT_FALSE(h->IsRoutineRunning("Loop")) << c.name;
      EXPECT_LE(h->ticks, 0) << c.name;
    }
    // Checked outside the condition, so it also covers the destroyed host, which can no longer be
    // asked itself.
    EXPECT_EQ(f.w.runtime.Scheduler().RunningCount(), 0u) << c.name;
  }
}

TEST_F(Routines, StopByNameLeavesOtherNames) {
  host->StartRoutine(host->Loop(), "Loop");
  // A name may be shared: two routines run as "Loop", and the one call to StopRoutines has to end
  // both.
  host->StartRoutine(host->Loop(), "Loop");
  host->StartRoutine(host->Wait(0.2f, "kept"), "Other");
  host->StopRoutines("Loop");
  EXPECT_FALSE(host->IsRoutineRunning("Loop"));
  EXPECT_TRUE(host->IsRoutineRunning("Other"));
  w.Seconds(0.5);
  EXPECT_EQ(host->ticks, 0);
  EXPECT_EQ(host->events, (std::vector<std::string>{"kept"}));
}

TEST_F(Routines, StopOneById) {
  const RoutineId a = host->StartRoutine(host->Wait(0.1f, "a"));
  const RoutineId b = host->StartRoutine(host->Wait(0.1f, "b"));
  EXPECT_TRUE(host->IsRoutineRunning(a));
  host->StopRoutine(a);
  EXPECT_FALSE(host->IsRoutineRunning(a));
  w.Seconds(0.2);
  EXPECT_EQ(host->events, (std::vector<std::string>{"b"}));
  EXPECT_FALSE(host->IsRoutineRunning(b));  // finished
}

TEST_F(Routines, RoutineThatDeactivatesItsOwnObjectEndsCleanly) {
  struct Suicidal : Component {
    bool after = false;
    TimedRoutine Body() {
      co_await NextFrame{};
      Object().SetActive(false);  // stops this very routine
      after = true;               // it runs on to its next wait, as in any engine
      co_await NextFrame{};
      after = false;
    }
  };
  auto& s = w.scene().CreateObject("S").AddComponent<Suicidal>();
  s.StartRoutine(s.Body());
  w.Frames(5);
  // True shows that the body ran on past its own deactivation; a resumption from the second wait
  // would have set it back to false.
  EXPECT_TRUE(s.after);
  EXPECT_EQ(w.runtime.Scheduler().RunningCount(), 0u);
}

TEST_F(Routines, StartOnInactiveObjectIsRefused) {
  host->Object().SetActive(false);
  // The refused start still returns an id, which counts as not running, and leaves a line in the
  // log.
  const RoutineId id = host->StartRoutine(host->Wait(0.1f, "x"));
  EXPECT_FALSE(host->IsRoutineRunning(id));
  EXPECT_FALSE(w.log().Lines().empty());
}

TEST_F(Routines, RoutineStartsAnother) {
  struct Chain : Component {
    int hops = 0;
    TimedRoutine Hop(int left) {
      ++hops;
      co_await NextFrame{};
      if (left > 0) StartRoutine(Hop(left - 1), "Hop");
    }
  };
  auto& c = w.scene().CreateObject("C").AddComponent<Chain>();
  c.StartRoutine(c.Hop(3), "Hop");
  EXPECT_EQ(c.hops, 1);  // runs at once up to its first wait
  w.Frames(10);
  // Hop(3), Hop(2), Hop(1) and Hop(0) make four, one frame apart. Ten frames leave room to show
  // that the chain ends.
  EXPECT_EQ(c.hops, 4);
  EXPECT_FALSE(c.IsRoutineRunning("Hop"));
}

TEST_F(Routines, SceneChangeEndsEveryRoutine) {
  w.runtime.RegisterScene("Next", [](Scene&) {});
  host->StartRoutine(host->Loop(), "Loop");
  other->StartRoutine(other->Wait(5, "never"));
  EXPECT_EQ(w.runtime.Scheduler().RunningCount(), 2u);
  w.engine().scenes->LoadScene("Next");
  w.Frames(1);
  EXPECT_EQ(w.runtime.Scheduler().RunningCount(), 0u);
  w.Seconds(6);  // nothing left to resume into freed components (ASan would see it)
  EXPECT_EQ(w.engine().scenes->ActiveSceneName(), "Next");
}

TEST_F(Routines, AsynchronousLoadFinishesOverFramesAndEndsTheWaitingRoutineWithItsScene) {
  struct Loader : Component {
    // The results live in the test's own variables, because the loader is destroyed with its scene
    // and could not be read afterwards.
    std::vector<float>* progress = nullptr;
    bool* resumed = nullptr;
    TimedRoutine Body() {
      SceneLoad load = Engine().scenes->LoadSceneAsync("Next");
      progress->push_back(load.Progress());
      co_await load;
      *resumed = true;  // never: the routine's scene is gone by then
    }
  };
  int built = 0;
  bool resumed = false;
  std::vector<float> progress;
  w.runtime.RegisterScene("Next", [&](Scene&) { ++built; });
  auto& l = w.scene().CreateObject("L").AddComponent<Loader>();
  l.progress = &progress;
  l.resumed = &resumed;
  l.StartRoutine(l.Body());
  w.Frames(1);
  // One frame is not enough for the asynchronous load: the builder has not run, and the old scene
  // stays active meanwhile.
  EXPECT_EQ(built, 0);
  EXPECT_EQ(w.engine().scenes->ActiveSceneName(), "Routines");
  w.Frames(5);
  EXPECT_EQ(built, 1);
  EXPECT_FALSE(resumed);
  EXPECT_EQ(w.engine().scenes->ActiveSceneName(), "Next");
  EXPECT_EQ(w.runtime.Scheduler().RunningCount(), 0u);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), 0.0f);
}

TEST_F(Routines, UnknownSceneIsLoggedAndNothingChanges) {
  host->StartRoutine(host->Loop(), "Loop");
  // Both ways of loading are tried. Neither may disturb the running scene, so its routine has to
  // survive the frames that follow.
  const SceneLoad load = w.engine().scenes->LoadSceneAsync("Nowhere");
  w.engine().scenes->LoadScene("Nowhere");
  w.Frames(5);
  EXPECT_FALSE(load.IsValid());
  EXPECT_TRUE(w.log().Contains("Scene \"Nowhere\" does not exist"));
  EXPECT_EQ(w.engine().scenes->ActiveSceneName(), "Routines");
  EXPECT_TRUE(host->IsRoutineRunning("Loop"));
}

}  // namespace
}  // namespace lh::test

// Clocks, randomness, float text, rotations and the application services.

#include <gtest/gtest.h>

#include <set>

#include "engine/core/log.h"
#include "platform/text.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

// The first 60 frames make one second at full speed; the next 60 add half a second of scaled time
// and a whole one of real time. A negative scale is held at zero, so time cannot run backwards.
TEST(Clock, FixedStepAndTimeScale) {
  TestWorld w;
  w.Start("Empty", [](Scene&) {});
  auto& clock = *w.engine().clock;
  w.Frames(60);
  EXPECT_EQ(clock.FrameCount(), 60);
  EXPECT_NEAR(clock.Time(), 1.0, 1e-9);
  clock.SetTimeScale(0.5f);
  w.Frames(60);
  EXPECT_NEAR(clock.Time(), 1.5, 1e-9);
  EXPECT_NEAR(clock.RealTime(), 2.0, 1e-9);
  clock.SetTimeScale(-1);
  EXPECT_EQ(clock.TimeScale(), 0.0f);
}

// A log written for hours holds only its newest lines, and numbers every line it was given.
TEST(Log, KeepsABoundedTailAndNumbersEveryLine) {
  // The limit is 100 lines, yet up to twice as many may be held, so old lines need not be dropped
  // at every write.
  MemoryLog log(nullptr, 100);
  for (int i = 0; i < 100000; ++i) log.Write("line " + std::to_string(i));
  EXPECT_EQ(log.Written(), 100000u);
  EXPECT_GE(log.Lines().size(), 100u);
  EXPECT_LE(log.Lines().size(), 200u);
  EXPECT_LE(log.Lines().capacity(), 400u) << "the memory it holds stays bounded";
  // Line numbers count from the first line ever written, not from the start of the kept tail. The
  // number of the oldest kept line plus the size of the tail gives the total.
  EXPECT_EQ(log.FirstKept() + log.Lines().size(), log.Written());
  EXPECT_EQ(log.Line(99999), "line 99999");
  EXPECT_EQ(log.Line(log.FirstKept()), "line " + std::to_string(log.FirstKept()));
  EXPECT_EQ(log.Lines().back(), "line 99999");
  EXPECT_TRUE(log.Contains("line 99950"));
  EXPECT_FALSE(log.Contains("line 5"));
  log.Clear();
  log.Write("after");
  // Clearing drops the lines but not the count: the next line is number 100000 and the total
  // 100001.
  EXPECT_EQ(log.Written(), 100001u);
  EXPECT_EQ(log.Line(100000), "after");
}

TEST(Random, SeededUniformAndInRange) {
  // Two generators share a seed and must agree draw by draw; the third must differ somewhere in
  // 5000 draws.
  SeededRandom a(42), b(42), c(43);
  std::vector<int> ra, rb, rc;
  std::vector<int> counts(5);
  for (int i = 0; i < 5000; ++i) {
    ra.push_back(a.Range(0, 5));
    rb.push_back(b.Range(0, 5));
    rc.push_back(c.Range(0, 5));
    ASSERT_GE(ra.back(), 0);
    ASSERT_LT(ra.back(), 5);
    ++counts[static_cast<std::size_t>(ra.back())];
  }
  EXPECT_EQ(ra, rb);
  EXPECT_NE(ra, rc);
  // 5000 draws over five values give 1000 each on average. The seed is fixed, so the counts are
  // the same in every run.
  for (int n : counts) EXPECT_NEAR(n, 1000, 150);
  EXPECT_EQ(a.Range(3, 3), 3);  // empty range
  // The upper bound is excluded, which leaves -2 as the only possible value.
  EXPECT_EQ(a.Range(-2, -1), -2);
}

// Seven significant digits at most, wherever the point falls: 27.27273 has five decimals and
// 9.090909 six. Trailing zeros are dropped, and negative zero loses its sign.
TEST(Text, FloatsAsTheLogShowsThem) {
  const std::vector<std::pair<float, std::string>> cases = {
      {300.0f / 11.0f, "27.27273"},
      {100.0f / 11.0f, "9.090909"},
      {100.0f, "100"},
      {0.0f, "0"},
      {-0.0f, "0"},
      {0.5f, "0.5"},
      {1.0f / 3.0f, "0.3333333"},
      {-2.25f, "-2.25"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(FormatFloat(v), text) << v;
}

TEST(Rotation, LookAtAndParentChildPoses) {
  TestWorld w;
  SceneObject* child = nullptr;
  w.Start("Poses", [&](Scene& s) {
    auto& parent = s.CreateObject("Parent");
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalRotation(Quat::Euler(0, 90, 0));
    child = &parent.CreateChild("Child");
    child->SetLocalPosition({0, 0, 2});
  });
  // The parent's quarter turn carries the child's offset of 2 along +Z over to +X, and 10 + 2
  // gives 12.
  EXPECT_TRUE(ApproxEqual(child->Position(), {12, 0, 0}));  // +Z turned to +X
  EXPECT_TRUE(ApproxEqual(child->Forward(), {1, 0, 0}));
  // A world position set on a child has to be turned back through the parent's pose, or reading it
  // would not give the same point.
  child->SetPosition({0, 0, 0});
  EXPECT_TRUE(ApproxEqual(child->Position(), {0, 0, 0}));
  child->LookAt({0, 0, -5});
  EXPECT_TRUE(ApproxEqual(child->Forward(), {0, 0, -1}));
  child->LookAt({0, 5, 0});  // straight up still gives a valid rotation
  EXPECT_TRUE(ApproxEqual(child->Forward(), {0, 1, 0}));
  child->SetParent(nullptr);  // keeps its world pose
  EXPECT_TRUE(ApproxEqual(child->Position(), {0, 0, 0}));
  EXPECT_TRUE(ApproxEqual(child->Forward(), {0, 1, 0}));
}

// A long run opens addresses again and again: the application keeps the latest, not all of them.
TEST(Application, KeepsOnlyTheLatestAddresses) {
  TestWorld w;
  constexpr std::size_t kOpened = 5000;
  for (std::size_t i = 0; i < kOpened; ++i)
    w.engine().application->OpenURL("https://example.org/" + std::to_string(i));
  const auto kept = w.runtime.App().OpenedAddresses();
  ASSERT_EQ(kept.size(), EngineApplication::kKeptAddresses);
  EXPECT_EQ(kept.back(), "https://example.org/" + std::to_string(kOpened - 1));
  // With the last kKeptAddresses of the 5000 held, the oldest kept is the one numbered 5000 less
  // that count.
  EXPECT_EQ(kept.front(),
            "https://example.org/" + std::to_string(kOpened - EngineApplication::kKeptAddresses));
  // The count covers every address opened, including those no longer kept.
  EXPECT_EQ(w.runtime.App().OpenedCount(), kOpened);
}

TEST(Application, OnlyWebAddressesAreOpened) {
  TestWorld w;
  auto& app = *w.engine().application;
  // A port, a query with punctuation and a scheme in capitals are all accepted.
  const std::vector<std::string> opened = {
      "https://example.org/lockhouse?a=1&b=$(rm-rf)",
      "http://play.example.com:8080/store/apps/details?id=com.lockhouse.game",
      "HTTPS://Example.org",
  };
  // Beyond other schemes and plain paths, this covers web addresses with no host, a user name, a
  // port that is not a number, a host starting with a hyphen, and a space or line break inside.
  const std::vector<std::string> refused = {
      "--help",
      "https://x\n--y",
      "file:///etc/passwd",
      "javascript:alert(1)",
      "steam://run/1",
      "https://",
      "https:///etc/passwd",
      "https://user@example.org/",
      "https://example.org:80a/",
      "https://-x.org/",
      "https://example.org/a b",
      "/usr/bin/xterm",
      "",
  };
  for (const auto& url : opened) app.OpenURL(url);
  for (const auto& url : refused) app.OpenURL(url);
  // The lists must match exactly, so the order and the capitals are kept as given and nothing
  // refused slips in.
  EXPECT_EQ(w.runtime.App().OpenedAddresses(), opened);
  for (const auto& url : opened) EXPECT_TRUE(w.log().Contains("Open address: " + url)) << url;
  for (const auto& url : refused)
    EXPECT_TRUE(w.log().Contains("Not opening \"" + url +
                                 "\": only http and https addresses of a web page are opened"))
        << url;
  EXPECT_FALSE(app.IsAndroid());
  EXPECT_EQ(app.PackageIdentifier(), "com.lockhouse.game");
  // Quit leaves a request to be read from the runtime; the test goes on running after the call.
  app.Quit();
  EXPECT_TRUE(w.runtime.QuitRequested());
}

TEST(Scenes, BrokenSceneKeepsTheOldOne) {
  TestWorld w;
  w.Start("Good", [](Scene& s) { s.CreateObject("Thing"); });
  // The builder fails by throwing, and the text of the error must reach the log after the scene's
  // name.
  w.runtime.RegisterScene("Broken", [](Scene&) { throw SceneError("content/broken.json: bad"); });
  w.engine().scenes->LoadScene("Broken");
  w.Frames(1);
  EXPECT_EQ(w.engine().scenes->ActiveSceneName(), "Good");
  // The old scene's objects must survive too, not just its name, so it may not be torn down before
  // the new one has been built.
  EXPECT_NE(w.scene().Find("Thing"), nullptr);
  EXPECT_TRUE(w.log().Contains("Scene \"Broken\" was not loaded: content/broken.json: bad"));
}

}  // namespace
}  // namespace lh::test

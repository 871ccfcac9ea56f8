// Replays: the player's inputs heard as the engine takes them (and the game's own left out), the
// file they go into read back bit for bit, cut anywhere, or refused, and the steps given back to
// a fresh run with the same effects.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "engine/input/input_system.h"
#include "engine/replay/object_path.h"
#include "engine/replay/replay_file.h"
#include "engine/replay/tape_player.h"
#include "engine/replay/tape_recorder.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

using Kind = PlayerInput::Kind;

// Gathers the recorder's output in memory, chunk after chunk, so that bytes_ ends up as the whole
// replay file and can go straight to ParseReplay.
class MemorySink final : public TapeSink {
 public:
  void Write(std::string_view bytes) override { bytes_ += bytes; }
  std::string bytes_;
};

// Game code that presses a button in its own frame, as a routine or a handler would.
class PressesInUpdate final : public Component {
 public:
  // Null means no press; Menu::Build points it at the hidden button.
  Button* button = nullptr;
  // Presses from inside a frame, so the recorder must tell this press from one made between frames
  // by the test, which stands for the player.
  void Update() override {
    if (button) button->Press();
  }
};

// A menu with a Play button whose handler presses another, sets a slider and stops the player
// (the game's work inside a press), a volume slider, and the player's controller.
struct Menu {
  // Build's handlers capture this, so a Menu must stay where it is and outlive the last frame or
  // press of its world.
  Button* play = nullptr;
  Button* hidden = nullptr;
  Slider* volume = nullptr;
  RigidbodyFirstPersonController* controller = nullptr;
  int plays = 0, hiddenPresses = 0, volumeChanges = 0;

  // Starts the scene "Menu" in the world given. The recorded and the replayed run both use it, so
  // they begin alike and the object paths on the tape fit both.
  void Build(TestWorld& w) {
    w.Start("Menu", [this](Scene& s) {
      auto& canvas = s.CreateObject("Canvas");
      auto& panel = canvas.CreateChild("Panel");
      canvas.CreateChild("Panel");  // a second of the same name: the buttons are in the first
      hidden = &panel.CreateChild("Hidden").AddComponent<Button>();
      hidden->onClick = {[this] { ++hiddenPresses; }};
      volume = &panel.CreateChild("Volume").AddComponent<Slider>();
      volume->onValueChanged = {[this] { ++volumeChanges; }};
      auto& player = s.CreateObject("Player");
      controller = &player.AddComponent<RigidbodyFirstPersonController>();
      play = &panel.CreateChild("Play").AddComponent<Button>();
      // Runs inside Press. Its three effects must come from this handler again during a replay;
      // were they taped as well, they would happen twice.
      play->onClick = {[this] {
        ++plays;
        hidden->Press();
        volume->SetValue(0.25f);
        controller->SetMoveInput({});
      }};
      // Gives one press of the hidden button per frame, three over the three frames of the run.
      s.CreateObject("Game").AddComponent<PressesInUpdate>().button = hidden;
    });
  }
};

// Records three steps in one world, checks what the tape holds, plays it into a second world and
// compares the counters, then plays it into a third that differs and must fail.
TEST(Replay, HearsThePlayersInputsAndGivesThemBackToAFreshRun) {
  TestWorld recorded;
  Menu a;
  a.Build(recorded);
  // Declared before the recorder, which keeps a pointer to it, so it is destroyed after it.
  MemorySink sink;
  auto tape = std::make_unique<TapeRecorder>(recorded.runtime, nlohmann::json{{"seed", 1}},
                                             std::vector<TapeSink*>{&sink});
  InputSystem& input = *InputSystem::Of(recorded.engine());
  // Step 1: a press (whose handler's work is the game's), a walk set twice to the same value,
  // a turn, a finger down and moved, the screen and the cursor.
  a.controller->SetMoveInput({0.5f, 1});
  // The value has not changed, so the repeat adds nothing: step 1 below holds a single kMove.
  a.controller->SetMoveInput({0.5f, 1});
  a.controller->AddLookInput({-3, 0.125f});
  // The handler runs within this call. Step 1 below shows one kPress and no kSlide, so what the
  // handler does is left off the tape.
  ASSERT_TRUE(a.play->Press());
  input.BeginTouch(4, {100, 200});
  input.MoveTouch(4, {110, 190});
  input.SetScreenSize(720, 1280);
  input.SetCursorLockState(CursorLock::kLocked);
  // The frame closes the step: inputs given since the previous frame belong to it.
  recorded.Frames(1);
  // Step 2: nothing. Step 3: the finger lifted, the slider dragged.
  recorded.Frames(1);
  input.EndTouch(4);
  ASSERT_TRUE(a.volume->SetValue(0.75f));
  recorded.Frames(1);
  // Ends the file with its end record. The recorder adds its own step count to the members passed
  // here, as the check of "steps" below shows.
  tape->Finish({{"summary", "done"}});
  tape.reset();

  Replay replay;
  std::string why;
  ASSERT_TRUE(ParseReplay(sink.bytes_, "menu.replay", replay, why)) << why;
  EXPECT_EQ(replay.header["seed"], 1);
  ASSERT_TRUE(replay.end);
  EXPECT_EQ((*replay.end)["steps"], 3);
  EXPECT_FALSE(replay.cut);
  // Objects are listed in the order of their first input: walk, press, then the slide of step 3.
  // The hidden button is absent because no input of the player's touched it.
  EXPECT_EQ(replay.objects, (std::vector<std::string>{"Menu:Player", "Menu:Canvas/Panel/Play",
                                                      "Menu:Canvas/Panel/Volume"}));
  ASSERT_EQ(replay.steps.size(), 3u);
  // The inputs of all steps lie in one flat list, and a step is a first index and a count.
  // Regrouped here, the counts are 7, 0 and 2.
  std::vector<std::vector<Kind>> kinds;
  for (const ReplayStep& s : replay.steps) {
    kinds.emplace_back();
    for (std::uint32_t i = 0; i < s.count; ++i)
      kinds.back().push_back(replay.inputs[s.first + i].kind);
  }
  // The empty middle list matters: a step without input must still take its frame in the replay,
  // or the finger would lift a frame early.
  EXPECT_EQ(kinds, (std::vector<std::vector<Kind>>{
                       {Kind::kMove, Kind::kLook, Kind::kPress, Kind::kTouchBegin, Kind::kTouchMove,
                        Kind::kScreen, Kind::kCursor},
                       {},
                       {Kind::kTouchEnd, Kind::kSlide}}));

  // The same scene from its start, the steps given back: the same presses, handlers, touches.
  TestWorld replayed;
  Menu b;
  b.Build(replayed);
  TapePlayer player(replayed.runtime, replay);
  InputSystem& input2 = *InputSystem::Of(replayed.engine());
  // One Step gives the inputs of one recorded step and runs one frame, so the checks below see the
  // world as it stood after step 1.
  ASSERT_TRUE(player.Step(why)) << why;
  EXPECT_EQ(input2.TouchCount(), 1);
  // The finger went down at 100 and moved to 110 within the same step, so both touches were
  // applied, in order.
  EXPECT_EQ(input2.GetTouch(0).position.x, 110);
  EXPECT_EQ(input2.ScreenWidth(), 720);
  EXPECT_EQ(input2.CursorLockState(), CursorLock::kLocked);
  while (!player.Done()) ASSERT_TRUE(player.Step(why)) << why;
  for (const auto& [mine, theirs] : {std::pair{a.plays, b.plays},
                                     {a.hiddenPresses, b.hiddenPresses},
                                     {a.volumeChanges, b.volumeChanges}})
    EXPECT_EQ(mine, theirs);
  EXPECT_EQ(b.plays, 1);
  // Presses taped from the game would be given back on top of these four, so the sum shows that
  // they were left out.
  EXPECT_EQ(b.hiddenPresses, 1 + 3) << "the handler's press and one a frame by the game";
  // The handler put the slider at 0.25 in step 1; the player's slide in step 3 came later and
  // wins.
  EXPECT_EQ(b.volume->value, 0.75f);
  // Holds only if the inputs of a step keep their order: the walk of 0.5 first, then the press
  // whose handler sets it to zero.
  EXPECT_EQ(b.controller->MoveInput().x, 0) << "the handler stopped the walk after it was set";
  EXPECT_EQ(replayed.runtime.GetClock().FrameCount(), 3);

  // A run that has gone another way says where: here the button is not there to press.
  TestWorld other;
  Menu c;
  c.Build(other);
  // Set before the first step, so the walk and the look still apply and the press is the first
  // input that cannot.
  c.play->interactable = false;
  TapePlayer stuck(other.runtime, replay);
  EXPECT_FALSE(stuck.Step(why));
  EXPECT_NE(why.find("step 1"), std::string::npos) << why;
  EXPECT_NE(why.find("\"Menu:Canvas/Panel/Play\" cannot be pressed now"), std::string::npos) << why;
}

// The bytes of a replay of a few steps, each input of every kind, ended.
struct Sample {
  // The complete file, from the header to the end record.
  std::string bytes;
  std::vector<std::size_t> stepEnds;  // the byte after each step
  // Where the header ends and the first step begins. A file cut before this offset is refused; one
  // cut at it or later reads as a replay.
  std::size_t bodyAt = 0;
};

// The inputs by step, each with the path of its object, or an empty path for a kind that has none.
// MakeSample encodes this list and the tests compare against it, so a new kind of input is added
// here.
const std::vector<std::vector<std::pair<PlayerInput, std::string>>>& SampleSteps() {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Picks values that a careless encoding would lose: negative zero, NaN, a step with no inputs,
  // and the largest and smallest int as fingers. The smallest is written -2147483647 - 1 because
  // 2147483648 does not fit an int.
  static const std::vector<std::vector<std::pair<PlayerInput, std::string>>> steps = {
      {{{Kind::kScreen, nullptr, {}, 1280, 720}, ""},
       {{Kind::kMove, nullptr, {-0.0f, 1}}, "GamePlay:Player"},
       {{Kind::kLook, nullptr, {nan, -1e30f}}, "GamePlay:Player"}},
      {},
      {{{Kind::kPress, nullptr}, "GamePlay:Canvas/PauseButton#2"},
       {{Kind::kTouchBegin, nullptr, {0.5f, 719.25f}, -7}, ""},
       {{Kind::kTouchMove, nullptr, {1, 2}, 2147483647}, ""},
       {{Kind::kTouchEnd, nullptr, {}, -2147483647 - 1}, ""},
       {{Kind::kTouchCancel, nullptr, {}, 3}, ""}},
      {{{Kind::kSlide, nullptr, {0.3f, 0}}, "Menu:Canvas/Settings/Music"},
       {{Kind::kJump, nullptr}, "GamePlay:Player"},
       {{Kind::kCursor, nullptr, {}, 2}, ""}},
  };
  return steps;
}

// Builds the file the way a recorder lays it out: header, steps, end. It notes the offset after
// each step for the test that cuts the file.
Sample MakeSample() {
  Sample s;
  s.bytes = EncodeReplayHead({{"game", "0.1.0"}});
  s.bodyAt = s.bytes.size();
  // One encoder serves all steps, since it remembers which paths it has named. "GamePlay:Player"
  // is used in the first and the last step but stored once.
  TapeEncoder encoder;
  for (const auto& step : SampleSteps()) {
    for (const auto& [input, path] : step) encoder.Add(input, path);
    // Takes the bytes gathered since the last call. The empty step must leave a trace here too, as
    // four steps are read back.
    s.bytes += encoder.TakeStep();
    s.stepEnds.push_back(s.bytes.size());
  }
  s.bytes += TapeEncoder::EncodeEnd({{"steps", SampleSteps().size()}});
  return s;
}

TEST(ReplayFile, EveryKindOfInputReadsBackBitForBit) {
  const Sample sample = MakeSample();
  Replay r;
  std::string why;
  ASSERT_TRUE(ParseReplay(sample.bytes, "sample", r, why)) << why;
  ASSERT_EQ(r.steps.size(), SampleSteps().size());
  EXPECT_EQ(r.objects.size(), 3u) << "each path once";
  // Compares floats by their bits: NaN is unequal to itself, and -0.0 equals 0.0, so a plain
  // comparison would fail on the first and miss a lost sign on the second.
  const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
  for (std::size_t s = 0; s < r.steps.size(); ++s) {
    const auto& want = SampleSteps()[s];
    // Checked before the loop below uses want's size to index the inputs of this step.
    ASSERT_EQ(r.steps[s].count, want.size()) << "step " << s;
    for (std::size_t i = 0; i < want.size(); ++i) {
      const TapeInput& got = r.inputs[r.steps[s].first + i];
      const PlayerInput& in = want[i].first;
      EXPECT_EQ(got.kind, in.kind) << s << "/" << i;
      // For the other kinds the object number names nothing, so it must not be used as an index.
      if (InputHasObject(in.kind)) {
        EXPECT_EQ(r.objects[got.object], want[i].second);
      }
      // A slide is a single number, held in x; y is not compared.
      if (in.kind == Kind::kSlide) {
        EXPECT_EQ(bits(got.value.x), bits(in.value.x));
      } else {
        EXPECT_EQ(bits(got.value.x), bits(in.value.x)) << s << "/" << i;
        EXPECT_EQ(bits(got.value.y), bits(in.value.y)) << s << "/" << i;
      }
      EXPECT_EQ(got.a, in.a) << s << "/" << i;
      EXPECT_EQ(got.b, in.b) << s << "/" << i;
    }
  }
  ASSERT_TRUE(r.end);
  EXPECT_FALSE(r.cut);
}

// A recorder killed at any moment leaves some prefix of these bytes: each reads to its last
// whole step, and only one cut inside the header is refused.
TEST(ReplayFile, ACutFileReadsToItsLastWholeStep) {
  const Sample sample = MakeSample();
  // Stops one byte short of the full file, so the end record is never whole and r.end must stay
  // empty.
  for (std::size_t n = 0; n < sample.bytes.size(); ++n) {
    Replay r;
    std::string why;
    const bool read = ParseReplay(std::string_view(sample.bytes).substr(0, n), "cut", r, why);
    // Below 8 bytes the file cannot yet be told to be a replay; from 8 up to bodyAt it can, but
    // its header is incomplete.
    if (n < sample.bodyAt) {
      EXPECT_FALSE(read) << n;
      EXPECT_NE(why.find(n < 8 ? "not a replay" : "ends inside its header"), std::string::npos)
          << n << ": " << why;
      continue;
    }
    ASSERT_TRUE(read) << n << ": " << why;
    // Counts the steps that lie fully within the first n bytes. With n one byte short of the
    // second step's end this gives 1, and with n exactly on it, 2.
    std::size_t whole = 0;
    while (whole < sample.stepEnds.size() && sample.stepEnds[whole] <= n) ++whole;
    EXPECT_EQ(r.steps.size(), whole) << n;
    EXPECT_FALSE(r.end) << n;
    // A cut right after the header or right after a step loses no part of a step, so it is not
    // reported as a cut, though the end is missing.
    const bool atBoundary = n == sample.bodyAt || (whole > 0 && sample.stepEnds[whole - 1] == n);
    EXPECT_EQ(r.cut, !atBoundary) << n;
    // Inputs read from an unfinished step must be dropped again: the list has to end where the
    // last whole step does.
    const std::size_t inputs = r.steps.empty() ? 0 : r.steps.back().first + r.steps.back().count;
    EXPECT_EQ(r.inputs.size(), inputs) << n;
    for (const TapeInput& in : r.inputs)
      if (InputHasObject(in.kind)) {
        EXPECT_LT(in.object, r.objects.size()) << n;
      }
  }
}

// Each case spoils one thing in a file that is otherwise good, so the message can only come from
// that.
TEST(ReplayFile, BadFilesAreRefusedWithWhereAndWhy) {
  const Sample sample = MakeSample();
  const std::size_t body = sample.bodyAt;
  struct Case {
    const char* what;
    std::function<std::string()> bytes;
    const char* says;
  };
  // Overwrites bytes of the good file in place. The length stays the same, so the offsets behind
  // the change still hold.
  const auto with = [&](std::size_t at, std::string_view put) {
    std::string b = sample.bytes;
    b.replace(at, put.size(), put);
    return b;
  };
  // Keeps the good header and puts the given records in place of the steps, so that reading gets
  // as far as the body.
  const auto inBody = [&](std::string_view records) {
    return sample.bytes.substr(0, body) + std::string(records);
  };
  const Case cases[] = {
      {"an empty file", [] { return std::string(); }, "not a replay of this game"},
      {"a text file", [] { return std::string("move 0 1\nframes 10\n"); }, "not a replay"},
      {"another format", [&] { return with(8, std::string("\x02\x00", 2)); },
       "a replay of format 2; this game reads format 1"},
      {"a header longer than a header",
       [&] { return with(10, std::string("\xff\xff\xff\x7f", 4)); }, "more than a header can be"},
      {"a header that is not JSON", [&] { return with(14, "["); }, "broken JSON"},
      {"a header that is a list",
       [&] {
         // Valid JSON with its true length of 3 written before it, so nothing but its not being an
         // object can be wrong.
         const std::string h = "[1]";
         std::string b = sample.bytes.substr(0, 10);
         b += std::string("\x03\x00\x00\x00", 4) + h;
         return b;
       },
       "not a JSON object"},
      {"an unknown record", [&] { return inBody("\x33"); }, "no record is tagged 0x33"},
      {"an input on an object never named", [&] { return inBody(std::string("\x14\x05", 2)); },
       "on object 5, and only 0 are named"},
      {"a path without its scene",
       [&] {
         // Two literals, because a hex escape takes in the hex digits that follow it and would
         // swallow "abc". The length 5 is two bytes and three letters.
         return inBody(
             std::string("\x01\x03"
                         "abc",
                         5));
       },
       "without its scene"},
      {"a path longer than a path", [&] { return inBody("\x01\xff\xff\x03"); },
       "an object's path longer than"},
      {"a screen of no pixels", [&] { return inBody(std::string("\x1a\x00\x02", 3)); },
       "a screen of 0x1 pixels"},
      {"a cursor lock that is none", [&] { return inBody(std::string("\x1b\x0e", 2)); },
       "no cursor lock is numbered 7"},
      {"a finger beyond 32 bits", [&] { return inBody("\x16\xff\xff\xff\xff\x7f"); },
       "a finger beyond a 32-bit number"},
      {"a number beyond 64 bits",
       [&] { return inBody("\x16\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01"); },
       "longer than 64 bits"},
      {"bytes after the end", [&] { return sample.bytes + std::string(1, '\0'); },
       "bytes after the end of the run"},
      {"an end inside a step",
       [&] { return inBody(std::string("\x18\x00", 2) + TapeEncoder::EncodeEnd({})); },
       "the end comes inside a step"},
  };
  for (const Case& c : cases) {
    Replay r;
    std::string why;
    EXPECT_FALSE(ParseReplay(c.bytes(), "bad.replay", r, why)) << c.what;
    // rfind with position 0 matches at the start alone, so the message must begin with the file's
    // name.
    EXPECT_EQ(why.rfind("bad.replay", 0), 0u) << c.what << ": " << why;
    EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
  }
}

TEST(ObjectPath, NamesEachObjectSoThatItIsFoundAgain) {
  TestWorld w;
  // Filled in creation order: a root, then each child followed by its Knob, which makes 11 entries
  // per root.
  std::vector<SceneObject*> all;
  w.Start("GamePlay", [&](Scene& s) {
    // The names are chosen to clash: two equal roots, three equal children, and names that
    // themselves look like a numbered path, "Odd#1" and "Button#0".
    for (const char* root : {"Canvas", "Canvas", "Odd#1"}) {
      auto& r = s.CreateObject(root);
      all.push_back(&r);
      for (const char* child : {"Button", "Label", "Button", "Button#0", "Button"}) {
        auto& c = r.CreateChild(child);
        all.push_back(&c);
        all.push_back(&c.CreateChild("Knob"));
      }
    }
  });
  std::set<std::string> paths;
  for (SceneObject* o : all) {
    const std::string path = ObjectPath(w.scene(), *o);
    paths.insert(path);
    EXPECT_EQ(FindObjectPath(w.scene(), path), o) << path;
  }
  EXPECT_EQ(paths.size(), all.size()) << "every path its own";
  // Index 5 is the third child of the first Canvas and its second Button. Numbering starts at 0
  // and counts objects of the same name, so it is #1.
  EXPECT_EQ(ObjectPath(w.scene(), *all[1 + 2 * 2]), "GamePlay:Canvas/Button#1");
  // In turn: another scene, no object, a number past the two Canvases, a number that is none, a
  // negative one, an empty name and an empty path. Each must give null.
  for (const char* nowhere : {"Menu:Canvas", "GamePlay", "GamePlay:Canvas#2", "GamePlay:Canvas#x",
                              "GamePlay:Canvas/Button#-1", "GamePlay:Canvas//Button", ""})
    EXPECT_EQ(FindObjectPath(w.scene(), nowhere), nullptr) << nowhere;
}

}  // namespace
}  // namespace lh::test

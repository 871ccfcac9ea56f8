// Scene files: fields of every kind, references, engine components, creation order, content
// folders, and the errors a broken file gives.

#include "engine/scene_file/scene_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/ui.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_world.h"

namespace lh::test {
namespace {

// The gap between the values shows that a name is mapped to its registered value and not to its
// place in the list.
enum class Mood { kCalm = 0, kAngry = 5 };

// Has a member for each kind of field the loader can fill, along with two handlers that note their
// calls. RegisterProbe ties these to the names used in scene files, so a new member needs a line
// there as well.
class Probe final : public Component {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string label;
  Vec2 v2{};
  Vec3 v3{};
  // Not the identity, so that a test expecting the identity proves the field was really read.
  Quat turn = Quat::Euler(10, 0, 0);
  Mood mood = Mood::kCalm;
  std::uint32_t mask = 0;
  Ref<SceneObject> target;
  Ref<Probe> peer;
  Ref<AudioSource> source;
  AudioClipRef clip;
  std::vector<int> counts;
  std::vector<Ref<SceneObject>> points;
  std::vector<Ref<AudioSource>> sources;
  std::vector<AudioClipRef> clips;
  std::vector<Mood> moods;
  // Empty until a file binds a handler to it.
  std::function<void()> onDone;

  // Not registered as a field: Ping and Select count their calls here for the tests to read.
  int pings = 0;
  std::vector<int> selected;
  void Ping() { ++pings; }
  void Select(int n) { selected.push_back(n); }
};

// Must run before a scene naming Probe is built, since the loader looks types, fields and handlers
// up in the registry.
void RegisterProbe(Registry& r) {
  r.Enum<Mood>({{"Calm", Mood::kCalm}, {"Angry", Mood::kAngry}});
  // "laps" and "count" write to the same member, but "laps" has a check. So one test can load a
  // count of -7 while another sees 0 laps refused with the text given here.
  r.Add<Probe>("Probe")
      .Field("flag", &Probe::flag)
      .Field("count", &Probe::count)
      .Field(
          "laps", &Probe::count, [](const int& n) { return n > 0; }, "a lap count is at least 1")
      .Field("speed", &Probe::speed)
      .Field("label", &Probe::label)
      .Field("v2", &Probe::v2)
      .Field("v3", &Probe::v3)
      .Field("turn", &Probe::turn)
      .Field("mood", &Probe::mood)
      .Field("mask", &Probe::mask)
      .Field("target", &Probe::target)
      .Field("peer", &Probe::peer)
      .Field("source", &Probe::source)
      .Field("clip", &Probe::clip)
      .Field("counts", &Probe::counts)
      .Field("points", &Probe::points)
      .Field("sources", &Probe::sources)
      .Field("clips", &Probe::clips)
      .Field("moods", &Probe::moods)
      .Field("onDone", &Probe::onDone)
      .Handler("Ping", &Probe::Ping)
      .Handler("Select", &Probe::Select);
}

// A world whose registry knows Probe.
struct ProbeWorld : TestWorld {
  ProbeWorld() { RegisterProbe(*engine().registry); }
  // Registers the text as the scene "Test", whatever name the text itself declares, and starts it.
  Scene& Load(const std::string& text) {
    runtime.RegisterScene("Test", SceneTextBuilder(text, "test.json"));
    // A failed start returns false and leaves its reason in the log. Throwing the last line puts
    // that reason into the test's output.
    if (!runtime.StartScene("Test")) throw std::runtime_error(log().Lines().back());
    return scene();
  }
};

// Finds the component of type T at the given place among those of its type on the object.
// Components of other types are not counted, so index 1 is the second AudioSource even when a
// Probe stands before both.
template <class T>
T& Get(Scene& s, const char* path, int index = 0) {
  SceneObject* o = s.Find(path);
  EXPECT_NE(o, nullptr) << path;
  std::vector<T*> found;
  for (const auto& c : o->Components())
    if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
  EXPECT_LT(index, static_cast<int>(found.size())) << path;
  // at() throws on a bad index, which ends the test instead of reading past the list.
  return *found.at(static_cast<std::size_t>(index));
}

TEST(SceneFile, FieldsOfEveryKindAndReferencesLand) {
  ProbeWorld w;
  // House comes first but refers to Guard and to the Door, which stand later in the text, so
  // references can be settled only once the objects exist.
  Scene& s = w.Load(R"({
    "scene": "Probe",
    "clips": [{"name": "Creak", "length": 1.5, "file": "sounds/creak.ogg"},
              {"name": "Slam", "length": 0.25}],
    "objects": [
      {"name": "House", "tag": "Building", "layer": 9, "position": [1, 2, 3],
       "rotation": [0, 90, 0],
       "components": [
         {"type": "Probe", "flag": true, "count": -7, "speed": 2.5, "label": "hall",
          "v2": [1, 2], "v3": {"x": 4, "y": 5, "z": 6}, "turn": {"x": 0, "y": 0, "z": 0, "w": 2},
          "mood": "Angry", "mask": [9, 12, 14],
          "target": "House/Hall/Door", "peer": "Guard",
          "source": {"object": "House", "component": "AudioSource", "index": 1},
          "clip": "Creak", "counts": [1, 2, 3], "points": ["Guard", "House/Hall", null],
          "sources": ["House", {"object": "House", "index": 1}], "clips": ["Slam", "Creak"],
          "moods": [5, "Calm"], "onDone": {"target": "Guard", "handler": "Select", "arg": 8}},
         {"type": "AudioSource", "clip": "Creak"},
         {"type": "AudioSource", "clip": "Slam", "volume": 0.5}
       ],
       "children": [{"name": "Hall", "children": [
         {"name": "Door", "active": false, "components": [{"type": "Probe", "mask": 4608}]}]}]},
      {"name": "Guard", "components": [
         {"type": "Probe", "enabled": false, "peer": {"object": "House/Hall/Door"}}]}
    ]
  })");

  SceneObject& house = *s.Find("House");
  EXPECT_EQ(house.Tag(), "Building");
  EXPECT_EQ(house.Layer(), 9);
  EXPECT_EQ(house.LocalPosition(), Vec3(1, 2, 3));
  EXPECT_TRUE(ApproxEqual(house.LocalRotation(), Quat::Euler(0, 90, 0)));
  EXPECT_FALSE(s.Find("House/Hall/Door")->ActiveSelf());
  // Guard gives no tag, so it keeps the default.
  EXPECT_EQ(s.Find("Guard")->Tag(), "Untagged");

  Probe& p = Get<Probe>(s, "House");
  EXPECT_TRUE(p.flag);
  EXPECT_EQ(p.count, -7);
  EXPECT_EQ(p.speed, 2.5f);
  EXPECT_EQ(p.label, "hall");
  EXPECT_EQ(p.v2, Vec2(1, 2));
  EXPECT_EQ(p.v3, Vec3(4, 5, 6));
  // The file gives w as 2; scaled to length 1 that is the identity.
  EXPECT_TRUE(ApproxEqual(p.turn, Quat::Identity()));  // normalised
  EXPECT_EQ(p.mood, Mood::kAngry);
  EXPECT_EQ(p.mask, LayerBit(9) | LayerBit(12) | LayerBit(14));
  EXPECT_EQ(p.counts, (std::vector<int>{1, 2, 3}));
  // The file gives the first mood as the number 5 and the second by name; both forms are accepted.
  EXPECT_EQ(p.moods, (std::vector<Mood>{Mood::kAngry, Mood::kCalm}));

  // References, forward ones included, point at the objects and components named.
  AudioSource& creak = Get<AudioSource>(s, "House", 0);
  AudioSource& slam = Get<AudioSource>(s, "House", 1);
  Probe& guard = Get<Probe>(s, "Guard");
  Probe& door = Get<Probe>(s, "House/Hall/Door");
  EXPECT_EQ(p.target.get(), s.Find("House/Hall/Door"));
  EXPECT_EQ(p.peer.get(), &guard);
  // The file asks for index 1 by type and place, so this is the source that plays Slam.
  EXPECT_EQ(p.source.get(), &slam);
  ASSERT_EQ(p.points.size(), 3u);
  EXPECT_EQ(p.points[0].get(), s.Find("Guard"));
  EXPECT_EQ(p.points[1].get(), s.Find("House/Hall"));
  // A null in a list keeps its place as an empty reference, so the entries after it would not
  // shift.
  EXPECT_EQ(p.points[2].get(), nullptr);
  ASSERT_EQ(p.sources.size(), 2u);
  // A bare path takes the first component of the field's type on that object.
  EXPECT_EQ(p.sources[0].get(), &creak);
  EXPECT_EQ(p.sources[1].get(), &slam);
  // Names the object without a component type, and the field's own type decides. That the Door is
  // inactive does not hide it.
  EXPECT_EQ(guard.peer.get(), &door);
  EXPECT_FALSE(guard.Enabled());
  // A mask may also be one plain number: 4608 is 512 + 4096, the bits 9 and 12.
  EXPECT_EQ(door.mask, LayerBit(9) | LayerBit(12));

  // One clip table: every field naming a clip holds the same clip.
  ASSERT_NE(p.clip, nullptr);
  EXPECT_EQ(p.clip->name, "Creak");
  EXPECT_EQ(p.clip->length, 1.5f);
  EXPECT_EQ(p.clip->file, "sounds/creak.ogg");
  // Compares the references and not the names, so two equal copies of Creak would fail here.
  EXPECT_EQ(p.clip, creak.clip);
  ASSERT_EQ(p.clips.size(), 2u);
  EXPECT_EQ(p.clips[0], slam.clip);
  EXPECT_EQ(slam.volume, 0.5f);
  EXPECT_EQ(slam.clip->file, "");

  // A bound handler calls its target with its argument, and nothing once the target is gone.
  ASSERT_TRUE(p.onDone);
  p.onDone();
  EXPECT_EQ(guard.selected, std::vector<int>{8});
  s.Find("Guard")->Destroy();
  // Runs a frame between Destroy and the second call, so that the object's removal can take place.
  w.Frames(1);
  p.onDone();  // must not reach the destroyed probe (the sanitizer build would see it)
}

// Loads the engine's own component types in one scene and checks that each setting reaches its
// member, including nested lists, references and bindings.
TEST(SceneFile, EngineComponentsOfARoom) {
  ProbeWorld w;
  // The Door has a Probe because the animation event "Ping" and the Panel's bindings need a
  // component with those handlers; without it the load would fail.
  Scene& s = w.Load(R"({
    "scene": "Room",
    "objects": [
      {"name": "Floor", "components": [
        {"type": "BoxCollider", "size": [10, 0.2, 10], "center": [0, -0.1, 0]},
        {"type": "MeshCollider", "vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "indices": [0, 1, 2],
         "navigationStatic": false}]},
      {"name": "Door", "layer": 9, "components": [
        {"type": "Probe"},
        {"type": "BoxCollider", "isTrigger": true},
        {"type": "Rigidbody", "isKinematic": true, "mass": 20, "useGravity": false},
        {"type": "NavGate", "closedAtStart": true, "size": [1, 2, 0.2]},
        {"type": "AnimationController", "defaultState": "Closed", "speed": 2,
         "parameters": [{"name": "Open", "kind": "Bool"}, {"name": "Slam", "kind": "Trigger"}],
         "states": [
           {"name": "Closed"},
           {"name": "Opening", "length": 0.5,
            "keys": [{"time": 0}, {"time": 0.5, "localRotation": [0, 90, 0]}],
            "events": [{"time": 0.5, "handler": "Ping"}]}],
         "transitions": [
           {"from": "Closed", "to": "Opening", "duration": 0.1,
            "conditions": [{"parameter": "Open", "value": true}]},
           {"from": "*", "to": "Closed", "hasExitTime": true, "exitTime": 0.9,
            "conditions": [{"parameter": "Slam"}]}]}]},
      {"name": "Player", "components": [
        {"type": "CapsuleCollider", "height": 1.2, "radius": 0.3},
        {"type": "SphereCollider", "radius": 0.1},
        {"type": "RigidbodyFirstPersonController", "camera": "Player/Eyes", "forwardSpeed": 3},
        {"type": "NavAgent", "speed": 2, "autoBraking": false, "stoppingDistance": 0.5}],
       "children": [{"name": "Eyes", "components": [{"type": "Camera", "fieldOfView": 70}]}]},
      {"name": "Panel", "components": [
        {"type": "UiRect", "anchor": [0, 1], "size": [300, 80]},
        {"type": "Image", "sprite": "frame", "color": {"r": 0, "g": 0.5, "b": 1}},
        {"type": "TextLabel", "text": "Level 3", "fontSize": 48},
        {"type": "Button", "interactable": false, "onClick": [
          {"target": "Door", "handler": "Select", "arg": 3},
          {"target": {"object": "Door", "component": "Probe"}, "handler": "Ping"}]}]}
    ]
  })");

  // Exact comparison works here: 0.2 read from the text and rounded to float gives the same value
  // as the literal 0.2f.
  EXPECT_EQ(Get<BoxCollider>(s, "Floor").size, Vec3(10, 0.2f, 10));
  EXPECT_EQ(Get<BoxCollider>(s, "Floor").center, Vec3(0, -0.1f, 0));
  EXPECT_EQ(Get<MeshCollider>(s, "Floor").vertices.size(), 3u);
  EXPECT_EQ(Get<MeshCollider>(s, "Floor").indices, (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(Get<MeshCollider>(s, "Floor").navigationStatic);
  EXPECT_TRUE(Get<BoxCollider>(s, "Door").isTrigger);
  EXPECT_TRUE(Get<Rigidbody>(s, "Door").IsKinematic());
  EXPECT_EQ(Get<Rigidbody>(s, "Door").mass, 20.0f);
  EXPECT_FALSE(Get<Rigidbody>(s, "Door").useGravity);
  EXPECT_TRUE(Get<NavGate>(s, "Door").closedAtStart);
  EXPECT_EQ(Get<CapsuleCollider>(s, "Player").Height(), 1.2f);
  EXPECT_EQ(Get<CapsuleCollider>(s, "Player").radius, 0.3f);
  EXPECT_EQ(Get<SphereCollider>(s, "Player").radius, 0.1f);
  // The camera field refers to the scene object and not to its Camera component, and finds a child
  // that is listed after the player's components.
  EXPECT_EQ(Get<RigidbodyFirstPersonController>(s, "Player").camera.get(), s.Find("Player/Eyes"));
  EXPECT_EQ(Get<RigidbodyFirstPersonController>(s, "Player").forwardSpeed, 3.0f);
  EXPECT_EQ(Get<NavAgent>(s, "Player").Speed(), 2.0f);
  EXPECT_FALSE(Get<NavAgent>(s, "Player").AutoBraking());
  EXPECT_EQ(Get<NavAgent>(s, "Player").stoppingDistance, 0.5f);
  EXPECT_EQ(Get<Camera>(s, "Player/Eyes").fieldOfView, 70.0f);

  const AnimationController& a = Get<AnimationController>(s, "Door");
  EXPECT_EQ(a.defaultState, "Closed");
  EXPECT_EQ(a.speed, 2.0f);
  ASSERT_EQ(a.parameters.size(), 2u);
  EXPECT_EQ(a.parameters[1].name, "Slam");
  // Kinds are written by name in the file; a name that is not registered is an error, as the case
  // with "Int" further down shows.
  EXPECT_EQ(a.parameters[1].kind, AnimationParameter::Kind::kTrigger);
  ASSERT_EQ(a.states.size(), 2u);
  EXPECT_EQ(a.states[0].length, 1.0f);  // unset members keep their defaults
  EXPECT_EQ(a.states[1].length, 0.5f);
  ASSERT_EQ(a.states[1].keys.size(), 2u);
  // The key's rotation is given as Euler degrees, like an object's rotation.
  EXPECT_TRUE(ApproxEqual(a.states[1].keys[1].localRotation, Quat::Euler(0, 90, 0)));
  ASSERT_EQ(a.states[1].events.size(), 1u);
  // The event keeps the handler's name as text. The load still checks that a component of the same
  // object has such a handler.
  EXPECT_EQ(a.states[1].events[0].handler, "Ping");
  ASSERT_EQ(a.transitions.size(), 2u);
  EXPECT_EQ(a.transitions[0].duration, 0.1f);
  EXPECT_EQ(a.transitions[0].conditions[0].parameter, "Open");
  // The star is accepted although no state bears that name; other state names must exist.
  EXPECT_EQ(a.transitions[1].from, "*");
  EXPECT_TRUE(a.transitions[1].hasExitTime);
  EXPECT_EQ(a.transitions[1].exitTime, 0.9f);

  EXPECT_EQ(Get<UiRect>(s, "Panel").anchor, Vec2(0, 1));
  EXPECT_EQ(Get<Image>(s, "Panel").sprite, "frame");
  EXPECT_EQ(Get<Image>(s, "Panel").color.g, 0.5f);
  // The file gives r, g and b alone, so alpha keeps its default of 1.
  EXPECT_EQ(Get<Image>(s, "Panel").color.a, 1.0f);
  EXPECT_EQ(Get<TextLabel>(s, "Panel").text, "Level 3");
  EXPECT_EQ(Get<TextLabel>(s, "Panel").fontSize, 48.0f);

  // The button's bindings call the door's handlers, in order, with their argument.
  Button& button = Get<Button>(s, "Panel");
  EXPECT_FALSE(button.interactable);
  ASSERT_EQ(button.onClick.size(), 2u);
  Probe& probe = Get<Probe>(s, "Door");
  // Calls the handlers directly, because the button was loaded as not interactable and would
  // refuse a press.
  for (const auto& handler : button.onClick) handler();
  // The first binding names just the object, and the handler is looked for among its components;
  // the second names the component too. Ping must not add to selected, nor Select to pings.
  EXPECT_EQ(probe.selected, std::vector<int>{3});
  EXPECT_EQ(probe.pings, 1);
}

// Carries a label and nothing else, so that the order of creation can be read as a list of words.
class Tracer final : public Component {
 public:
  std::string label;
};

TEST(SceneFile, CreationFollowsTheFile) {
  ProbeWorld w;
  // Has to come before Load, which fails on a type it does not know.
  w.engine().registry->Add<Tracer>("Tracer").Field("label", &Tracer::label);
  // Asks the world for its scene at each call, so it can be defined before the scene is loaded and
  // used again after a change.
  const auto labels = [&] {
    std::vector<std::string> out;
    for (Component* c : w.scene().CreatedComponents())
      if (auto* t = dynamic_cast<Tracer*>(c)) out.push_back(t->label);
    return out;
  };
  w.Load(R"({"scene": "Order", "objects": [
    {"name": "Z", "components": [{"type": "Tracer", "label": "z1"}, {"type": "Tracer", "label": "z2"}],
     "children": [{"name": "Y", "components": [{"type": "Tracer", "label": "y"}]},
                  {"name": "Hidden", "active": false,
                   "components": [{"type": "Tracer", "label": "hidden"}]},
                  {"name": "X", "components": [{"type": "Tracer", "label": "x"}]}]},
    {"name": "A", "components": [{"type": "Tracer", "label": "a"}]}]})");
  // An object's own components come first, then its children in file order, then the next root.
  // Nothing is sorted by name, and the inactive object's component is missing.
  EXPECT_EQ(labels(), (std::vector<std::string>{"z1", "z2", "y", "x", "a"}));
  const auto& roots = w.scene().Roots();
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[0]->Name(), "Z");
  // The inactive object itself exists at its place between Y and X; just its component is not yet
  // counted as created.
  EXPECT_EQ(roots[0]->Child(1)->Name(), "Hidden");
  w.scene().Find("Z/Hidden")->SetActive(true);
  // Activation creates the component now, so it goes to the end of the list and not to its place
  // in the file.
  EXPECT_EQ(labels().back(), "hidden");
}

// Builds `text` into a fresh scene and returns the error it gives.
std::string ErrorOf(const std::string& text) {
  ProbeWorld w;
  // Uses parts of w, so it is declared after it and destroyed before it.
  Scene scene("Broken", w.engine(), w.runtime.Scheduler());
  try {
    // Syntax errors and errors in names or references both arrive as SceneError. Another type of
    // exception is not caught and fails the test.
    SceneFile::Parse(text, "bad.json").Build(scene);
  } catch (const SceneError& e) {
    return e.what();
  }
  // Matches none of the expected fragments, so a text that loads by mistake fails with a readable
  // message.
  return "(no error)";
}

// One object "A" with the given components, and a child "B".
std::string Scene1(const std::string& components) {
  return R"({"scene": "S", "clips": [{"name": "Creak", "length": 1}],
             "objects": [{"name": "A", "components": [)" +
         components + R"(], "children": [{"name": "B"}]}]})";
}

// A scene whose one clip is played from `file`.
std::string Clip(const std::string& file) {
  return R"({"scene": "S", "clips": [{"name": "C", "length": 1, "file": ")" + file + R"("}]})";
}

TEST(SceneFile, ErrorsNameTheFileTheObjectAndTheField) {
  // Pairs a text with the fragments its error must contain. Syntax errors carry line and column:
  // in the first case four spaces and 13 characters stand before the stray brace, hence 4:18. For
  // 1e400, column 59 is the last character of the number. Later errors give the object's path and
  // the field instead, down to the list entry, as in "Probe.counts[1]".
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"{\n  \"scene\": \"S\",\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}",
       {"bad.json:4:18: broken JSON"}},
      {R"({"scene": "S", "objects": [{"name": "A", "layer": 1, "layer": 2}]})",
       {"bad.json: broken JSON", "\"layer\" appears twice", "/objects/0"}},
      {R"({"objects": []})", {"bad.json: scene:"}},
      {R"({"scene": "S", "objects": [{"name": "A", "position": [1e400, 0, 0]}]})",
       {"bad.json:1:59: broken JSON", "number overflow", "1e400"}},
      {R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Probe", "counts": )" +
           std::string(100000, '[') + std::string(100000, ']') + "}]}]}",
       {"bad.json: broken JSON: nested deeper than 200 levels at "
        "/objects/0/components/0/counts/0"}},
      {R"({"scene": "S", "object": []})", {"bad.json: object: unknown key"}},
      {Scene1(R"({"type": "Probe", "laps": 0})"),
       {"bad.json: A: Probe.laps: a lap count is at least 1, got 0"}},
      {Clip("/etc/passwd"),
       {"bad.json: clips[0].file: a sound file is a path inside the content "
        "folder, got \"/etc/passwd\""}},
      {Clip("../../etc/passwd"), {"bad.json: clips[0].file: a sound file is a path inside"}},
      {Clip("sounds/../../x.wav"), {"bad.json: clips[0].file: a sound file is a path inside"}},
      {Clip(""), {"bad.json: clips[0].file: a sound file is a path inside"}},
      {Scene1(R"({"type": "AudioRoom", "decayTime": -1.5})"),
       {"bad.json: A: AudioRoom.decayTime: a decay time is 0.1 to 20 seconds, got -1.5"}},
      {Scene1(R"({"type": "AudioRoom", "density": 2})"),
       {"A: AudioRoom.density: a share from 0 to 1, got 2"}},
      {Scene1(R"({"type": "AudioRoom", "size": [12, 0, 8]})"),
       {"A: AudioRoom.size: a room's size is above 0 along every axis"}},
      {Scene1(R"({"type": "AudioRoom", "gain": NaN})"),
       {"bad.json:2:85: broken JSON", "'\"gain\": N'"}},
      {Scene1(R"({"type": "Probee"})"),
       {"bad.json: A: components[0]: unknown component type \"Probee\"", "did you mean \"Probe\""}},
      {Scene1(R"({"type": "Probe", "speeed": 1})"),
       {"bad.json: A: Probe.speeed: unknown field of Probe", "did you mean \"speed\""}},
      {Scene1(R"({"type": "Probe", "speed": "fast"})"),
       {"bad.json: A: Probe.speed: expected a number, got \"fast\""}},
      {Scene1(R"({"type": "Probe", "count": 1.5})"), {"A: Probe.count: expected a whole number"}},
      {Scene1(R"({"type": "Probe", "counts": [1, "two"]})"),
       {"A: Probe.counts[1]: expected a whole"}},
      {R"({"scene": "S", "objects": [{"name": "A", "children": [{"name": "C", "layer": 40}]}]})",
       {"bad.json: A/C: layer: a layer is a number from 0 to 31, got 40"}},
      {Scene1(R"({"type": "Probe", "mask": [3, 32]})"), {"A: Probe.mask[1]: a layer is a number"}},
      {R"({"scene": "S", "objects": [{"name": "A", "children": [{"tag": "x"}]}]})",
       {"bad.json: A: children[0]: an object needs a \"name\""}},
      {Scene1(R"({"type": "Probe", "target": "A/C"})"),
       {"bad.json: A: Probe.target: no object at the path \"A/C\"", "did you mean \"A/B\""}},
      {Scene1(R"({"type": "Probe", "peer": "A/B"})"), {"A: Probe.peer: A/B has no Probe"}},
      {Scene1(R"({"type": "Probe", "source": {"object": "A", "component": "Probe"}})"),
       {"A: Probe.source: the Probe on A is not of type AudioSource"}},
      {Scene1(
           R"({"type": "Probe", "sources": [{"object": "A", "index": 2}]}, {"type": "AudioSource"})"),
       {"A: Probe.sources[0].index: index 2 is out of range: A has 1 AudioSource"}},
      {Scene1(R"({"type": "Probe", "clip": "Creek"})"),
       {"A: Probe.clip: no clip named \"Creek\"", "did you mean \"Creak\""}},
      {Scene1(R"({"type": "Probe", "mood": "Happy"})"),
       {"A: Probe.mood: no value named \"Happy\" (the values are Calm, Angry)"}},
      {Scene1(R"({"type": "Probe", "turn": [1, 2]})"), {"A: Probe.turn: expected Euler degrees"}},
      {Scene1(
           R"({"type": "Button", "onClick": [{"target": "A", "handler": "Pong"}]}, {"type": "Probe"})"),
       {"A: Button.onClick[0].handler: no component of A has a handler \"Pong\""}},
      {Scene1(R"({"type": "Probe", "onDone": {"target": "A", "handler": "Select"}})"),
       {"A: Probe.onDone: the handler \"Select\" takes an int"}},
      {Scene1(R"({"type": "Probe", "onDone": {"target": "A", "handler": "Ping", "arg": 1}})"),
       {"A: Probe.onDone.arg: the handler \"Ping\" takes no argument"}},
      {Scene1(R"({"type": "AnimationController", "states": [{"nmae": "Open"}]})"),
       {"A: AnimationController.states[0].nmae: unknown field"}},
      {Scene1(R"({"type": "Probe"}, {"type": "AnimationController",
                  "states": [{"name": "Open", "events": [{"handler": "Opne"}]}]})"),
       {"A: AnimationController.states[0].events[0].handler: no component of A has a handler "
        "\"Opne\""}},
      {Scene1(R"({"type": "AnimationController", "states": [{"name": "Open"}],
                  "transitions": [{"to": "Shut"}]})"),
       {"A: AnimationController.transitions[0].to: no state named \"Shut\""}},
      {Scene1(
           R"({"type": "AnimationController", "parameters": [{"name": "Open", "kind": "Int"}]})"),
       {"A: AnimationController.parameters[0].kind: no value named \"Int\""}},
      {R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Probe", "target": "B"}]},
                                     {"name": "B"}, {"name": "B"}]})",
       {"A: Probe.target: the path \"B\" is ambiguous: 2 objects"}},
  };
  for (const auto& [text, fragments] : cases) {
    // A fresh world is built for each case, so one failed load cannot affect the next.
    const std::string error = ErrorOf(text);
    // Fragments are searched one by one, so the wording between them is free to change.
    for (const auto& f : fragments)
      EXPECT_NE(error.find(f), std::string::npos) << error << "\nlacks: " << f;
  }
}

// Stand-ins for the game's classes that the format's documented example uses.
class DoorController final : public Component {
 public:
  // Both must be found by the names the documented example uses, so renaming a field there means
  // changing it here too.
  Ref<AnimationController> animator;
  Ref<AudioSource> creak;
  // Starts as true, while the example sets false, so the check below proves that the value was
  // read.
  bool isLocked = true;
  // Counts the calls that come through the example's button.
  int toggles = 0;
  void Open_Close_Door() { ++toggles; }
  // Does nothing, but has to exist: a handler named in a scene file is looked up when the scene is
  // built.
  void DoorOpened() {}
};

// Receives the level number that a button's binding passes as its argument, and keeps the numbers
// in the order they came.
class LevelSelection final : public Component {
 public:
  std::vector<Ref<Button>> levels_BTN;
  std::vector<int> chosen;
  void Level_Selected(int level) { chosen.push_back(level); }
};

// Reads the example out of the format's documentation and loads it, so the text fails here as soon
// as it and the loader disagree.
TEST(SceneFile, TheDocumentedExampleBuilds) {
  // The path starts from the source directory set at build time, so the test does not depend on
  // where it is run from.
  const auto doc = std::filesystem::path(LOCKHOUSE_SOURCE_DIR) / "docs" / "scene-format.md";
  std::ifstream in(doc);
  ASSERT_TRUE(in) << doc;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Takes the first JSON block of the document; another one put before it would be loaded instead.
  const std::size_t begin = text.find("```json\n");
  ASSERT_NE(begin, std::string::npos);
  // The opening fence with its line break is 8 characters long, so the search for the closing one
  // starts behind it and the example is what lies between.
  const std::size_t end = text.find("```", begin + 8);
  const std::string example = text.substr(begin + 8, end - begin - 8);

  ProbeWorld w;
  Registry& r = *w.engine().registry;
  r.Add<DoorController>("DoorController")
      .Field("animator", &DoorController::animator)
      .Field("creak", &DoorController::creak)
      .Field("isLocked", &DoorController::isLocked)
      .Handler("Open_Close_Door", &DoorController::Open_Close_Door)
      .Handler("DoorOpened", &DoorController::DoorOpened);
  r.Add<LevelSelection>("LevelSelection")
      .Field("levels_BTN", &LevelSelection::levels_BTN)
      .Handler("Level_Selected", &LevelSelection::Level_Selected);
  Scene& s = w.Load(example);

  DoorController& door = Get<DoorController>(s, "House/DoorFrame/Door");
  EXPECT_EQ(door.animator.get(), &Get<AnimationController>(s, "House/DoorFrame/Door"));
  EXPECT_EQ(door.creak->clip->name, "DoorCreak");
  EXPECT_FALSE(door.isLocked);
  LevelSelection& menu = Get<LevelSelection>(s, "Menu");
  ASSERT_EQ(menu.levels_BTN.size(), 1u);
  // Runs the bindings as a press would, and the argument 1 from the document must arrive.
  for (const auto& handler : menu.levels_BTN[0]->onClick) handler();
  EXPECT_EQ(menu.chosen, std::vector<int>{1});
  for (const auto& handler : Get<Button>(s, "Canvas/Panel/DoorButton").onClick) handler();
  EXPECT_EQ(door.toggles, 1);
}

// Replaces the file's contents. The stream is a temporary, closed before the function returns, so
// a load that follows sees the whole text.
void Write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file) << text;
}

TEST(SceneFile, ContentFolderRegistersEveryScene) {
  TempDir dir;
  Write(dir / "1_menu.json", R"({"scene": "MainMenu", "objects": [{"name": "Menu"}]})");
  // Kept in a variable because the same text is written back later, after the file has been
  // broken.
  const std::string play = R"({"scene": "GamePlay", "clips": [{"name": "Music", "length": 60,
    "file": "sounds/music.ogg"}], "objects": [{"name": "Level",
    "components": [{"type": "AudioSource", "clip": "Music"}]}]})";
  Write(dir / "2_play.json", play);
  Write(dir / "readme.txt", "not a scene");

  TestWorld w;
  // The result holds the names declared inside the files, in the order of the file names. The text
  // file is passed over.
  EXPECT_EQ(RegisterContentFolder(w.runtime, dir.path()),
            (std::vector<std::string>{"MainMenu", "GamePlay"}));
  ASSERT_TRUE(w.runtime.StartScene("GamePlay"));
  EXPECT_EQ(Get<AudioSource>(w.scene(), "Level").clip->file,
            (dir.path() / "sounds/music.ogg").string());  // sound files sit by the scene file
  // Leaves GamePlay, so that the later loads have a different scene to fall back on.
  ASSERT_TRUE(w.runtime.StartScene("MainMenu"));

  // A file broken after it was registered fails its load; the running scene stays.
  Write(dir / "2_play.json", R"({"scene": "GamePlay", "objects": [{"name": 7}]})");
  // Asks for the change; the load itself takes place in the frame that follows.
  w.engine().scenes->LoadScene("GamePlay");
  w.Frames(1);
  EXPECT_EQ(w.engine().scenes->ActiveSceneName(), "MainMenu");
  EXPECT_NE(w.log().Lines().back().find("2_play.json: objects[0]: name: expected a string"),
            std::string::npos)
      << w.log().Lines().back();

  // Mended (back to the very text it had), or edited again, the file is read anew.
  for (const char* name : {"Level", "Edited"}) {
    // One side is made a std::string because comparing two char pointers would compare addresses.
    Write(dir / "2_play.json", name == std::string("Level")
                                   ? play
                                   : R"({"scene": "GamePlay", "objects": [{"name": "Edited"}]})");
    w.engine().scenes->LoadScene("GamePlay");
    w.Frames(1);
    ASSERT_EQ(w.engine().scenes->ActiveSceneName(), "GamePlay");
    EXPECT_NE(w.scene().Find(name), nullptr) << name;
    // Goes back to the menu, so that in the next round GamePlay is active only if it was loaded
    // again.
    w.engine().scenes->LoadScene("MainMenu");
    w.Frames(1);
  }
}

TEST(SceneFile, ContentFolderRefusesAmbiguousNames) {
  TempDir dir;
  // a and c declare the same name, with the sound file b between them: b's scene must not be
  // registered either.
  Write(dir / "a.json", R"({"scene": "One"})");
  Write(dir / "b.json", R"({"scene": "Two"})");
  Write(dir / "c.json", R"({"scene": "One"})");
  TestWorld w;
  try {
    RegisterContentFolder(w.runtime, dir.path());
    // Without this, a call that does not throw would skip the checks in the handler unnoticed.
    ADD_FAILURE() << "a scene declared twice was accepted";
  } catch (const SceneError& e) {
    const std::string what = e.what();
    // The message has to name both files, so that the reader knows which two clash.
    EXPECT_NE(what.find("c.json: the scene \"One\" is declared by"), std::string::npos) << what;
    EXPECT_NE(what.find("a.json"), std::string::npos) << what;
  }
  EXPECT_FALSE(w.runtime.HasScene("Two"));  // nothing of a broken folder is registered

  TempDir other;
  Write(other / "menu.json", R"({"scene": "Two"})");
  // Declares "Two" again on the same runtime, which works because the refused folder left nothing
  // behind.
  RegisterContentFolder(w.runtime, other.path());
  // The same call succeeded a line earlier, so the throw comes from the name now being taken.
  EXPECT_THROW(RegisterContentFolder(w.runtime, other.path()), SceneError);  // registered already
  // A folder that does not exist is an error and not an empty list of scenes.
  EXPECT_THROW(RegisterContentFolder(w.runtime, other / "missing"), SceneError);
}

}  // namespace
}  // namespace lh::test

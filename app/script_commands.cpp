// The runner's table: every command a script may give, with its arguments, what it does and its
// code. docs/scripts.md shows the same table (a test compares them), and the fuzzer's seed
// tests/fuzz/corpus/script/every_command.txt holds a line of each.

#include <cstdio>
#include <string>

#include "app/script.h"
#include "app/script_runner.h"
#include "engine/ads/ad_networks.h"
#include "platform/audio.h"
#include "platform/services.h"
#include "platform/ui.h"

namespace lh::app {
namespace {

// The seconds were checked by the parser, from 0 to kMaxRunSeconds, and the command itself reports
// no failure.
bool Wait(ScriptRunner& r, const ScriptCommand& c, std::string&) {
  r.FramesFor(c.number);
  return true;
}

bool Frames(ScriptRunner& r, const ScriptCommand& c, std::string&) {
  // The parser let through only whole numbers from 0 to kMaxFrames, so the cast is exact.
  r.GetRuntime().RunFrames(static_cast<std::int64_t>(c.number));
  return true;
}

// Teleport, look and walk leave the work to the runner and pass its result and its reason on
// unchanged.
bool Teleport(ScriptRunner& r, const ScriptCommand& c, std::string& why) {
  return r.Teleport(c.name, why);
}

bool Look(ScriptRunner& r, const ScriptCommand& c, std::string& why) {
  return r.Look(c.name, why);
}

bool Walk(ScriptRunner& r, const ScriptCommand& c, std::string& why) {
  return r.Walk(c.name, why);
}

// The text to look for is in `name`, not `text`: the parser puts the whole rest of the line there
// for a command of the kText shape.
bool ExpectLog(ScriptRunner& r, const ScriptCommand& c, std::string& why) {
  if (r.LogLineWith(c.name)) return true;
  why = "expect-log: no log line contains \"" + c.name + "\"" + r.LogLinesGone();
  return false;
}

bool ExpectNoLog(ScriptRunner& r, const ScriptCommand& c, std::string& why) {
  // The pointer is null when no line matches; otherwise it is the line found, which the message
  // quotes to show what broke the expectation.
  if (const std::string* line = r.LogLineWith(c.name)) {
    why = "expect-no-log: a log line contains \"" + c.name + "\": " + *line;
    return false;
  }
  return true;
}

bool ExpectActive(ScriptRunner& r, const ScriptCommand& c, std::string& why) {
  SceneObject* o = r.FindObject(c.name);
  // A missing object fails whichever state was asked for: "expect-active Door false" does not pass
  // because there is no Door.
  if (!o) {
    why = "expect-active: there is no object \"" + c.name + "\"";
    return false;
  }
  if (o->ActiveInHierarchy() != c.flag) {
    why = "expect-active: \"" + c.name + "\" is " +
          (o->ActiveInHierarchy() ? "active" : "not active");
    return false;
  }
  return true;
}

bool ExpectPref(ScriptRunner& r, const ScriptCommand& c, std::string& why) {
  // A key that was never saved reads as 0, so "expect-pref KEY 0" passes both for a saved 0 and
  // for no value at all.
  const int v = r.GetRuntime().Engine().preferences->GetInt(c.name, 0);
  if (v != static_cast<int>(c.number)) {
    why = "expect-pref: \"" + c.name + "\" is " + std::to_string(v) + ", not " +
          std::to_string(static_cast<int>(c.number));
    return false;
  }
  return true;
}

bool ExpectText(ScriptRunner& r, const ScriptCommand& c, std::string& why) {
  SceneObject* o = r.FindObject(c.name);
  // A missing object and an object without a label both end as a null pointer here and give the
  // same message.
  TextLabel* t = o ? o->GetComponent<TextLabel>() : nullptr;
  if (!t) {
    why = "expect-text: there is no label \"" + c.name + "\"";
    return false;
  }
  // The whole text must match, capitals included; a part of it is not enough. The expected text
  // comes from the parser with the blanks around it removed.
  if (t->text != c.text) {
    why = "expect-text: \"" + c.name + "\" shows \"" + t->text + "\", not \"" + c.text + "\"";
    return false;
  }
  return true;
}

// Whether the level distance from the object to the target is at most the command's number
// (`near`) or more than it.
bool Distance(ScriptRunner& r, const ScriptCommand& c, bool near, std::string& why) {
  SceneObject* o = r.FindObject(c.name);
  SceneObject* target = r.FindObject(c.text);
  if (!o || !target) {
    // Names the one that is missing: when the object was found it must be the target. When both
    // are missing, the object is named.
    why = "expect-near/far: there is no object \"" + (o ? c.text : c.name) + "\"";
    return false;
  }
  Vec3 d = o->Position() - target->Position();
  // Dropping the height makes the distance level: an object 3 m straight above its target is 0 m
  // away.
  d.y = 0;
  // For the same names and number just one of expect-near and expect-far passes. At exactly 1 m
  // with the number 1, the comparison is true, so near passes and far fails.
  if ((d.Length() <= c.number) == near) return true;
  char line[160];
  // snprintf cuts the text at the buffer's size, so a very long target name shortens the message
  // and does no more. The object's own name is joined on afterwards as a string and is not cut.
  std::snprintf(line, sizeof line, "%.2f m from \"%s\", %s %.2f m", d.Length(), c.text.c_str(),
                near ? "more than" : "not more than", c.number);
  why = std::string(near ? "expect-near" : "expect-far") + ": \"" + c.name + "\" is " + line;
  return false;
}

bool ExpectNear(ScriptRunner& r, const ScriptCommand& c, std::string& why) {
  return Distance(r, c, true, why);
}

bool ExpectFar(ScriptRunner& r, const ScriptCommand& c, std::string& why) {
  return Distance(r, c, false, why);
}

// The widget of that type on the object of that name, used by `use` (which says whether it
// could be used); false with why when there is none or it could not.
template <typename Widget, typename Use>
bool UseWidget(ScriptRunner& r, const std::string& name, const char* verb, const char* noun,
               std::string& why, Use use) {
  SceneObject* o = r.FindObject(name);
  // An object without the widget is treated like no object at all, so `use` is called only with a
  // widget that exists.
  Widget* widget = o ? o->GetComponent<Widget>() : nullptr;
  if (!widget) {
    why = std::string(verb) + ": there is no " + noun + " \"" + name + "\"";
    return false;
  }
  // A false from `use` is reported as the widget not being ready for input, so a function passed
  // here should return false for that reason alone.
  if (!use(*widget)) {
    why = std::string(verb) + ": " + noun + " \"" + name +
          "\" is not active, enabled and interactable";
    return false;
  }
  return true;
}

bool Press(ScriptRunner& r, const ScriptCommand& c, std::string& why) {
  return UseWidget<Button>(r, c.name, "press", "button", why, [](Button& b) { return b.Press(); });
}

bool SetSlider(ScriptRunner& r, const ScriptCommand& c, std::string& why) {
  // The parser has already kept the number within 0 to 1, so the cast to float costs a little
  // precision but cannot overflow.
  return UseWidget<Slider>(r, c.name, "slide", "slider", why,
                           [&](Slider& s) { return s.SetValue(static_cast<float>(c.number)); });
}

bool FlipSwitch(ScriptRunner& r, const ScriptCommand& c, std::string& why) {
  // The command is called toggle and the messages call the widget a switch: "toggle: there is no
  // switch ..." is what a wrong name gives.
  return UseWidget<Toggle>(r, c.name, "toggle", "switch", why, [](Toggle& t) { return t.Flip(); });
}

bool ExpectCaption(ScriptRunner& r, const ScriptCommand& c, std::string& why) {
  std::string shown;
  // Without audio the loop is skipped, and the command fails as it does when no caption is shown.
  if (const Audio* audio = r.GetRuntime().Engine().audio)
    for (const Caption& caption : audio->Captions()) {
      if (caption.Line().find(c.name) != std::string::npos) return true;
      // Gathers the captions that did not match, with "; " between them, so that a failure can
      // tell what was shown instead.
      shown += (shown.empty() ? "" : "; ") + caption.Line();
    }
  why = "expect-caption: no caption shown contains \"" + c.name + "\" (" +
        (shown.empty() ? "none is shown" : "shown: " + shown) + ")";
  return false;
}

// How the simulated networks behave from here on: the members given, over the current settings.
bool Ads(ScriptRunner& r, const ScriptCommand& c, std::string& why) {
  SimulatedAdNetworks* sim = SimulatedAdNetworks::Of(r.GetRuntime().Engine());
  if (!sim) {
    why = "ads: the ad networks are not the simulated ones";
    return false;
  }
  // Works on a copy and hands it over only once the text has parsed, so a bad text leaves the
  // networks behaving as before. The JSON is in `name`, as for other commands that take the rest
  // of the line.
  AdSettings settings = sim->Settings();
  std::string error;
  if (!ParseAdSettings(c.name, "ads", settings, error)) {
    why = error;
    return false;
  }
  sim->Configure(std::move(settings));
  return true;
}

// A debugging aid: where the object is and what it is, on the runner's log.
bool Where(ScriptRunner& r, const ScriptCommand& c, std::string& why) {
  SceneObject* o = r.FindObject(c.name);
  // Only a missing object fails; an inactive one that is found is written out like any other, with
  // "inactive" at the end.
  if (!o) {
    why = "where: there is no object \"" + c.name + "\"";
    return false;
  }
  const Vec3 p = o->Position();
  char line[256];
  // A long path or tag is cut at the buffer's size, and since they come before it, the active
  // state at the end is the first thing lost.
  std::snprintf(line, sizeof line, "where %s: (%.2f, %.2f, %.2f) layer %d tag %s %s",
                o->Path().c_str(), p.x, p.y, p.z, o->Layer(), o->Tag().c_str(),
                o->ActiveInHierarchy() ? "active" : "inactive");
  r.GetRuntime().GetLog().Write(line);
  return true;
}

bool Quit(ScriptRunner& r, const ScriptCommand&, std::string&) {
  // Asks the app to quit and reports success.
  r.GetRuntime().App().Quit();
  return true;
}

using A = ScriptArgs;
// Each row's argument shape must fill the members its function reads: expect-text compares `text`,
// so with kObject in place of kObjectAndText it would compare against an empty string. For
// example, "slide Volume 0.5" reaches SetSlider with the name "Volume" and the number 0.5. The
// shapes kObject and kText read alike and differ only in the error for an empty rest. Names must
// be unique, because the parser takes the first row that matches and a second one would never run.
constexpr RunnerCommand kCommands[] = {
    {"wait", "S", "runs frames until S seconds of real time have passed (S up to 10⁹)", A::kSeconds,
     &Wait},
    {"frames", "N", "runs N frames (a whole number up to 10¹²)", A::kFrames, &Frames},
    {"press", "NAME",
     "presses the button on the object of that name (the one on screen when several share it); "
     "fails when there is none, or it is not active, enabled and interactable",
     A::kObject, &Press},
    {"teleport", "NAME",
     "puts the player on its feet about 1.2 m in front of the object, on the navigation mesh, "
     "facing it — a little farther out, or to the side, when furniture or a wall is in the way "
     "of the player's view",
     A::kObject, &Teleport},
    {"look", "NAME", "turns the player and its camera to the centre of the object", A::kObject,
     &Look},
    {"walk", "NAME",
     "walks the player to the floor by the object with the movement controller, along a path of "
     "the navigation mesh, as the autoplayer walks (`app/path_follower.h`): a closed door that "
     "stops it is opened with the Door button, anything else is backed away from and the way "
     "found again; fails when the player is caught on the way, or after 60 s of game time",
     A::kObject, &Walk},
    {"expect-log", "TEXT",
     "fails unless a log line containing TEXT has appeared since the script began (of the "
     "newest 10 000 or more lines the log keeps)",
     A::kText, &ExpectLog},
    {"expect-no-log", "TEXT", "fails if one has", A::kText, &ExpectNoLog},
    {"expect-active", "NAME true|false", "whether the object is active in the hierarchy",
     A::kObjectAndFlag, &ExpectActive},
    {"expect-pref", "KEY VALUE", "a saved preference (VALUE a whole number of 32 bits)",
     A::kKeyAndWhole, &ExpectPref},
    {"expect-text", "NAME TEXT", "a label's text", A::kObjectAndText, &ExpectText},
    {"expect-near", "NAME TARGET [METRES]",
     "fails unless the object is at most METRES (default 1) from TARGET, measured level",
     A::kObjectTargetAndDistance, &ExpectNear},
    {"expect-far", "NAME TARGET [METRES]", "fails unless it is farther than that",
     A::kObjectTargetAndDistance, &ExpectFar},
    {"slide", "NAME VALUE",
     "sets the slider of that name as a finger dragging it would, VALUE from 0 (its left end) "
     "to 1 (its right); fails when there is none, or it is not active, enabled and interactable",
     A::kObjectAndFraction, &SetSlider},
    {"toggle", "NAME",
     "turns the switch of that name over (on to off, off to on), as a press on it would; fails "
     "like `slide`",
     A::kObject, &FlipSwitch},
    {"expect-caption", "TEXT",
     "fails unless a caption shown now contains TEXT; a caption reads as its text and where it "
     "came from, \"A door creaks open (behind, near)\" (captions show only with the Captions "
     "setting on)",
     A::kText, &ExpectCaption},
    {"where", "NAME",
     "writes where the object is (position, layer, tag, active) to the log: a debugging aid",
     A::kObject, &Where},
    {"ads", "SETTINGS",
     "from here on the simulated ad networks behave as SETTINGS says: a JSON object on one line, "
     "of the form of the ad settings file (`content/settings/ads.json`), whose members change "
     "the current settings; a kind's `outcomes` (or the Vantor service's `results`) start again "
     "with their first, one per request",
     A::kText, &Ads},
    {"quit", "", "ends the run", A::kNothing, &Quit},
};

}  // namespace

std::span<const RunnerCommand> RunnerCommands() {
  // The span refers to the static table and copies nothing, so the pointers to rows that parsed
  // commands keep remain good.
  return kCommands;
}

}  // namespace lh::app

/*
 * Reads a scene from JSON text and builds its objects and components into a Scene.
 * SceneFile::Parse keeps the document in a shared Data and looks no further than the scene's name;
 * Build runs a Loader over it, which first creates the whole tree and then fills the component
 * fields, handing values to a JsonSource that checks and converts them. A wrong value ends in a
 * SceneError that names the origin, the object's path and the field. The functions at the end wrap
 * this as scene builders and register a folder of scene files with a Runtime.
 */
#include "engine/scene_file/scene_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "engine/core/json_text.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/registry.h"

namespace lh {

using Json = nlohmann::json;

// What a parsed file keeps. The origin opens the error messages, and baseDir goes before the paths
// of sound files. Loader and JsonSource hold pointers and references into json, so it must stay
// alive and unchanged while a Build runs.
struct SceneFile::Data {
  std::string origin;
  std::filesystem::path baseDir;
  std::string sceneName;
  Json json;
};

namespace {

// ---- Messages ----

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// A short picture of a JSON value for a message: `got "fast"`, `got 40`.
std::string Shown(const Json& v) {
  std::string text = v.dump();
  if (text.size() > 40) {
    // The cut at 37 bytes leaves room for the three dots within 40. It moves back while it stands
    // on a UTF-8 continuation byte, so that a character is not split in the message.
    std::size_t cut = 37;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;  // UTF-8
    text = text.substr(0, cut) + "...";
  }
  return text;
}

// Counts the single-byte insertions, deletions and replacements that turn a into b, keeping one
// row of the usual table: sped to speed is 1. After round i, row[j] is the distance from the first
// i bytes of a to the first j bytes of b.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The old row[j] is saved before it is overwritten, since the next column needs it as its
      // diagonal.
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// ` (did you mean "speed"?)` when one of `names` is close to `name`.
std::string Suggestion(std::string_view name, const std::vector<std::string_view>& names) {
  std::string_view best;
  // The limit grows with the name: up to 2 edits for names shorter than 9 bytes, 4 for one of 12.
  // The 1 is added because the comparison below is strict, which also makes the first of equally
  // close names win.
  std::size_t bestDistance = std::max<std::size_t>(2, name.size() / 3) + 1;
  for (const auto n : names)
    if (const std::size_t d = EditDistance(name, n); d < bestDistance) {
      best = n;
      bestDistance = d;
    }
  return best.empty() ? std::string() : " (did you mean " + Quoted(best) + "?)";
}

// ---- Parsing ----

Json ParseJson(std::string_view text, const std::string& origin) {
  try {
    return ParseJsonText(text, origin);
  } catch (const JsonError& e) {
    // Callers of this loader expect one exception type, so the parser's error is passed on as a
    // SceneError with its text unchanged.
    throw SceneError(e.what());
  }
}

// ---- Building ----

class Loader;

// One value of the file, read as a field reads it.
class JsonSource final : public FieldSource {
 public:
  // The loader, the value and the object's path are kept by reference and must outlive the source;
  // only the field's name is its own. A temporary string must not be passed as the object.
  JsonSource(const Loader& loader, const Json& value, const std::string& object, std::string field)
      : loader_(loader), v_(value), object_(object), field_(std::move(field)) {}

  bool ReadBool() override {
    if (!v_.is_boolean()) Fail("expected true or false, got " + Shown(v_));
    return v_.get<bool>();
  }
  int ReadInt() override {
    // A number written with a fraction is not an integer to the JSON library, so 40.0 is refused
    // here although 40 is taken.
    if (!v_.is_number_integer()) Fail("expected a whole number, got " + Shown(v_));
    // The unsigned case comes first: a number above the 64-bit signed range would turn negative if
    // it were read as std::int64_t, and could then slip past the range test.
    if (v_.is_number_unsigned()) {
      const auto u = v_.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        Fail("the number " + Shown(v_) + " is too large for an int");
      return static_cast<int>(u);
    }
    const auto i = v_.get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
      Fail("the number " + Shown(v_) + " is out of an int's range");
    return static_cast<int>(i);
  }
  float ReadFloat() override { return Number(v_, "expected a number"); }
  std::string ReadString() override {
    if (!v_.is_string()) Fail("expected a string, got " + Shown(v_));
    return v_.get<std::string>();
  }
  Vec2 ReadVec2() override {
    const auto c = Components(v_, {"x", "y"}, "expected [x, y] or {\"x\", \"y\"}");
    return {c[0], c[1]};
  }
  Vec3 ReadVec3() override {
    const auto c = Components(v_, {"x", "y", "z"}, "expected [x, y, z] or {\"x\", \"y\", \"z\"}");
    return {c[0], c[1], c[2]};
  }
  Quat ReadQuat() override {
    static constexpr const char* kExpected =
        "expected Euler degrees [x, y, z] or a quaternion {\"x\", \"y\", \"z\", \"w\"}";
    // The form decides the meaning: a list is three Euler angles, an object is a quaternion with
    // its four parts. A list of four numbers is refused, not taken as a quaternion.
    if (v_.is_array()) {
      const auto e = Components(v_, {"x", "y", "z"}, kExpected);
      return Quat::Euler(e[0], e[1], e[2]);
    }
    const auto q = Components(v_, {"x", "y", "z", "w"}, kExpected);
    // The sum is the squared length, so anything shorter than about a millionth is refused; there
    // is no direction left to normalise. Other lengths are accepted and brought to 1.
    if (q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3] < 1e-12f)
      Fail("a rotation quaternion cannot be zero");
    return Quat{q[0], q[1], q[2], q[3]}.Normalized();
  }
  int ReadEnum(TypeKey enumType) override;
  std::uint32_t ReadLayerMask() override {
    // A plain number is the mask itself, while a list gives layer numbers: 3 sets the bits of the
    // value 3, but [3] sets the one bit of layer 3. An empty list gives 0, and naming a layer
    // twice changes nothing.
    if (v_.is_number_unsigned()) {
      const auto u = v_.get<std::uint64_t>();
      if (u > 0xffffffffu) Fail("a layer mask has 32 bits, got " + Shown(v_));
      return static_cast<std::uint32_t>(u);
    }
    if (!v_.is_array())
      Fail("expected a layer mask: a number, or a list of layer numbers, got " + Shown(v_));
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < v_.size(); ++i) {
      const Json& layer = v_[i];
      if (!layer.is_number_unsigned() || layer.get<std::uint64_t>() > 31)
        Element(i).Fail("a layer is a number from 0 to 31, got " + Shown(layer));
      mask |= LayerBit(static_cast<int>(layer.get<std::uint64_t>()));
    }
    return mask;
  }
  SceneObject* ReadObject() override;
  Component* ReadComponent(const ComponentKind& kind) override;
  AudioClipRef ReadClip() override;
  std::function<void()> ReadBinding() override;
  void ReadList(const std::function<void(FieldSource&)>& element) override {
    if (!v_.is_array()) Fail("expected a list [...], got " + Shown(v_));
    for (std::size_t i = 0; i < v_.size(); ++i) {
      // The source for an element lives only for its call, so the callback must not keep a
      // reference to it.
      JsonSource e = Element(i);
      element(e);
    }
  }
  void ReadStruct(const std::function<bool(std::string_view, FieldSource&)>& member) override {
    if (!v_.is_object()) Fail("expected an object {...}, got " + Shown(v_));
    // Goes through the keys that the file has, not the fields that the struct has: a field left
    // out is not visited and keeps its value. The callback returns false for a key it does not
    // know, and the error then names that member.
    for (const auto& [key, value] : v_.items()) {
      JsonSource m = Member(key);
      if (!member(key, m)) m.Fail("unknown field");
    }
  }

  // For a reader that got the right JSON type but a value its own rule forbids; the rule is given
  // without the value, which is added here.
  [[noreturn]] void Refuse(const std::string& rule) override { Fail(rule + ", got " + Shown(v_)); }
  [[noreturn]] void Fail(const std::string& why) const;
  JsonSource Element(std::size_t i) const {
    // Places grow as the reading goes deeper, so an error deep inside reads like
    // AnimationController.states[2].events[0].handler.
    return JsonSource(loader_, v_[i], object_, field_ + "[" + std::to_string(i) + "]");
  }
  JsonSource Member(const std::string& key) const {
    return JsonSource(loader_, v_.at(key), object_, field_.empty() ? key : field_ + "." + key);
  }
  const Json& Value() const { return v_; }

 private:
  float Number(const Json& v, const char* expected) const {
    if (!v.is_number()) Fail(std::string(expected) + ", got " + Shown(v));
    const double d = v.get<double>();
    // Tested as a double, before the cast: 1e39 is finite as a double but beyond a float, and
    // converting it would be undefined.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
      Fail("the number " + Shown(v) + " is out of a float's range");
    return static_cast<float>(d);
  }
  // The numbers of a vector written [a, b, ...] or {"a": .., "b": ..}, all of them given.
  std::vector<float> Components(const Json& v, std::initializer_list<const char*> names,
                                const char* expected) const {
    std::vector<float> out;
    if (v.is_array()) {
      if (v.size() != names.size()) Fail(std::string(expected) + ", got " + Shown(v));
      for (const Json& n : v) out.push_back(Number(n, expected));
      return out;
    }
    // With the count equal and each wanted name found below, there is no room for an extra key, so
    // a misspelt or surplus one is caught without a search for it.
    if (!v.is_object() || v.size() != names.size())
      Fail(std::string(expected) + ", got " + Shown(v));
    for (const char* n : names) {
      if (!v.contains(n)) Fail(std::string(expected) + ", got " + Shown(v));
      out.push_back(Number(v[n], expected));
    }
    return out;
  }
  // The component a reference {"object": path, "component": type, "index": n} names.
  Component* ResolveComponent(const ComponentKind& kind, const char* kindName);

  const Loader& loader_;
  const Json& v_;
  const std::string& object_;
  std::string field_;
};

class Loader {
 public:
  Loader(const SceneFile::Data& data, Scene& scene, const Registry& registry)
      : data_(data), scene_(scene), registry_(registry) {}

  // The order matters. Clips come first, objects and bare components next, then the fields, which
  // may refer to an object or component further down the file. Unknown keys are refused before
  // anything is created.
  void Run() {
    const Json& doc = data_.json;
    for (const auto& [key, value] : doc.items())
      if (key != "scene" && key != "clips" && key != "objects")
        Fail("", key, "unknown key of the scene (it has \"scene\", \"clips\" and \"objects\")");
    if (doc.contains("clips")) ReadClips(doc["clips"]);
    if (doc.contains("objects")) {
      const Json& objects = doc["objects"];
      if (!objects.is_array()) Fail("", "objects", "expected a list of objects");
      for (std::size_t i = 0; i < objects.size(); ++i)
        BuildObject(objects[i], nullptr, "", "objects[" + std::to_string(i) + "]");
    }
    // The whole tree exists: now every reference can be resolved.
    for (const Pending& p : pending_) SetFields(p);
    // Runs as a second pass over the same list because it reads what SetFields has filled in: the
    // controller's states, parameters and transitions.
    for (const Pending& p : pending_)
      if (const auto* a = dynamic_cast<const AnimationController*>(p.component))
        CheckAnimation(*a, *p.object, p.path);
  }

  [[noreturn]] void Fail(const std::string& object, const std::string& field,
                         const std::string& why) const {
    // The parts that are empty are left out, so a message reads origin: object: field: why, or
    // origin: field: why for the clip table.
    std::string text = data_.origin + ": ";
    if (!object.empty()) text += object + ": ";
    if (!field.empty()) text += field + ": ";
    throw SceneError(text + why);
  }

  const Registry& registry() const { return registry_; }

  SceneObject& FindObject(const JsonSource& at, const std::string& path) const {
    const auto it = paths_.find(path);
    if (it == paths_.end()) at.Fail("no object at the path " + Quoted(path) + PathSuggestion(path));
    // Siblings may share a name, and the file still loads; only a reference to their common path
    // fails, since it could mean either.
    if (it->second.size() > 1)
      at.Fail("the path " + Quoted(path) + " is ambiguous: " + std::to_string(it->second.size()) +
              " objects have it");
    return *it->second.front();
  }

  AudioClipRef FindClip(const JsonSource& at, const std::string& name) const {
    const auto it = clips_.find(name);
    if (it == clips_.end()) {
      // The known names are gathered only on failure, to offer the closest one.
      std::vector<std::string_view> names;
      for (const auto& [n, c] : clips_) names.push_back(n);
      at.Fail("no clip named " + Quoted(name) + " in the scene's clip table" +
              Suggestion(name, names));
    }
    return it->second;
  }

 private:
  // A component already added to its object whose fields are still to be read. The json pointer
  // leads into Data::json, and the path is a copy because JsonSource keeps a reference to it while
  // the fields are read.
  struct Pending {
    Component* component;
    const ComponentType* type;
    const Json* json;
    SceneObject* object;
    std::string path;
  };

  std::string PathSuggestion(const std::string& path) const {
    std::vector<std::string_view> names;
    for (const auto& [p, o] : paths_) names.push_back(p);
    return Suggestion(path, names);
  }

  void ReadClips(const Json& clips) {
    if (!clips.is_array()) Fail("", "clips", "expected a list of clips");
    for (std::size_t i = 0; i < clips.size(); ++i) {
      const std::string place = "clips[" + std::to_string(i) + "]";
      const Json& c = clips[i];
      if (!c.is_object()) Fail("", place, "expected {\"name\", \"length\", \"file\", \"caption\"}");
      for (const auto& [key, value] : c.items())
        if (key != "name" && key != "length" && key != "file" && key != "caption")
          Fail("", place + "." + key,
               "unknown key of a clip (it has name, length, file and caption)");
      if (!c.contains("name") || !c.contains("length"))
        Fail("", place, "a clip needs a \"name\" and a \"length\" in seconds");
      // A clip belongs to no object. The empty string is a named variable because the sources
      // below keep a reference to it.
      const std::string none;
      AudioClip clip;
      clip.name = JsonSource(*this, c["name"], none, place + ".name").ReadString();
      clip.length = JsonSource(*this, c["length"], none, place + ".length").ReadFloat();
      if (clip.name.empty()) Fail("", place + ".name", "a clip needs a name");
      if (clip.length < 0) Fail("", place + ".length", "a clip's length cannot be negative");
      if (c.contains("file")) {
        // Sound files sit in the content folder, below the scene file: a path may not leave it.
        std::filesystem::path file =
            JsonSource(*this, c["file"], none, place + ".file").ReadString();
        // Normalising resolves the dots before the test: a/../b.wav becomes b.wav and passes,
        // while a/../../b.wav becomes ../b.wav and is refused. The empty tests stand before
        // *inside.begin(), which needs at least one part.
        const std::filesystem::path inside = file.lexically_normal();
        if (file.empty() || file.has_root_path() || inside.empty() || *inside.begin() == "..")
          Fail("", place + ".file",
               "a sound file is a path inside the content folder, got " + Quoted(file.string()));
        // Without a base folder the path stays as the file gives it.
        if (!data_.baseDir.empty()) file = data_.baseDir / file;
        clip.file = file.string();
      }
      if (c.contains("caption"))
        clip.caption = JsonSource(*this, c["caption"], none, place + ".caption").ReadString();
      if (clips_.count(clip.name))
        Fail("", place + ".name", "the clip " + Quoted(clip.name) + " is listed twice");
      // The key is copied out first, because the clip itself is moved away in the same call that
      // inserts it.
      std::string name = clip.name;
      clips_.emplace(std::move(name), std::make_shared<const AudioClip>(std::move(clip)));
    }
  }

  // Creates one object, sets its own properties, adds its components without their fields, then
  // does the same for its children, so a parent exists before they are attached to it. Depth
  // follows the nesting of the file.
  void BuildObject(const Json& j, SceneObject* parent, const std::string& parentPath,
                   const std::string& listPlace) {
    // Until the object has a name, its place is its position in the list.
    const std::string unnamed = parentPath.empty() ? listPlace : parentPath + ": " + listPlace;
    if (!j.is_object()) Fail(unnamed, "", "expected an object {\"name\": ...}, got " + Shown(j));
    if (!j.contains("name")) Fail(unnamed, "", "an object needs a \"name\"");
    const std::string name = JsonSource(*this, j["name"], unnamed, "name").ReadString();
    // A slash separates the names in a path; one inside a name would make Room/Door mean two
    // different things.
    if (name.empty() || name.find('/') != std::string::npos)
      Fail(unnamed, "name", "an object's name is not empty and has no '/', got " + Quoted(name));
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;

    SceneObject& o = parent ? parent->CreateChild(name) : scene_.CreateObject(name);
    // A list and not a single pointer, so that a second object with the same path is remembered
    // and FindObject can report it as ambiguous.
    paths_[path].push_back(&o);
    for (const auto& [key, value] : j.items()) {
      JsonSource v(*this, value, path, key);
      // These three are handled outside the loop. They are listed so that they do not fall through
      // to the unknown-key error.
      if (key == "name" || key == "components" || key == "children") {
      } else if (key == "tag") {
        const std::string tag = v.ReadString();
        if (tag.empty()) v.Fail("a tag cannot be empty (untagged objects are \"Untagged\")");
        o.SetTag(tag);
      } else if (key == "layer") {
        // A value that is not a whole number becomes -1, so it fails the range test below and gets
        // the same message as 32 would.
        const int layer = value.is_number_integer() ? v.ReadInt() : -1;
        if (layer < 0 || layer > 31)
          v.Fail("a layer is a number from 0 to 31, got " + Shown(value));
        o.SetLayer(layer);
      } else if (key == "active") {
        o.SetActive(v.ReadBool());
      } else if (key == "position") {
        o.SetLocalPosition(v.ReadVec3());
      } else if (key == "rotation") {
        o.SetLocalRotation(v.ReadQuat());
      } else {
        Fail(path, key,
             "unknown key of an object (it has name, tag, layer, active, position, rotation, "
             "components and children)");
      }
    }
    if (j.contains("components")) {
      const Json& list = j["components"];
      if (!list.is_array()) Fail(path, "components", "expected a list of components");
      // The index is passed on for messages only, as components[i]; the order in the file is the
      // order in which they are added.
      for (std::size_t i = 0; i < list.size(); ++i) AddComponent(o, path, list[i], i);
    }
    if (j.contains("children")) {
      const Json& list = j["children"];
      if (!list.is_array()) Fail(path, "children", "expected a list of objects");
      for (std::size_t i = 0; i < list.size(); ++i)
        BuildObject(list[i], &o, path, "children[" + std::to_string(i) + "]");
    }
  }

  void AddComponent(SceneObject& o, const std::string& path, const Json& c, std::size_t index) {
    const std::string place = "components[" + std::to_string(index) + "]";
    // The type must be known before anything else can be read, since it decides which fields the
    // component has.
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
      Fail(path, place, "a component is {\"type\": \"<component type>\", <fields>...}");
    const std::string typeName = c["type"].get<std::string>();
    const ComponentType* type = registry_.Find(typeName);
    if (!type) {
      std::vector<std::string_view> names;
      for (const auto& t : registry_.Types()) names.push_back(t->Name());
      Fail(path, place, "unknown component type " + Quoted(typeName) + Suggestion(typeName, names));
    }
    // Adding the component now and reading its fields later is what lets two components refer to
    // each other. The pointers kept here must stay good until Run ends.
    pending_.push_back({&type->AddTo(o), type, &c, &o, path});
  }

  void SetFields(const Pending& p) const {
    const ComponentType& type = *p.type;
    // Only keys present in the file are applied, so a field that is left out keeps the value the
    // component was created with.
    for (const auto& [key, value] : p.json->items()) {
      if (key == "type") continue;
      JsonSource v(*this, value, p.path, type.Name() + "." + key);
      // Taken before the type's own fields are searched, so it works for any component type, and a
      // registered field called enabled would not be reached.
      if (key == "enabled") {
        p.component->SetEnabled(v.ReadBool());
        continue;
      }
      const auto* field = type.FindField(key);
      if (!field) {
        std::vector<std::string_view> names;
        for (const auto& f : type.Fields()) names.push_back(f.name);
        // The field names are collected here for the suggestion, so speeed can be answered with
        // speed.
        v.Fail("unknown field of " + type.Name() + Suggestion(key, names));
      }
      // The registered reader pulls what it needs through v, which refuses a value of the wrong
      // kind by throwing.
      field->read(*p.component, v);
    }
  }

  // Animation controllers name states, parameters and handlers by string: check each name.
  void CheckAnimation(const AnimationController& a, SceneObject& o, const std::string& path) const {
    const std::string at = "AnimationController.";
    const auto hasState = [&](const std::string& name) {
      return std::any_of(a.states.begin(), a.states.end(),
                         [&](const AnimationState& s) { return s.name == name; });
    };
    const auto index = [](const char* list, std::size_t i) {
      return std::string(list) + "[" + std::to_string(i) + "]";
    };
    // Filled by the loop below and then used by hasParameter, so the parameters have to be gone
    // through before the transitions are checked.
    std::set<std::string, std::less<>> seen;
    for (std::size_t i = 0; i < a.parameters.size(); ++i)
      if (!seen.insert(a.parameters[i].name).second || a.parameters[i].name.empty())
        Fail(path, at + index("parameters", i) + ".name",
             "parameter names are given and differ, got " + Quoted(a.parameters[i].name));
    const auto hasParameter = [&](const std::string& name) { return seen.count(name) > 0; };
    std::set<std::string, std::less<>> states;
    for (std::size_t i = 0; i < a.states.size(); ++i) {
      const AnimationState& s = a.states[i];
      const std::string place = at + index("states", i);
      if (s.name.empty() || !states.insert(s.name).second)
        Fail(path, place + ".name", "state names are given and differ, got " + Quoted(s.name));
      // An event passes when at least one component of the controller's own object has a handler
      // of that name that takes no int; handlers on parents or children do not count.
      for (std::size_t e = 0; e < s.events.size(); ++e) {
        const std::string& handler = s.events[e].handler;
        bool found = false;
        for (const auto& c : o.Components())
          if (const auto* h = registry_.FindHandler(*c, handler); h && !h->takesInt) found = true;
        if (!found)
          Fail(path, place + "." + index("events", e) + ".handler",
               "no component of " + path + " has a handler " + Quoted(handler) +
                   " without arguments");
      }
    }
    // An empty default is allowed and left alone; only a name that is given has to exist.
    if (!a.defaultState.empty() && !hasState(a.defaultState))
      Fail(path, at + "defaultState", "no state named " + Quoted(a.defaultState));
    for (std::size_t i = 0; i < a.transitions.size(); ++i) {
      const AnimationTransition& t = a.transitions[i];
      const std::string place = at + index("transitions", i);
      // An empty from and "*" name no particular state and pass; the target of a transition must
      // always be a real one.
      if (!t.from.empty() && t.from != "*" && !hasState(t.from))
        Fail(path, place + ".from", "no state named " + Quoted(t.from));
      if (!hasState(t.to)) Fail(path, place + ".to", "no state named " + Quoted(t.to));
      for (std::size_t c = 0; c < t.conditions.size(); ++c)
        if (!hasParameter(t.conditions[c].parameter))
          Fail(path, place + "." + index("conditions", c) + ".parameter",
               "no parameter named " + Quoted(t.conditions[c].parameter));
    }
  }

  const SceneFile::Data& data_;
  Scene& scene_;
  const Registry& registry_;
  std::map<std::string, AudioClipRef, std::less<>> clips_;
  // Full path to the objects that have it, filled while the tree is built and complete before the
  // first reference is looked up.
  std::map<std::string, std::vector<SceneObject*>, std::less<>> paths_;
  std::vector<Pending> pending_;
};

// Defined below Loader, like the readers that follow, because the bodies call into it and need the
// whole class.
void JsonSource::Fail(const std::string& why) const {
  loader_.Fail(object_, field_, why);
}

int JsonSource::ReadEnum(TypeKey enumType) {
  const EnumType* e = loader_.registry().FindEnum(enumType);
  if (!e) Fail("the field's enum type is not registered (Registry::Enum)");
  std::string names;
  // The names of the values are joined for the messages, as in A, B, C.
  for (const auto& [n, value] : e->values) names += (names.empty() ? "" : ", ") + n;
  if (v_.is_string()) {
    const auto name = v_.get<std::string>();
    if (const auto* found = e->FindName(name)) return found->second;
    Fail("no value named " + Quoted(name) + " (the values are " + names + ")");
  }
  if (v_.is_number_integer()) {
    // A number must be one of the registered values; being in an int's range is not enough, so an
    // enum field cannot end up with a value that has no name.
    const int value = ReadInt();
    if (const auto* found = e->FindValue(value)) return found->second;
    Fail("no value numbered " + Shown(v_) + " (the values are " + names + ")");
  }
  Fail("expected the name or number of a value, got " + Shown(v_));
}

SceneObject* JsonSource::ReadObject() {
  // Null is a valid reference to nothing. A path that is given must lead to an object, so a
  // misspelt one fails the load rather than leaving the field empty.
  if (v_.is_null()) return nullptr;
  if (!v_.is_string()) Fail("expected an object's path \"A/B/C\" or null, got " + Shown(v_));
  return &loader_.FindObject(*this, v_.get<std::string>());
}

// Finds the component in two steps: the object by its path, then the index-th of its components
// that match. With a type given, that type is counted; without one, whatever the field accepts is
// counted.
Component* JsonSource::ResolveComponent(const ComponentKind& kind, const char* kindName) {
  for (const auto& [key, value] : v_.items())
    if (key != "object" && key != "component" && key != "index")
      Member(key).Fail("unknown key of a component reference (it has object, component and index)");
  // Presence is tested before the lookup: on a const JSON object the library leaves [] with a
  // missing key undefined.
  if (!v_.contains("object") || !v_["object"].is_string())
    Fail(
        "a component reference is \"A/B\" or {\"object\": \"A/B\", \"component\": \"Type\", "
        "\"index\": 0}");
  const std::string path = v_["object"].get<std::string>();
  const SceneObject& o = loader_.FindObject(Member("object"), path);
  const ComponentType* type = nullptr;
  if (v_.contains("component")) {
    const std::string name = Member("component").ReadString();
    type = loader_.registry().Find(name);
    if (!type) Member("component").Fail("unknown component type " + Quoted(name));
  }
  const int index = v_.contains("index") ? Member("index").ReadInt() : 0;
  int seen = 0;
  for (const auto& c : o.Components()) {
    if (type ? !type->Is(*c) : !kind.is(*c)) continue;
    // Only matching components are counted, from 0: with a Light between two Sliders, type Slider
    // and index 1 gives the second Slider.
    if (seen++ != index) continue;
    // Can fail only when a type was named, because otherwise the line above has already asked
    // kind.is; type is therefore not null in the message.
    if (!kind.is(*c)) Fail("the " + type->Name() + " on " + path + " is not of type " + kindName);
    return c.get();
  }
  const std::string what = type ? type->Name() : std::string(kindName);
  if (seen == 0) Fail(path + " has no " + what);
  // Some matched but not the one asked for. An index must have been given, since the default 0
  // would have taken the first match, so reading it here is valid. A negative index ends here too.
  Member("index").Fail("index " + Shown(v_["index"]) + " is out of range: " + path + " has " +
                       std::to_string(seen) + " " + what);
}

Component* JsonSource::ReadComponent(const ComponentKind& kind) {
  // The field's type may have no entry in the registry, in which case the messages use a general
  // wording instead of a name.
  const ComponentType* fieldType = loader_.registry().FindByKey(kind.key);
  const std::string kindName =
      fieldType ? fieldType->Name() : std::string("component of the field's type");
  if (v_.is_null()) return nullptr;
  if (v_.is_string()) {
    const std::string path = v_.get<std::string>();
    const SceneObject& o = loader_.FindObject(*this, path);
    // The short form takes the first component that fits the field; a later one needs the object
    // form with an index.
    for (const auto& c : o.Components())
      if (kind.is(*c)) return c.get();
    Fail(path + " has no " + kindName);
  }
  if (!v_.is_object())
    Fail(
        "expected a component reference \"A/B\" or {\"object\": \"A/B\", \"component\": "
        "\"Type\"}, got " +
        Shown(v_));
  return ResolveComponent(kind, kindName.c_str());
}

AudioClipRef JsonSource::ReadClip() {
  if (v_.is_null()) return nullptr;
  if (!v_.is_string()) Fail("expected a clip's name or null, got " + Shown(v_));
  return loader_.FindClip(*this, v_.get<std::string>());
}

// Turns a target, a handler name and perhaps a number into a function to call later. The target,
// the handler and its argument are checked while loading, so a wrong binding fails the scene and
// not the click.
std::function<void()> JsonSource::ReadBinding() {
  static constexpr const char* kForm =
      "a handler binding is {\"target\": <object path or component reference>, \"handler\": "
      "\"Name\", \"arg\": <int, for a handler that takes one>}";
  if (!v_.is_object()) Fail(std::string(kForm) + ", got " + Shown(v_));
  for (const auto& [key, value] : v_.items())
    if (key != "target" && key != "handler" && key != "arg")
      Member(key).Fail("unknown key of a handler binding (it has target, handler and arg)");
  if (!v_.contains("target") || !v_.contains("handler")) Fail(kForm);
  const std::string handler = Member("handler").ReadString();
  const JsonSource target = Member("target");
  const Registry& registry = loader_.registry();
  Component* component = nullptr;
  std::string where;
  if (target.Value().is_string()) {
    // An object: the first of its components that has the handler.
    where = target.Value().get<std::string>();
    const SceneObject& o = loader_.FindObject(target, where);
    for (const auto& c : o.Components())
      if (registry.FindHandler(*c, handler)) {
        component = c.get();
        break;
      }
    if (!component)
      Member("handler").Fail("no component of " + where + " has a handler " + Quoted(handler));
  } else {
    // Accepts any component, as the field has no type of its own: without a component key the
    // index counts everything on the object, so index 2 is its third component.
    static constexpr ComponentKind kAny{nullptr, [](const Component&) { return true; }};
    JsonSource t = target;
    if (!t.Value().is_object()) t.Fail(std::string(kForm) + ", got " + Shown(t.Value()));
    component = t.ResolveComponent(kAny, "component");
    where = t.Value()["object"].get<std::string>();
  }
  // After an object path this finds the handler again; after a component reference it is the first
  // time the name is checked.
  const auto* h = registry.FindHandler(*component, handler);
  if (!h)
    Member("handler").Fail("that component of " + where + " has no handler " + Quoted(handler));
  std::optional<int> arg;
  if (v_.contains("arg")) arg = Member("arg").ReadInt();
  // An argument must be present exactly when the handler takes one, so neither a forgotten nor a
  // useless arg goes unnoticed.
  if (h->takesInt && !arg)
    Fail("the handler " + Quoted(handler) + " takes an int: give its \"arg\"");
  if (!h->takesInt && arg)
    Member("arg").Fail("the handler " + Quoted(handler) + " takes no argument");
  // The function holds its own copy of what to call and asks the Ref for the component at each
  // call, doing nothing when that gives null. A handler that takes no int is handed 0.
  return [ref = Ref<Component>(component), call = h->call, value = arg.value_or(0)] {
    if (Component* c = ref.get()) call(*c, value);
  };
}

std::string ReadText(const std::filesystem::path& file) {
  // Opened in binary so that line ends arrive as they are. An empty file gives an empty string and
  // is left for the parser to judge.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SceneError(file.string() + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw SceneError(file.string() + ": cannot be read");
  return text.str();
}

}  // namespace

SceneFile SceneFile::Parse(std::string_view text, std::string origin,
                           const std::filesystem::path& baseDir) {
  auto data = std::make_shared<Data>();
  data->origin = std::move(origin);
  data->baseDir = baseDir;
  data->json = ParseJson(text, data->origin);
  const Json& doc = data->json;
  // The name is settled here because it is needed before a Build, to register the scene. Errors in
  // clips and objects show up only when the scene is built.
  if (!doc.is_object()) throw SceneError(data->origin + ": a scene file is a JSON object {...}");
  if (!doc.contains("scene") || !doc["scene"].is_string() ||
      doc["scene"].get<std::string>().empty())
    throw SceneError(data->origin + ": scene: a scene file names its scene: \"scene\": \"Name\"");
  data->sceneName = doc["scene"].get<std::string>();
  return SceneFile(std::move(data));
}

SceneFile SceneFile::Read(const std::filesystem::path& file) {
  // The folder of the scene file becomes the base for its sound files.
  return Parse(ReadText(file), file.string(), file.parent_path());
}

const std::string& SceneFile::SceneName() const {
  return data_->sceneName;
}

const std::string& SceneFile::Origin() const {
  return data_->origin;
}

void SceneFile::Build(Scene& scene) const {
  const Registry* registry = scene.Engine().registry;
  if (!registry) throw SceneError(data_->origin + ": the engine has no component registry");
  if (scene.Running()) throw SceneError(data_->origin + ": the scene is running already");
  // A failure part way does not take back what was created: the scene keeps the objects made so
  // far, and the caller has to drop it.
  try {
    Loader(*data_, scene, *registry).Run();
  } catch (const Json::exception& e) {
    // Every value is checked before it is read; this is a last line of defence.
    throw SceneError(data_->origin + ": " + e.what());
  }
}

SceneBuilder SceneFileBuilder(std::filesystem::path file) {
  // The file is read and parsed anew each time the builder runs, so errors in it come out then and
  // not here.
  return [file = std::move(file)](Scene& scene) { SceneFile::Read(file).Build(scene); };
}

SceneBuilder SceneTextBuilder(std::string text, std::string origin) {
  // The text and the origin are moved into the function, which therefore does not depend on the
  // caller's strings.
  return [text = std::move(text), origin = std::move(origin)](Scene& scene) {
    SceneFile::Parse(text, origin).Build(scene);
  };
}

namespace {

// The scene files of a content folder, in file-name order.
std::vector<std::filesystem::path> SceneFilesOf(const std::filesystem::path& dir) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // A failed open or step sets ec and ends the loop, and the test after it reports the reason.
  // Subfolders are not entered, and the extension has to be exactly .json.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".json" && it->is_regular_file()) files.push_back(it->path());
  if (ec) throw SceneError(dir.string() + ": the content folder cannot be read: " + ec.message());
  // A directory lists its entries in no set order; sorting makes the result, and which file is
  // blamed for a duplicate, the same on each machine.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

// Tries the files for real by building each into a scene of its own that is destroyed before the
// next file. The first error is thrown on, and no scene is registered.
void CheckContentFolderBuilds(Runtime& runtime, const std::filesystem::path& dir) {
  for (const auto& file : SceneFilesOf(dir)) {
    const SceneFile content = SceneFile::Read(file);
    Scene scratch(content.SceneName(), runtime.Engine(), runtime.Scheduler());
    content.Build(scratch);
  }
}

std::vector<std::string> RegisterContentFolder(Runtime& runtime, const std::filesystem::path& dir) {
  const std::vector<std::filesystem::path> files = SceneFilesOf(dir);

  // Each start of a scene reads its file again (an edited file takes effect), and parses it
  // again only when its text has changed since it was last parsed.
  struct Parsed {
    std::filesystem::path file;
    std::string text;
    std::optional<SceneFile> scene;
  };
  std::vector<std::string> names;
  std::map<std::string, std::shared_ptr<Parsed>> declaredBy;
  for (const auto& file : files) {
    // Shared with the function registered below, so the text and parse live as long as the
    // registration and one start's new parse serves the next.
    auto parsed = std::make_shared<Parsed>();
    parsed->file = file;
    parsed->text = ReadText(file);
    parsed->scene = SceneFile::Parse(parsed->text, file.string(), file.parent_path());
    // Refers to the string inside the parsed scene. It stays valid after parsed is moved into
    // declaredBy, since only the pointer moves.
    const std::string& name = parsed->scene->SceneName();
    if (const auto it = declaredBy.find(name); it != declaredBy.end())
      throw SceneError(file.string() + ": the scene " + Quoted(name) + " is declared by " +
                       it->second->file.string() + " already");
    // Names are compared both within the folder and with the scenes the runtime has already,
    // before the first registration.
    if (runtime.HasScene(name))
      throw SceneError(file.string() + ": a scene named " + Quoted(name) +
                       " is registered already");
    names.push_back(name);
    declaredBy.emplace(name, std::move(parsed));
  }
  // Register only once every file is known good, so a broken folder registers nothing.
  for (const auto& [name, last] : declaredBy) {
    // The captured name is the one the scene was registered under; last->scene may come to hold
    // another after an edit.
    runtime.RegisterScene(name, [name = name, last = last](Scene& scene) {
      const std::filesystem::path& file = last->file;
      std::string text = ReadText(file);
      if (!last->scene || text != last->text) {
        // A file that no longer parses throws here and leaves the last good parse in place.
        SceneFile fresh = SceneFile::Parse(text, file.string(), file.parent_path());
        // Set together with the text, and only after Parse has succeeded. If the text were stored
        // first, a file that fails to parse would be taken as unchanged on the next start and its
        // old content built.
        last->scene = std::move(fresh);
        last->text = std::move(text);
      }
      const SceneFile& content = *last->scene;
      // An edit may change the content but not the name, as the runtime knows the scene by the old
      // one. The check runs on each start, so it keeps failing until the file has its name back.
      if (content.SceneName() != name)
        throw SceneError(file.string() + ": now declares the scene " + Quoted(content.SceneName()) +
                         ", registered as " + Quoted(name));
      content.Build(scene);
    });
  }
  // In file-name order, while the registration above went in the order of the scene names.
  return names;
}

}  // namespace lh

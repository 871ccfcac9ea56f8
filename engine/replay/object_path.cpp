/*
 * Turns an object into a path string and finds the object again from such a string. ObjectPath
 * climbs from the object to its root, numbering it at each level among its siblings;
 * FindObjectPath goes down from the scene's roots, counting siblings of the same name in the same
 * order. A path leads back to its object only while the names and the order of siblings are what
 * they were when it was made.
 */
#include "engine/replay/object_path.h"

#include <charconv>
#include <vector>

#include "engine/core/scene.h"

namespace lh {
namespace {

// The part of the path that names `object` among `siblings`.
template <class Siblings>
std::string Part(const SceneObject& object, const Siblings& siblings) {
  // Counts the siblings of the same name that come before the object: among Door, Lamp, Door the
  // last gets 1 and is written Door#1, while the first stays plain Door.
  int before = 0;
  for (const auto& s : siblings) {
    if (&*s == &object) break;
    if (s->Name() == object.Name()) ++before;
  }
  // A name with a # of its own always says its number, so that the last # is the number's.
  if (before == 0 && object.Name().find('#') == std::string::npos) return object.Name();
  return object.Name() + "#" + std::to_string(before);
}

}  // namespace

std::string ObjectPath(const Scene& scene, const SceneObject& object) {
  std::vector<std::string> parts;
  for (const SceneObject* o = &object; o; o = o->Parent()) {
    if (const SceneObject* parent = o->Parent()) {
      std::vector<const SceneObject*> siblings;
      for (int i = 0; i < parent->ChildCount(); ++i) siblings.push_back(parent->Child(i));
      parts.push_back(Part(*o, siblings));
    } else {
      parts.push_back(Part(*o, scene.Roots()));
    }
  }
  std::string path = scene.Name() + ":";
  // The parts were gathered from the object upwards, so they are joined backwards to begin at the
  // root.
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (it != parts.rbegin()) path += '/';
    path += *it;
  }
  return path;
}

SceneObject* FindObjectPath(const Scene& scene, std::string_view path) {
  const std::size_t colon = path.find(':');
  if (colon == std::string_view::npos || path.substr(0, colon) != scene.Name()) return nullptr;
  path.remove_prefix(colon + 1);
  SceneObject* at = nullptr;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    int index = 0;
    // A part without a # keeps index 0, the first of its name. Only the last # is split off, so
    // a#b#0 is the name a#b with number 0; an empty or partly numeric tail gives null.
    if (const std::size_t hash = part.rfind('#'); hash != std::string_view::npos) {
      const std::string_view digits = part.substr(hash + 1);
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
      if (ec != std::errc() || p != digits.data() + digits.size() || index < 0) return nullptr;
      part = part.substr(0, hash);
    }
    SceneObject* next = nullptr;
    int seen = 0;
    const auto consider = [&](SceneObject* o) {
      // The && order matters: seen goes up only on a name match, so it counts just what Part
      // counted.
      if (!next && o->Name() == part && seen++ == index) next = o;
    };
    if (!at) {
      for (const auto& r : scene.Roots()) consider(r.get());
    } else {
      for (int i = 0; i < at->ChildCount(); ++i) consider(at->Child(i));
    }
    if (!next) return nullptr;
    at = next;
  }
  return at;
}

}  // namespace lh

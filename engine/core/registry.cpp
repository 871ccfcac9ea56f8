// The component type registry, and the message sending it makes possible.

#include "platform/registry.h"

#include <algorithm>

#include "engine/core/registry_install.h"
#include "engine/core/runtime.h"

namespace lh {

namespace {

// Keys of a component's entry in a scene file that are not fields.
bool IsReservedKey(std::string_view name) {
  return name == "type" || name == "enabled";
}

// Owns the runtime's registry; it has no per-frame work.
class RegistryHolder final : public System {
 public:
  Registry registry;
};

}  // namespace

void ComponentType::AddField(FieldEntry field) {
  if (field.name.empty() || IsReservedKey(field.name) || FindField(field.name))
    throw std::logic_error("component type " + name_ + ": field name \"" + field.name +
                           "\" is empty, reserved or declared twice");
  fields_.push_back(std::move(field));
}

void ComponentType::AddHandler(HandlerEntry handler) {
  if (handler.name.empty() || FindHandler(handler.name))
    throw std::logic_error("component type " + name_ + ": handler name \"" + handler.name +
                           "\" is empty or declared twice");
  handlers_.push_back(std::move(handler));
}

Registry::Registry() = default;
Registry::~Registry() = default;

ComponentType& Registry::NewType(std::unique_ptr<ComponentType> type) {
  if (type->Name().empty() || Find(type->Name()) || FindByKey(type->Key()))
    throw std::logic_error("component type \"" + type->Name() +
                           "\" is unnamed, or its name or its class is registered already");
  types_.push_back(std::move(type));
  return *types_.back();
}

void Registry::NewEnum(TypeKey key, EnumType type) {
  if (FindEnum(key)) throw std::logic_error("an enum is registered twice");
  for (std::size_t i = 0; i < type.values.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (type.values[i].first == type.values[j].first)
        throw std::logic_error("enum value name \"" + type.values[i].first + "\" is used twice");
  enums_.emplace_back(key, std::move(type));
}

const ComponentType* Registry::Find(std::string_view name) const {
  for (const auto& t : types_)
    if (t->Name() == name) return t.get();
  return nullptr;
}

const ComponentType* Registry::FindByKey(TypeKey key) const {
  for (const auto& t : types_)
    if (t->Key() == key) return t.get();
  return nullptr;
}

const EnumType* Registry::FindEnum(TypeKey key) const {
  for (const auto& [k, e] : enums_)
    if (k == key) return &e;
  return nullptr;
}

const ComponentType::HandlerEntry* Registry::FindHandler(const Component& c,
                                                         std::string_view name) const {
  // A component may be of several registered types (a class and its base): the first type
  // registered that has the handler answers.
  for (const auto& t : types_)
    if (const auto* h = t->FindHandler(name); h && t->Is(c)) return h;
  return nullptr;
}

bool Registry::Invoke(Component& c, std::string_view handler, std::optional<int> arg) const {
  const auto* h = FindHandler(c, handler);
  if (!h || h->takesInt != arg.has_value()) return false;
  h->call(c, arg.value_or(0));
  return true;
}

bool SceneObject::SendMessage(std::string_view handler) {
  const Registry* registry = Engine().registry;
  if (!registry) return false;  // every runtime installs one
  bool any = false;
  // Components added by a handler do not get this message.
  const std::size_t count = components_.size();
  for (std::size_t i = 0; i < count && i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.tornDown_) continue;
    // A registered handler first; an engine component may also answer messages itself.
    if (registry->Invoke(c, handler) || c.ReceiveMessage(handler)) any = true;
  }
  return any;
}

Registry& InstallRegistry(Runtime& runtime) {
  Registry& registry = runtime.AddSystem<RegistryHolder>().registry;
  runtime.MutableServices().registry = &registry;
  return registry;
}

}  // namespace lh

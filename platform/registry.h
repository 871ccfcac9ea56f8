#pragma once
// The component types that scene files name, with their fields and public handlers.
//
// Each component type declares once, by name, the fields a scene file may set and the public
// handlers that buttons and animation events may call:
//
//   registry.Add<DoorController>("DoorController")
//       .Field("isLocked", &DoorController::isLocked)
//       .Field("openClip", &DoorController::openClip)
//       .Handler("Open_Close_Door", &DoorController::Open_Close_Door);
//
// A field is one of: bool, int (std::int32_t), float, std::string, Vec2, Vec3, Quat, an enum
// registered with Enum<E>, a layer mask (std::uint32_t), Ref<SceneObject>, Ref<T> of a component
// type T, AudioClipRef, a handler binding (std::function<void()>), a plain struct that describes
// its fields (DescribeFields, below), or a std::vector of any of these. A field of another type
// does not compile. State that has to go through a setter is declared with Property.
//
// A handler takes no argument or one int, and returns nothing.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/audio.h"
#include "platform/math.h"
#include "platform/object_ref.h"
#include "platform/scene_object.h"

namespace lh {

// Identifies a C++ type without run-time type information: one address per type.
using TypeKey = const void*;
namespace detail {
template <class T>
inline constexpr char kTypeTag = 0;
}
template <class T>
constexpr TypeKey KeyOf() {
  return &detail::kTypeTag<T>;
}

// What a component field asks of a component reference: the C++ type it holds.
struct ComponentKind {
  TypeKey key = nullptr;
  bool (*is)(const Component&) = nullptr;
};

// One value of a scene file, as a field reads it. The scene loader implements this; every
// Read... checks the value and reports a bad one with its place in the file.
class FieldSource {
 public:
  virtual ~FieldSource() = default;
  virtual bool ReadBool() = 0;
  virtual int ReadInt() = 0;
  virtual float ReadFloat() = 0;
  virtual std::string ReadString() = 0;
  virtual Vec2 ReadVec2() = 0;
  virtual Vec3 ReadVec3() = 0;
  virtual Quat ReadQuat() = 0;
  virtual int ReadEnum(TypeKey enumType) = 0;
  virtual std::uint32_t ReadLayerMask() = 0;
  virtual SceneObject* ReadObject() = 0;                            // null for a null reference
  virtual Component* ReadComponent(const ComponentKind& kind) = 0;  // one that `kind.is`, or null
  virtual AudioClipRef ReadClip() = 0;
  virtual std::function<void()> ReadBinding() = 0;
  // Refuses the value read last, one of the right kind that the field cannot take, with `rule`
  // and the place in the file. Throws.
  [[noreturn]] virtual void Refuse(const std::string& rule) = 0;
  // Calls `element` with each element of a list, in order.
  virtual void ReadList(const std::function<void(FieldSource& element)>& element) = 0;
  // Calls `member` with each member of a struct; `member` returns false for a name it lacks.
  virtual void ReadStruct(
      const std::function<bool(std::string_view name, FieldSource& value)>& member) = 0;
};

// How a field type is read. Types without a specialisation have no Read and are not fields.
template <class V>
struct FieldCodec {};

template <class V>
concept SceneField = requires(FieldSource& s, V& v) {
  FieldCodec<V>::Read(s, v);
};

// A plain struct inside a field (an animation state, a colour) lists its members with an
// overload found next to the struct:
//   void DescribeFields(StructFields<Color>& f) { f.Field("r", &Color::r).Field("g", &Color::g); }
template <class S>
class StructFields {
 public:
  template <class V, class C>
  StructFields& Field(std::string name, V C::*member) {
    static_assert(std::is_base_of_v<C, S>, "the member belongs to another struct");
    static_assert(SceneField<V>, "this member type cannot be read from a scene file");
    entries_.push_back({std::move(name),
                        [member](S& s, FieldSource& src) { FieldCodec<V>::Read(src, s.*member); }});
    return *this;
  }
  // Reads member `name` of `s`; false when the struct has no such member.
  bool Read(S& s, std::string_view name, FieldSource& src) const {
    for (const auto& e : entries_)
      if (e.name == name) {
        e.read(s, src);
        return true;
      }
    return false;
  }

 private:
  struct Entry {
    std::string name;
    std::function<void(S&, FieldSource&)> read;
  };
  std::vector<Entry> entries_;
};

template <class S>
concept DescribedStruct = std::is_class_v<S> && requires(StructFields<S>& f) {
  DescribeFields(f);
};

// The engine's structs (defined with the engine's component types).
struct Color;
struct AnimationKey;
struct AnimationEvent;
struct AnimationState;
struct AnimationCondition;
struct AnimationTransition;
struct AnimationParameter;
void DescribeFields(StructFields<Color>& f);
void DescribeFields(StructFields<AnimationKey>& f);
void DescribeFields(StructFields<AnimationEvent>& f);
void DescribeFields(StructFields<AnimationState>& f);
void DescribeFields(StructFields<AnimationCondition>& f);
void DescribeFields(StructFields<AnimationTransition>& f);
void DescribeFields(StructFields<AnimationParameter>& f);

template <>
struct FieldCodec<bool> {
  static void Read(FieldSource& s, bool& v) { v = s.ReadBool(); }
};
template <>
struct FieldCodec<int> {
  static void Read(FieldSource& s, int& v) { v = s.ReadInt(); }
};
template <>
struct FieldCodec<float> {
  static void Read(FieldSource& s, float& v) { v = s.ReadFloat(); }
};
template <>
struct FieldCodec<std::string> {
  static void Read(FieldSource& s, std::string& v) { v = s.ReadString(); }
};
template <>
struct FieldCodec<Vec2> {
  static void Read(FieldSource& s, Vec2& v) { v = s.ReadVec2(); }
};
template <>
struct FieldCodec<Vec3> {
  static void Read(FieldSource& s, Vec3& v) { v = s.ReadVec3(); }
};
template <>
struct FieldCodec<Quat> {
  static void Read(FieldSource& s, Quat& v) { v = s.ReadQuat(); }
};
// A 32-bit unsigned field is a layer mask: a number, or a list of layer numbers.
template <>
struct FieldCodec<std::uint32_t> {
  static void Read(FieldSource& s, std::uint32_t& v) { v = s.ReadLayerMask(); }
};
template <>
struct FieldCodec<AudioClipRef> {
  static void Read(FieldSource& s, AudioClipRef& v) { v = s.ReadClip(); }
};
template <>
struct FieldCodec<std::function<void()>> {
  static void Read(FieldSource& s, std::function<void()>& v) { v = s.ReadBinding(); }
};
template <>
struct FieldCodec<Ref<SceneObject>> {
  static void Read(FieldSource& s, Ref<SceneObject>& v) { v = s.ReadObject(); }
};
template <class E>
requires std::is_enum_v<E>
struct FieldCodec<E> {
  static void Read(FieldSource& s, E& v) { v = static_cast<E>(s.ReadEnum(KeyOf<E>())); }
};
template <class T>
requires std::is_base_of_v<Component, T>
struct FieldCodec<Ref<T>> {
  static bool Is(const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }
  static void Read(FieldSource& s, Ref<T>& v) {
    Component* c = s.ReadComponent({KeyOf<T>(), &Is});
    v = c ? dynamic_cast<T*>(c) : nullptr;
  }
};
template <class E>
requires SceneField<E>
struct FieldCodec<std::vector<E>> {
  static void Read(FieldSource& s, std::vector<E>& v) {
    v.clear();
    s.ReadList([&v](FieldSource& element) {
      E e{};
      FieldCodec<E>::Read(element, e);
      v.push_back(std::move(e));
    });
  }
};
template <class S>
requires DescribedStruct<S>
struct FieldCodec<S> {
  static void Read(FieldSource& s, S& v) {
    StructFields<S> fields;
    DescribeFields(fields);
    s.ReadStruct(
        [&](std::string_view name, FieldSource& member) { return fields.Read(v, name, member); });
  }
};

// A registered component type: how to add one to an object, its fields and its handlers.
class ComponentType {
 public:
  struct FieldEntry {
    std::string name;
    std::function<void(Component&, FieldSource&)> read;
  };
  struct HandlerEntry {
    std::string name;
    bool takesInt = false;
    std::function<void(Component&, int)> call;  // the int is 0 for a handler without one
  };

  ComponentType(std::string name, TypeKey key, bool (*is)(const Component&),
                Component& (*create)(SceneObject&))
      : name_(std::move(name)), key_(key), is_(is), create_(create) {}

  const std::string& Name() const { return name_; }
  TypeKey Key() const { return key_; }
  // Is `c` of this type (or of a type derived from it)?
  bool Is(const Component& c) const { return is_(c); }
  Component& AddTo(SceneObject& object) const { return create_(object); }
  const std::vector<FieldEntry>& Fields() const { return fields_; }
  const std::vector<HandlerEntry>& Handlers() const { return handlers_; }
  const FieldEntry* FindField(std::string_view name) const {
    for (const auto& f : fields_)
      if (f.name == name) return &f;
    return nullptr;
  }
  const HandlerEntry* FindHandler(std::string_view name) const {
    for (const auto& h : handlers_)
      if (h.name == name) return &h;
    return nullptr;
  }

  // Registration; throws std::logic_error for a name used twice (or one the file format keeps).
  void AddField(FieldEntry field);
  void AddHandler(HandlerEntry handler);

 private:
  std::string name_;
  TypeKey key_;
  bool (*is_)(const Component&);
  Component& (*create_)(SceneObject&);
  std::vector<FieldEntry> fields_;
  std::vector<HandlerEntry> handlers_;
};

// Declares the fields and handlers of component type T.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& type) : type_(type) {}

  template <class V, class C>
  TypeBuilder& Field(std::string name, V C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the field belongs to another class");
    static_assert(SceneField<V>, "this field type cannot be read from a scene file");
    type_.AddField({std::move(name), [member](Component& c, FieldSource& s) {
                      FieldCodec<V>::Read(s, static_cast<T&>(c).*member);
                    }});
    return *this;
  }
  // A field whose value has to pass `valid`; another value is refused at load, with `rule`:
  //   .Field("totalTask", &GameManager::totalTask, [](const int& n) { return n > 0; }, "...")
  template <class V, class C>
  TypeBuilder& Field(std::string name, V C::*member, std::type_identity_t<bool (*)(const V&)> valid,
                     const char* rule) {
    static_assert(std::is_base_of_v<C, T>, "the field belongs to another class");
    static_assert(SceneField<V>, "this field type cannot be read from a scene file");
    type_.AddField({std::move(name), [member, valid, rule](Component& c, FieldSource& s) {
                      V v{};
                      FieldCodec<V>::Read(s, v);
                      if (!valid(v)) s.Refuse(rule);
                      static_cast<T&>(c).*member = std::move(v);
                    }});
    return *this;
  }
  // A field written through its setter, e.g. .Property("height", &CapsuleCollider::InitHeight).
  template <class V, class C>
  TypeBuilder& Property(std::string name, void (C::*setter)(V)) {
    using Value = std::remove_cvref_t<V>;
    static_assert(std::is_base_of_v<C, T>, "the setter belongs to another class");
    static_assert(SceneField<Value>, "this property type cannot be read from a scene file");
    type_.AddField({std::move(name), [setter](Component& c, FieldSource& s) {
                      Value v{};
                      FieldCodec<Value>::Read(s, v);
                      (static_cast<T&>(c).*setter)(std::move(v));
                    }});
    return *this;
  }
  template <class C>
  TypeBuilder& Handler(std::string name, void (C::*handler)()) {
    static_assert(std::is_base_of_v<C, T>, "the handler belongs to another class");
    type_.AddHandler({std::move(name), false,
                      [handler](Component& c, int) { (static_cast<T&>(c).*handler)(); }});
    return *this;
  }
  template <class C>
  TypeBuilder& Handler(std::string name, void (C::*handler)(int)) {
    static_assert(std::is_base_of_v<C, T>, "the handler belongs to another class");
    type_.AddHandler({std::move(name), true,
                      [handler](Component& c, int arg) { (static_cast<T&>(c).*handler)(arg); }});
    return *this;
  }

 private:
  ComponentType& type_;
};

// The names of an enum's values, as scene files give them.
struct EnumType {
  std::vector<std::pair<std::string, int>> values;
  const std::pair<std::string, int>* FindName(std::string_view name) const {
    for (const auto& v : values)
      if (v.first == name) return &v;
    return nullptr;
  }
  const std::pair<std::string, int>* FindValue(int value) const {
    for (const auto& v : values)
      if (v.second == value) return &v;
    return nullptr;
  }
};

template <class E>
struct EnumName {
  EnumName(const char* n, E v) : name(n), value(static_cast<int>(v)) {}
  EnumName(const char* n, int v) : name(n), value(v) {}
  std::string name;
  int value;
};

class Registry {
 public:
  Registry();
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  // Registers component type T under `name`; throws std::logic_error when the name or the type
  // is registered already.
  template <class T>
  TypeBuilder<T> Add(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "only components are registered");
    static_assert(std::is_default_constructible_v<T>,
                  "scene files build components without arguments");
    ComponentType& type = NewType(std::make_unique<ComponentType>(
        std::move(name), KeyOf<T>(),
        [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; },
        [](SceneObject& o) -> Component& { return o.AddComponent<T>(); }));
    return TypeBuilder<T>(type);
  }
  // Names the values of enum E: registry.Enum<ObjectType>({{"Book", 0}, {"Key", 1}}).
  template <class E>
  void Enum(std::initializer_list<EnumName<E>> names) {
    static_assert(std::is_enum_v<E>);
    EnumType type;
    for (const auto& n : names) type.values.emplace_back(n.name, n.value);
    NewEnum(KeyOf<E>(), std::move(type));
  }

  const ComponentType* Find(std::string_view name) const;
  const ComponentType* FindByKey(TypeKey key) const;
  const EnumType* FindEnum(TypeKey key) const;
  const std::vector<std::unique_ptr<ComponentType>>& Types() const { return types_; }

  // The handler named `name` of a registered type that `c` is, or null.
  const ComponentType::HandlerEntry* FindHandler(const Component& c, std::string_view name) const;
  // Calls the handler named `handler` on `c`. False when c's types have no handler of that name,
  // or when the argument does not fit: a handler that takes an int needs `arg`, one without
  // takes none.
  bool Invoke(Component& c, std::string_view handler, std::optional<int> arg = {}) const;

 private:
  ComponentType& NewType(std::unique_ptr<ComponentType> type);
  void NewEnum(TypeKey key, EnumType type);

  std::vector<std::unique_ptr<ComponentType>> types_;
  std::vector<std::pair<TypeKey, EnumType>> enums_;
};

}  // namespace lh

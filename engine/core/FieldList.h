#pragma once
// A component declares its fields once, in Fields(FieldList&); that declaration is recorded
// once per type into a FieldTable, which serves loading from JSON, copying in Instantiate and
// dumping for the driver for every instance.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/FieldTable.h"
#include "engine/core/Object.h"

namespace eng {

class GameObject;
class Transform;

Object* ResolveGameObject(GameObject& go);
Object* ResolveTransform(GameObject& go);
bool AcceptsGameObject(Object* o);
bool AcceptsTransform(Object* o);

template <class T>
struct FieldTraits;

#define ENG_FIELD_TRAIT(T, K)                       \
  template <>                                       \
  struct FieldTraits<T> {                           \
    static constexpr FieldKind kind = FieldKind::K; \
  };
ENG_FIELD_TRAIT(bool, Bool)
ENG_FIELD_TRAIT(int, Int)
ENG_FIELD_TRAIT(int64_t, Int64)
ENG_FIELD_TRAIT(float, Float)
ENG_FIELD_TRAIT(double, Double)
ENG_FIELD_TRAIT(std::string, String)
ENG_FIELD_TRAIT(glm::vec2, Vec2)
ENG_FIELD_TRAIT(glm::vec3, Vec3)
ENG_FIELD_TRAIT(glm::vec4, Vec4)
ENG_FIELD_TRAIT(glm::quat, Quat)
#undef ENG_FIELD_TRAIT

template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {
  using Target = T;
};

template <class T>
RefTarget MakeRefTarget();

template <class T>
concept HasFieldTraits = requires {
  FieldTraits<T>::kind;
};

template <class V>
inline constexpr ListAccess kListAccess = {
    [](const void* v) { return static_cast<const V*>(v)->size(); },
    [](void* v, size_t n) { static_cast<V*>(v)->resize(n); },
    [](void* v, size_t i) -> void* { return &(*static_cast<V*>(v))[i]; },
};

/// What a type's Fields() declares into: each field is recorded by its place in the instance
/// being described, so the table serves every instance of the type.
class FieldList {
 public:
  /// Records into `table` the fields of the object at `owner`, which spans [begin, begin+size).
  FieldList(FieldTable& table, const void* owner, const void* begin, size_t size)
      : table_(table),
        owner_(static_cast<const char*>(owner)),
        begin_(static_cast<const char*>(begin)),
        size_(size) {}

  /// Declares one field, a member of the object described. Supported: bool, int, int64_t,
  /// float, double, std::string, glm vec2/3/4 (colours are vec4 RGBA), glm::quat, enums with an
  /// int underlying type, Handle<T>, and std::vector of any of these.
  template <class T>
  FieldList& operator()(const char* name, T& value) {
    FieldInfo f;
    f.name = name;
    if (!Place(f, &value, sizeof(T))) return *this;
    Describe<T>(f);
    table_.fields_.push_back(std::move(f));
    return *this;
  }

  /// Declares a list of structs; `fields(list, element)` declares one element's fields.
  template <class S, class F>
  FieldList& List(const char* name, std::vector<S>& v, F fields) {
    FieldInfo f;
    f.name = name;
    if (!Place(f, &v, sizeof(v))) return *this;
    f.kind = FieldKind::StructList;
    f.list = &kListAccess<std::vector<S>>;
    auto element = std::make_shared<FieldTable>();
    S sample{};
    FieldList sub(*element, &sample, &sample, sizeof(S));
    fields(sub, sample);
    f.elementFields = std::move(element);
    table_.fields_.push_back(std::move(f));
    return *this;
  }

 private:
  // Sets f.offset; false (after a log line) when `field` is not inside the object described,
  // which a per-type table cannot follow.
  bool Place(FieldInfo& f, const void* field, size_t bytes);

  template <class T>
  static void Describe(FieldInfo& f) {
    if constexpr (std::is_enum_v<T>) {
      static_assert(sizeof(T) == sizeof(int), "enum fields need an int-sized type");
      f.kind = FieldKind::Int;
    } else if constexpr (IsHandle<T>::value) {
      f.kind = FieldKind::Ref;
      f.ref = MakeRefTarget<typename IsHandle<T>::Target>();
    } else if constexpr (HasFieldTraits<T>) {
      f.kind = FieldTraits<T>::kind;
    } else {
      using E = typename T::value_type;
      f.kind = FieldKind::List;
      f.list = &kListAccess<T>;
      if constexpr (std::is_enum_v<E>) {
        f.elementKind = FieldKind::Int;
      } else if constexpr (IsHandle<E>::value) {
        f.elementKind = FieldKind::Ref;
        f.ref = MakeRefTarget<typename IsHandle<E>::Target>();
      } else {
        f.elementKind = FieldTraits<E>::kind;
      }
    }
  }

  FieldTable& table_;
  const char* owner_;
  const char* begin_;
  size_t size_;
};

}  // namespace eng

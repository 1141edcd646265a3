#pragma once
// A component declares its fields once, in Fields(FieldList&); that one list serves loading
// from JSON, copying in Instantiate and dumping for the driver.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"

namespace eng {

class GameObject;
class Transform;
class Component;

enum class FieldKind {
  Bool,
  Int,
  Int64,
  Float,
  Double,
  String,
  Vec2,
  Vec3,
  Vec4,
  Quat,
  Ref,         // a Handle<T>
  List,        // a std::vector of any of the above
  StructList,  // a std::vector of small structs with their own field lists
};

class FieldList;

/// How a Ref field finds its target on the object a scene file names.
struct RefTarget {
  /// Returns the object of the handle's type on `go` (the object itself, its transform or a
  /// component), or nullptr if `go` carries none.
  Object* (*resolve)(GameObject& go) = nullptr;
  /// True if `o` is of the handle's type (used when copying).
  bool (*accepts)(Object* o) = nullptr;
};

struct FieldInfo {
  const char* name = "";
  FieldKind kind = FieldKind::Int;
  void* ptr = nullptr;
  FieldKind elementKind = FieldKind::Int;  // List: the element kind
  RefTarget ref;                           // Ref, or List of Ref
  // List / StructList access, type-erased.
  std::function<size_t()> size;
  std::function<void(size_t)> resize;
  std::function<void*(size_t)> element;
  std::function<void(size_t, FieldList&)> visit;  // StructList
};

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

class FieldList {
 public:
  /// Declares one field. Supported: bool, int, int64_t, float, double, std::string, glm vec2/3/4
  /// (colours are vec4 RGBA), glm::quat, enums with an int underlying type, Handle<T>, and
  /// std::vector of any of these.
  template <class T>
  FieldList& operator()(const char* name, T& value) {
    FieldInfo f;
    f.name = name;
    f.ptr = &value;
    Describe<T>(f, value);
    fields_.push_back(std::move(f));
    return *this;
  }

  /// Declares a list of structs; `fields` declares one element's fields.
  template <class S, class F>
  FieldList& List(const char* name, std::vector<S>& v, F fields) {
    FieldInfo f;
    f.name = name;
    f.kind = FieldKind::StructList;
    f.ptr = &v;
    f.size = [&v] { return v.size(); };
    f.resize = [&v](size_t n) { v.resize(n); };
    f.visit = [&v, fields](size_t i, FieldList& list) { fields(list, v[i]); };
    fields_.push_back(std::move(f));
    return *this;
  }

  const std::vector<FieldInfo>& fields() const { return fields_; }

 private:
  template <class T>
  static void Describe(FieldInfo& f, T& value) {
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
      f.size = [&value] { return value.size(); };
      f.resize = [&value](size_t n) { value.resize(n); };
      f.element = [&value](size_t i) -> void* { return &value[i]; };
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

  std::vector<FieldInfo> fields_;
};

}  // namespace eng

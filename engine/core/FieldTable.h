#pragma once
// The fields a type declares, kept once per type: where each lies in an instance and how to
// read it. Scene loading, Instantiate's copy and the driver's dumps bind it to an instance.
#include <cstddef>
#include <memory>
#include <vector>

namespace eng {

class Component;
class FieldList;
class Object;
class GameObject;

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

/// How a Ref field finds its target on the object a scene file names.
struct RefTarget {
  /// Returns the object of the handle's type on `go` (the object itself, its transform or a
  /// component), or nullptr if `go` carries none.
  Object* (*resolve)(GameObject& go) = nullptr;
  /// True if `o` is of the handle's type (used when copying).
  bool (*accepts)(Object* o) = nullptr;
};

class FieldTable;

/// How a List or StructList field reaches its std::vector, whatever the element type.
struct ListAccess {
  size_t (*size)(const void* vec) = nullptr;
  void (*resize)(void* vec, size_t n) = nullptr;
  void* (*element)(void* vec, size_t i) = nullptr;
};

/// One declared field of a type: where it lies in an instance and how to read it. Bound to an
/// instance with At().
struct FieldInfo {
  const char* name = "";
  FieldKind kind = FieldKind::Int;
  std::ptrdiff_t offset = 0;  ///< bytes from the owner (the Component, or a list's element)
  FieldKind elementKind = FieldKind::Int;           // List: the element kind
  RefTarget ref;                                    // Ref, or List of Ref
  const ListAccess* list = nullptr;                 // List, StructList
  std::shared_ptr<const FieldTable> elementFields;  // StructList: one element's fields

  void* At(void* owner) const { return static_cast<char*>(owner) + offset; }
  const void* At(const void* owner) const { return static_cast<const char*>(owner) + offset; }
};

/// The fields a type declares, built once per type from its declaration and read against any
/// instance: a component's fields are read at `FieldInfo::At(&component)` (the Component
/// itself, not the derived object's address).
class FieldTable {
 public:
  const std::vector<FieldInfo>& fields() const { return fields_; }

  /// The table of component type T, made from T's Fields() on the first instance asked about
  /// and kept for the process (thread-safe).
  template <class T>
  static const FieldTable& Of(const T& instance) {
    static const FieldTable table = Record(instance, sizeof(T));
    return table;
  }

 private:
  friend class FieldList;
  static FieldTable Record(const Component& instance, size_t typeSize);

  std::vector<FieldInfo> fields_;
};

}  // namespace eng

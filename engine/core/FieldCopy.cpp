/*
 * Copies declared fields between two components of one type, driven by their shared FieldTable.
 * CopyFields checks the types and syncs both sides, CopyTable walks the fields and lists, and
 * CopyValue assigns single values. References are redirected through the remap on the way.
 */
#include "engine/core/FieldCopy.h"

#include <string>

#include "engine/io/Log.h"

namespace eng {
namespace {

using Remap = std::unordered_map<Object*, Object*>;

// Both pointers must address the exact C++ type that kind stands for, since the casts check
// nothing. ref and remap matter only for Ref.
void CopyValue(FieldKind kind, const void* from, void* to, const RefTarget& ref,
               const Remap& remap) {
  switch (kind) {
    case FieldKind::Bool:
      *static_cast<bool*>(to) = *static_cast<const bool*>(from);
      break;
    case FieldKind::Int:
      *static_cast<int*>(to) = *static_cast<const int*>(from);
      break;
    case FieldKind::Int64:
      *static_cast<int64_t*>(to) = *static_cast<const int64_t*>(from);
      break;
    case FieldKind::Float:
      *static_cast<float*>(to) = *static_cast<const float*>(from);
      break;
    case FieldKind::Double:
      *static_cast<double*>(to) = *static_cast<const double*>(from);
      break;
    case FieldKind::String:
      *static_cast<std::string*>(to) = *static_cast<const std::string*>(from);
      break;
    case FieldKind::Vec2:
      *static_cast<glm::vec2*>(to) = *static_cast<const glm::vec2*>(from);
      break;
    case FieldKind::Vec3:
      *static_cast<glm::vec3*>(to) = *static_cast<const glm::vec3*>(from);
      break;
    case FieldKind::Vec4:
      *static_cast<glm::vec4*>(to) = *static_cast<const glm::vec4*>(from);
      break;
    case FieldKind::Quat:
      *static_cast<glm::quat*>(to) = *static_cast<const glm::quat*>(from);
      break;
    case FieldKind::Ref: {
      const auto* src = static_cast<const HandleBase*>(from);
      auto* dst = static_cast<HandleBase*>(to);
      Object* target = src->GetObject();
      auto it = target ? remap.find(target) : remap.end();
      // With A mapped to its copy B, a handle to A becomes a handle to B, provided B is of the
      // handle's type. An unmapped target is kept, and a null one stays null.
      dst->Reset(it != remap.end() && ref.accepts(it->second) ? it->second : target);
      break;
    }
    case FieldKind::List:
    case FieldKind::StructList:
      break;  // handled by CopyList
  }
}

void CopyTable(const FieldTable& table, const void* from, void* to, const Remap& remap) {
  for (const FieldInfo& f : table.fields()) {
    // The source is only read; the list access is shared with writers.
    void* a = const_cast<void*>(f.At(from));
    void* b = f.At(to);
    if (f.kind == FieldKind::List) {
      const size_t n = f.list->size(a);
      // Resizing comes before any element address is taken, because it may move the storage. A
      // target of 5 elements with a source of 2 ends up with 2.
      f.list->resize(b, n);
      for (size_t i = 0; i < n; ++i)
        CopyValue(f.elementKind, f.list->element(a, i), f.list->element(b, i), f.ref, remap);
    } else if (f.kind == FieldKind::StructList) {
      // Each element serves as the owner for the nested table, whose offsets count from the start
      // of the element.
      const size_t n = f.list->size(a);
      f.list->resize(b, n);
      for (size_t i = 0; i < n; ++i)
        CopyTable(*f.elementFields, f.list->element(a, i), f.list->element(b, i), remap);
    } else {
      CopyValue(f.kind, a, b, f.ref, remap);
    }
  }
}

}  // namespace

void CopyFields(Component& from, Component& to, const Remap& remap) {
  const FieldTable& table = from.fieldTable();
  // Each type has a single table, so comparing addresses compares types.
  if (&table != &to.fieldTable()) {
    log::Error("CopyFields: {} and {} are different types; nothing copied", from.typeName(),
               to.typeName());
    return;
  }
  from.SyncFields();
  // Must precede the copy: syncing afterwards could overwrite the copied values with the target's
  // old state.
  to.SyncFields();
  CopyTable(table, &from, &to, remap);
}

}  // namespace eng

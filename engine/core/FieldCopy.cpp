#include "engine/core/FieldCopy.h"

#include <string>

namespace eng {
namespace {

using Remap = std::unordered_map<Object*, Object*>;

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
      dst->Reset(it != remap.end() && ref.accepts(it->second) ? it->second : target);
      break;
    }
    case FieldKind::List:
    case FieldKind::StructList:
      break;  // handled by CopyList
  }
}

void CopyList(const FieldList& from, const FieldList& to, const Remap& remap);

void CopyField(const FieldInfo& a, const FieldInfo& b, const Remap& remap) {
  if (a.kind == FieldKind::List) {
    const size_t n = a.size();
    b.resize(n);
    for (size_t i = 0; i < n; ++i)
      CopyValue(a.elementKind, a.element(i), b.element(i), a.ref, remap);
  } else if (a.kind == FieldKind::StructList) {
    const size_t n = a.size();
    b.resize(n);
    for (size_t i = 0; i < n; ++i) {
      FieldList fa, fb;
      a.visit(i, fa);
      b.visit(i, fb);
      CopyList(fa, fb, remap);
    }
  } else {
    CopyValue(a.kind, a.ptr, b.ptr, a.ref, remap);
  }
}

void CopyList(const FieldList& from, const FieldList& to, const Remap& remap) {
  const auto& fa = from.fields();
  const auto& fb = to.fields();
  for (size_t i = 0; i < fa.size() && i < fb.size(); ++i) CopyField(fa[i], fb[i], remap);
}

}  // namespace

void CopyFields(Component& from, Component& to, const Remap& remap) {
  FieldList a, b;
  from.Fields(a);
  to.Fields(b);
  CopyList(a, b, remap);
}

}  // namespace eng

/*
 * Turns a member's address into an offset that holds for every instance of its type.
 */
#include "engine/core/FieldList.h"

#include <cstdint>

#include "engine/io/Log.h"

namespace eng {

bool FieldList::Place(FieldInfo& f, const void* field, size_t bytes) {
  const auto at = reinterpret_cast<std::uintptr_t>(field);
  const auto begin = reinterpret_cast<std::uintptr_t>(begin_);
  // The whole member must fit: 8 bytes at position 60 of a 64-byte object end at 68 and are
  // refused.
  if (at < begin || at + bytes > begin + size_) {
    log::Error("field '{}' is not a member of the object that declares it; not declared", f.name);
    return false;
  }
  f.offset = static_cast<std::ptrdiff_t>(at - reinterpret_cast<std::uintptr_t>(owner_));
  return true;
}

}  // namespace eng

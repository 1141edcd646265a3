#include "engine/core/FieldTable.h"

#include "engine/core/Component.h"
#include "engine/core/FieldList.h"

namespace eng {

FieldTable FieldTable::Record(const Component& instance, size_t typeSize) {
  FieldTable table;
  // Offsets are taken from the Component part, the address every reader has; the bounds are
  // those of the whole object, wherever the Component part sits in it.
  FieldList list(table, &instance, dynamic_cast<const void*>(&instance), typeSize);
  // Fields() only records addresses here; nothing is written through them.
  const_cast<Component&>(instance).Fields(list);
  return table;
}

}  // namespace eng

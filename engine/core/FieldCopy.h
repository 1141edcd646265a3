#pragma once
#include <unordered_map>

#include "engine/core/Component.h"

namespace eng {

/// Copies every declared field of `from` into `to` (same type). References to objects found in
/// `remap` are redirected to their copies; others are kept as they are.
void CopyFields(Component& from, Component& to, const std::unordered_map<Object*, Object*>& remap);

}  // namespace eng

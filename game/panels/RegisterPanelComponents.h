#pragma once

namespace vireon {

/// Registers every component of the panels room (the list is generated from its headers).
void RegisterPanelComponents();

}  // namespace vireon

#pragma once
// The energy, gem and life counters a panel carries: child objects named "power", "diamond" and
// "heart" whose child 1 holds the number. Bound once, they redraw on every DataEvent::Refresh.
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace vireon {

class UIBase;

class CurrencyCounters {
 public:
  eng::Handle<eng::Transform> power, diamond, heart;

  /// Finds the three nodes under `panel`, writes them, and redraws them on every record save
  /// for as long as `panel` lives. Missing nodes are skipped.
  void Bind(UIBase& panel);
  /// Writes energy, gems and lives from the player record.
  void Write() const;
  /// The "icon" child of the gem counter, the target of gem fly-ins (null when absent).
  eng::Transform* DiamondIcon() const;
};

}  // namespace vireon

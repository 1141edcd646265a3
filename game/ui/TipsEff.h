#pragma once
// Toasts: a short message ("Lack of gems") that pops up over the panels and vanishes by itself.
// A toast never replaces or queues behind another: requests while one shows are dropped.
#include <string>

#include "engine/core/ComponentSingleton.h"

namespace vireon {

class TipsEff : public eng::ComponentSingleton<TipsEff> {
  ENG_COMPONENT(TipsEff)
 public:
  eng::Handle<eng::GameObject> Tips;  ///< the toast object once created

  /// Shows `txt` for 1.2 s (0.3 s pop in, 0.3 s shrink away); dropped while a toast shows.
  void ShowTipsPanel(const std::string& txt);
};

}  // namespace vireon

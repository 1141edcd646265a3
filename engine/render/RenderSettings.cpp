/*
 * Holds the one process-wide settings object, created on first use, and edits its keyword set.
 */
#include "engine/render/RenderSettings.h"

namespace eng {

RenderSettings& RenderSettings::Get() {
  static RenderSettings settings;
  return settings;
}

void RenderSettings::EnableKeyword(std::string_view keyword) {
  keywords_.emplace(keyword);
}

void RenderSettings::DisableKeyword(std::string_view keyword) {
  // The set's transparent comparison finds a string_view without building a string; a keyword not
  // set is ignored.
  if (auto it = keywords_.find(keyword); it != keywords_.end()) keywords_.erase(it);
}

bool RenderSettings::IsKeywordEnabled(std::string_view keyword) const {
  return keywords_.find(keyword) != keywords_.end();
}

void RenderSettings::Reset() {
  *this = RenderSettings();
}

}  // namespace eng

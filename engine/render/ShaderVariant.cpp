/*
 * Joins the enabled keywords into a key and splits such a key back into #define lines.
 */
#include "engine/render/ShaderVariant.h"

namespace eng {

std::string VariantKey(const RenderSettings& settings, std::span<const std::string_view> declared) {
  std::string key;
  for (std::string_view k : declared) {
    if (!settings.IsKeywordEnabled(k)) continue;
    // Separates words only, so the key has no leading or trailing space.
    if (!key.empty()) key += ' ';
    key += k;
  }
  return key;
}

std::string VariantDefines(std::string_view key) {
  std::string out;
  size_t pos = 0;
  while (pos < key.size()) {
    size_t end = key.find(' ', pos);
    if (end == std::string_view::npos) end = key.size();
    // Repeated spaces give empty words, which are skipped.
    if (end > pos) out += "#define " + std::string(key.substr(pos, end - pos)) + "\n";
    pos = end + 1;
  }
  return out;
}

}  // namespace eng

#pragma once
// Scene-wide render state both backends read each frame: linear distance fog, the directional
// light and the global shader keywords. One process-wide instance, like the scene's lighting
// settings; levels and lenses write it, renderers only read it.
#include <set>
#include <string>
#include <string_view>

#include "engine/render/Color.h"

namespace eng {

enum class FogMode { Linear };

class RenderSettings {
 public:
  /// The process-wide settings.
  static RenderSettings& Get();

  bool fog = false;                   ///< Distance fog on (never applied to the sky)
  FogMode fogMode = FogMode::Linear;  ///< Only linear fog is offered
  float fogStartDistance = 0.0f;      ///< View depth where fog begins (world units)
  float fogEndDistance = 300.0f;      ///< View depth where fog is complete (world units)
  Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};

  glm::vec3 lightDirection{0.35f, -0.8f, 0.5f};   ///< Direction the light travels (world)
  Color lightColor{0.5f, 0.5f, 0.5f, 1.0f};       ///< Added on lit faces
  Color ambientColor{0.55f, 0.55f, 0.58f, 1.0f};  ///< Every face gets at least this

  /// Global shader keywords ("DEPTH_ON", "DEPTH_OFF", ...); shaders compile one variant per set.
  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  const std::set<std::string, std::less<>>& keywords() const { return keywords_; }

  /// Back to the defaults (scene loads and tests).
  void Reset();

 private:
  std::set<std::string, std::less<>> keywords_;
};

}  // namespace eng

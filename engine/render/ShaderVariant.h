#pragma once
// Global keywords select shader variants: each shader lists the keywords it compiles for, and
// the enabled ones among them become #defines. The variant key names them in a fixed order.
#include <span>
#include <string>
#include <string_view>

#include "engine/render/RenderSettings.h"

namespace eng {

/// Keywords the scene shaders compile variants for.
inline constexpr std::string_view kSceneKeywords[] = {"DEPTH_ON", "DEPTH_OFF"};

/// Space-separated enabled keywords out of `declared`, in declared order ("" when none).
std::string VariantKey(const RenderSettings& settings,
                       std::span<const std::string_view> declared = kSceneKeywords);

/// "#define K\n" lines for a variant key.
std::string VariantDefines(std::string_view key);

}  // namespace eng

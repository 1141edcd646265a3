#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

/// Reads a built-in resource's text by path without extension ("Scenes/Main",
/// "Skin/prefab/skin_Cat"), trying ".json" first. Thread-safe. The app points it at its
/// resource roots; until then it reads from the shared resources (eng::Resources::Shared()).
using TextReader = std::function<std::optional<std::string>(std::string_view path)>;
void SetTextReader(TextReader reader);
std::optional<std::string> ReadResourceText(std::string_view path);

}  // namespace eng

#pragma once
// The program's icon for the desktop, beside the "UI/app_icon" sprite.
#include <filesystem>

namespace uiart {

/// Writes the icon theme's files under `dir`: <N>x<N>/apps/vireon.png for N = 48, 64, 128, 256
/// and 512, and scalable/apps/vireon.svg. False if one could not be written.
bool WriteDesktopIcons(const std::filesystem::path& dir);

}  // namespace uiart

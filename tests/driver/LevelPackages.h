#pragma once
// The level packages this build serves (server/Vireon2/<version>/<level>), for tests that play
// a downloaded level as a player who has it.
#include <filesystem>
#include <string>

#include "engine/io/Ascii.h"
#include "game/core/GameConfig.h"

inline std::filesystem::path PackageDir() {
  return std::filesystem::path(VIREON_BINARY_DIR) / "server" / "Vireon2" /
         std::string(vireon::GameConfig::resVersion);
}

/// Level `name`'s package file ("Love Story" is "love story").
inline std::filesystem::path PackageOf(const std::string& name) {
  return PackageDir() / eng::Ascii::Lower(name);
}

/// Puts level `name`'s package in `dataDir`'s "SaveData/", as a finished download leaves it.
inline void InstallPackage(const std::string& dataDir, const std::string& name) {
  const auto saveData = std::filesystem::path(dataDir) / "SaveData";
  std::filesystem::create_directories(saveData);
  std::filesystem::copy_file(PackageOf(name), saveData / eng::Ascii::Lower(name));
}

#pragma once
// Song names kept for menu music; nothing plays them yet.
#include <string_view>

namespace vireon {

struct MusicName {
  static constexpr std::string_view Canon = "Canon";
  static constexpr std::string_view Christmas = "Christmas";
};

}  // namespace vireon

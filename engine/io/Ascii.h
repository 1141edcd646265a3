#pragma once
// ASCII case folding for names the game compares or stores without regard to case (level
// content files, HTTP header names, package names). Bytes outside A-Z pass unchanged, so
// UTF-8 text keeps its meaning and the result never depends on the locale.
#include <string>
#include <string_view>

namespace eng::Ascii {

/// `s` with A-Z turned into a-z.
std::string Lower(std::string_view s);

}  // namespace eng::Ascii

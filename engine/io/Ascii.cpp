/*
 * Copies the input, then rewrites capitals in place, so length never changes.
 */
#include "engine/io/Ascii.h"

namespace eng::Ascii {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace eng::Ascii

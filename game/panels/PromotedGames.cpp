/*
 * Keeps one replaceable source function in a static and asks it afresh on each List call,
 * answering with an empty list while none is set.
 */
#include "game/panels/PromotedGames.h"

namespace vireon {
namespace {
PromotedGames::Source& CurrentSource() {
  static PromotedGames::Source source;
  return source;
}
}  // namespace

void PromotedGames::SetSource(Source source) {
  CurrentSource() = std::move(source);
}

std::vector<PromotedGames::Game> PromotedGames::List() {
  return CurrentSource() ? CurrentSource()() : std::vector<Game>{};
}

}  // namespace vireon

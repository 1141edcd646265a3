/*
 * Keeps one replaceable list source and one replaceable painter for the whole program, so that
 * panels can list and draw promoted apps without knowing who supplies them.
 */
#include "game/panels/PromotedGames.h"

namespace vireon {
namespace {
PromotedGames::Source& CurrentSource() {
  static PromotedGames::Source source;
  return source;
}
PromotedGames::Painter& CurrentPainter() {
  static PromotedGames::Painter painter;
  return painter;
}
}  // namespace

void PromotedGames::SetSource(Source source) {
  CurrentSource() = std::move(source);
}

std::vector<PromotedGames::Game> PromotedGames::List() {
  return CurrentSource() ? CurrentSource()() : std::vector<Game>{};
}

void PromotedGames::SetPainter(Painter painter) {
  CurrentPainter() = std::move(painter);
}

void PromotedGames::Paint(eng::Transform& entry, int index) {
  // With no painter set, the entry is left as it stands.
  if (CurrentPainter()) CurrentPainter()(entry, index);
}

}  // namespace vireon

#pragma once
// The promoted apps as the small panels see them: how many slots to show and what each one
// links to. Read from the promotion list's source (the promotion manager once it runs); empty
// until a source is set.
#include <functional>
#include <string>
#include <vector>

namespace eng {
class Transform;
}

namespace vireon {

class PromotedGames {
 public:
  struct Game {
    std::string name;
    std::string packageName;
    std::string description;
  };
  using Source = std::function<std::vector<Game>()>;
  /// Puts the promotion widget of the app at `index` into a panel's entry.
  using Painter = std::function<void(eng::Transform& entry, int index)>;

  /// Where the list comes from (null: no promoted apps).
  static void SetSource(Source source);
  /// The promoted apps now, in list order.
  static std::vector<Game> List();
  static int Count() { return static_cast<int>(List().size()); }
  /// Who draws the entries' pictures (null: the entries keep their placeholder).
  static void SetPainter(Painter painter);
  /// The fetched pictures of the app at `index` in `entry` (the panels call it per entry shown).
  static void Paint(eng::Transform& entry, int index);
};

}  // namespace vireon

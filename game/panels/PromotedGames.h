#pragma once
// The promoted apps as the small panels see them: how many slots to show and what each one
// links to. Read from the promotion list's source (the promotion manager once it runs); empty
// until a source is set.
#include <functional>
#include <string>
#include <vector>

namespace vireon {

class PromotedGames {
 public:
  struct Game {
    std::string name;
    std::string packageName;
    std::string description;
  };
  using Source = std::function<std::vector<Game>()>;

  /// Where the list comes from (null: no promoted apps).
  static void SetSource(Source source);
  /// The promoted apps now, in list order.
  static std::vector<Game> List();
  static int Count() { return static_cast<int>(List().size()); }
};

}  // namespace vireon

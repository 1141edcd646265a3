#pragma once
// The loading screen shown while a level's scene loads: takes the level's colour, opens the
// level's content package when the scene does not ship in the build, loads the scene in the
// background and hides itself 1.5 s after letting it take over.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/Image.h"
#include "game/ui/UIBase.h"

namespace vireon {

class WaitPanel : public UIBase {
  ENG_COMPONENT(WaitPanel)
 public:
  eng::Handle<eng::Image> _bgImage;  ///< the panel's background
  std::vector<glm::vec4> Colors;     ///< loading colours by level, at least 6

  void Fields(eng::FieldList& f) override;
  void OnEnable() override;
  void Update() override;

  /// The background colour for a level: levels 0 to 4 their own, 5 and 6 the sixth; higher
  /// levels keep `current`.
  glm::vec4 ColorFor(int level, glm::vec4 current) const;
  /// Times the loading sequence released unused assets (it repeats while loading lags).
  int releaseCount() const { return releases_; }

 private:
  eng::Coroutine LoadScene(std::string name);
  int releases_ = 0;
};

}  // namespace vireon

#pragma once
// Small builders for the ad overlays, which are drawn by code: a node with a rectangle, an
// image, a text, a button.
#include <functional>
#include <string>

#include <glm/glm.hpp>

namespace eng {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace eng

namespace vireon {

class AdUi {
 public:
  /// A child named `name` with a rectangle anchored between `anchorMin` and `anchorMax`
  /// (parent fractions), moved by `pos` and grown by `size` (canvas units).
  static eng::GameObject* Node(eng::GameObject* parent, const std::string& name,
                               glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pos = {},
                               glm::vec2 size = {});
  static eng::Image* AddImage(eng::GameObject* go, glm::vec4 color, const std::string& sprite = "");
  static eng::Text* AddText(eng::GameObject* go, const std::string& text, int fontSize,
                            glm::vec4 color = glm::vec4(1.0f));
  /// A button on `go` (its image is the target) calling `fn`.
  static eng::Button* AddButton(eng::GameObject* go, std::function<void()> fn);
  /// A rounded button with a label, `size` canvas units, centred at `pos` from `anchor`.
  static eng::Button* LabelButton(eng::GameObject* parent, const std::string& name,
                                  const std::string& label, glm::vec2 anchor, glm::vec2 pos,
                                  glm::vec2 size, std::function<void()> fn,
                                  const std::string& sprite = "UI/btn_green");
};

}  // namespace vireon

#pragma once
// A label drawn with SDL2_ttf in the user-interface font (a CJK-capable Debian font), wrapped
// to the rectangle's width and placed by its alignment. Text that does not fit its rectangle
// is drawn smaller, down to a floor size, and then cut short with an ellipsis. Rasterised at
// the screen's pixel size, again only when the text, size or screen scale changes.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"

namespace eng {

class Text : public Graphic {
  ENG_COMPONENT(Text)
 public:
  /// Rows top, middle, bottom times columns left, centre, right.
  enum Alignment : int {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
  };
  /// The text; in a scene file "@key" stands for the interface table's text of that key
  /// (see SetTable), resolved as the file loads.
  std::string text;
  int fontSize = 30;  ///< canvas units
  int alignment = MiddleCenter;
  bool bold = false;
  bool wrap = true;  ///< wrap at the rectangle's width
  int outline = 0;   ///< outline width in canvas units; 0 for none
  glm::vec4 outlineColor{0, 0, 0, 0.5f};
  bool shadow = false;  ///< a soft drop shadow below the glyphs
  glm::vec4 shadowColor{0, 0, 0, 0.35f};
  bool fit = true;      ///< shrink, then shorten, what does not fit the rectangle
  int minFontSize = 0;  ///< the floor it shrinks to, canvas units; 0: two thirds of fontSize

  /// What is drawn in a rectangle of `box` canvas units.
  struct Fitting {
    int fontSize = 0;        ///< canvas units
    std::string text;        ///< the text, or its beginning and an ellipsis
    glm::vec2 size{0};       ///< the drawn text's extent, canvas units
    bool shortened = false;  ///< even the floor size did not fit: characters were dropped
  };
  const Fitting& FitTo(glm::vec2 box);

  Text() { raycastTarget = false; }
  ~Text() override;
  void Fields(FieldList& f) override;
  /// Replaces an "@key" text with the table's text.
  void FieldsLoaded() override;
  /// The interface table scene files' "@key" texts come from: the text of a key (null: keys
  /// stay as written). Set once at start-up.
  static void SetTable(std::function<std::string(std::string_view key)> lookup);
  void Draw(UiDrawContext& ctx, glm::vec4 rect) override;

  /// Size of the rendered text in canvas units at the current settings (no wrap).
  glm::vec2 PreferredSize();

 private:
  struct Raster {
    TextureId tex = 0;
    glm::ivec2 size{0};
    // What it was rasterised from (px 0: nothing yet).
    std::string text;
    int px = 0, wrapPx = 0, outlinePx = 0;
    bool bold = false;
  };
  struct Rasters {
    Raster glyphs, outline;
  };
  void Rasterise(UiDrawContext& ctx, Raster& r, const std::string& shown, int px, int wrapPx,
                 int outlinePx);
  glm::vec2 Measure(const std::string& s, int size, float wrapWidth) const;

  struct FitKey {
    std::string text;
    int fontSize = -1, minFontSize = 0;
    bool bold = false, wrap = false, fit = false;
    glm::ivec2 box{-1};
    bool operator==(const FitKey&) const = default;
  };
  FitKey fitKey_;
  Fitting fitting_;

  std::map<const Renderer*, Rasters> rasters_;  // per renderer drawn with
};

}  // namespace eng

#pragma once
// A material: a colour and an optional main texture. Materials are shared by every renderer
// that points at them; per-object copies come from MaterialSlot.
#include <memory>
#include <string>

#include "engine/render/Color.h"

namespace eng {

using TextureId = int;  ///< Backend texture handle; 0 means none (plain white).

class Material {
 public:
  explicit Material(std::string name = "Default") : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  /// Main colour, multiplied with the texture. Alpha below 1 draws the material blended.
  const Color& color() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }

  /// Main texture by resource path (e.g. "Textures/tile"); empty for none.
  const std::string& mainTexture() const { return mainTexture_; }
  void SetMainTexture(std::string path) {
    mainTexture_ = std::move(path);
    textureId_ = 0;
  }
  /// Main texture as a backend handle made at run time (takes precedence over the path).
  TextureId mainTextureId() const { return textureId_; }
  void SetMainTextureId(TextureId id) { textureId_ = id; }

  /// Forces blended drawing even at full alpha (fades that start opaque).
  bool transparent() const { return transparent_ || color_.a < 1.0f; }
  void SetTransparent(bool on) { transparent_ = on; }

  /// A copy with " (Instance)" appended to the name, as a per-object material.
  std::shared_ptr<Material> Clone() const;

 private:
  std::string name_;
  Color color_ = colors::kWhite;
  std::string mainTexture_;
  TextureId textureId_ = 0;
  bool transparent_ = false;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace eng

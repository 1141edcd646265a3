#pragma once
// Draws a named mesh with a material at its object's transform. Scene fields:
//   "mesh": "Cube" (see MeshLibrary), "material": "Track" (a shared material by name; empty for
//   one of the object's own), "color": [r,g,b,a], "texture": "Textures/tile", "transparent".
// With a named material the first renderer that mentions it sets its colour and texture.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/render/MaterialSlot.h"
#include "engine/render/Mesh.h"

namespace eng {

class MeshRenderer : public Component {
  ENG_COMPONENT(MeshRenderer)
 public:
  ~MeshRenderer() override { OnDisable(); }
  void Fields(FieldList& f) override;
  void SyncFields() override;

  /// The material drawn with; changing it changes every object that shares it.
  const MaterialPtr& sharedMaterial();
  void SetSharedMaterial(MaterialPtr m);
  /// This object's own material (copied from the shared one on first access).
  Material& material();

  const std::string& mesh() const { return mesh_; }
  void SetMesh(std::string name);
  /// Resolved mesh; kNoMesh when the name is unknown.
  MeshId meshId();

  void Awake() override { Resolve(); }
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// Live renderers of every world, in enable order (the render system walks these).
  static const std::vector<MeshRenderer*>& Live();
  /// Changes whenever Live() changes or a live renderer's mesh or material pointer changes, so
  /// a system may keep what it read from the renderers until then.
  static uint64_t drawVersion();
  /// One entry per step of drawVersion(): the renderer it concerned and whether that renderer
  /// was live just after. The pointer is a key only: a renderer whose last entry says "not
  /// live" may be gone. Kept for the last few thousand steps.
  struct Change {
    const MeshRenderer* renderer;
    bool live;
  };
  /// The changes from version `since` to drawVersion(); false when they are no longer kept
  /// (the caller reads everything again).
  static bool ChangesSince(uint64_t since, std::vector<Change>& out);
  /// Whether this renderer is in Live().
  bool live() const { return liveIndex_ != static_cast<size_t>(-1); }

 private:
  void Resolve();

  std::string mesh_ = "Cube";
  std::string materialName_;
  Color color_ = colors::kWhite;
  std::string texture_;
  bool transparent_ = false;

  MaterialSlot slot_;
  MeshId meshId_ = kNoMesh;
  bool resolved_ = false;
  size_t liveIndex_ = static_cast<size_t>(-1);
};

}  // namespace eng

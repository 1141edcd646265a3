#pragma once
// A frame turned into draw calls: visible items grouped by mesh and texture so each group is
// one instanced draw, blended groups sorted back to front, UI quads grouped by texture and clip.
// Both backends draw (or count) from the same plan, so their draw-call figures agree.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/CameraState.h"
#include "engine/render/DrawList.h"

namespace eng {

struct InstanceData {
  glm::mat4 model{1.0f};
  Color color = colors::kWhite;
};

struct MeshBatch {
  MeshId mesh = kNoMesh;
  TextureId texture = 0;
  bool transparent = false;
  uint32_t first = 0;  ///< Into FramePlan::instances
  uint32_t count = 0;
};

struct UiBatch {
  TextureId texture = 0;
  bool clip = false;
  glm::ivec4 clipRect{0};
  uint32_t first = 0;  ///< Into DrawList::ui
  uint32_t count = 0;
};

struct FrameStats {
  int drawCalls = 0;  ///< Scene batches + particle pass + UI batches
  int sceneBatches = 0;
  int uiBatches = 0;
  int instances = 0;  ///< Items drawn after culling
  int culled = 0;     ///< Items outside the view
  int particles = 0;
  int64_t triangles = 0;
  /// Scene items and interface quads left undrawn under a quad that covers the frame.
  int covered = 0;
};

struct FramePlan {
  std::vector<InstanceData> instances;
  std::vector<MeshBatch> batches;  ///< Opaque first, then blended back to front
  std::vector<UiBatch> ui;
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  FrameStats stats;
  /// An opaque interface quad covers the whole frame: nothing under it is planned (no scene,
  /// no particles, none of the quads before it), and the frame needs no clear.
  bool covered = false;

  static constexpr uint32_t kNoCover = ~uint32_t(0);
  /// Builds the plan; `texture` maps a material to its texture handle. `cover` is the index in
  /// `list.ui` of a quad that hides everything drawn before it, or kNoCover.
  void Build(const DrawList& list, const CameraState& camera, float aspect,
             const std::function<TextureId(const Material&)>& texture, uint32_t cover = kNoCover);

 private:
  void BuildUi(const DrawList& list, uint32_t from);

  // Scratch kept between frames so a frame of thousands of items allocates nothing.
  struct Member {
    uint32_t item;
    float depth;  // view depth of the centre
  };
  struct Group {
    MeshBatch batch;
    std::vector<Member> items;
    float farthest = 0.0f;
  };
  std::vector<Group> groups_;
  std::vector<size_t> order_;
  std::unordered_map<uint64_t, size_t> index_;
  std::vector<uint32_t> candidates_, merged_;
};

}  // namespace eng

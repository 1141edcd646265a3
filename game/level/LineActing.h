#pragma once
// The demonstration line of the skin panel: runs by itself in a small scene, turns every
// 0.75 s between two headings, wears a skin (or the plain box) and draws a trail like the real
// line, keeping at most six trail segments (the oldest is reused).
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace vireon {

class LineActing : public eng::Component {
  ENG_COMPONENT(LineActing)
 public:
  static constexpr float kTurnEvery = 0.75f;  ///< seconds between turns
  static constexpr int kMaxTails = 6;         ///< trail segments kept

  float Speed = 1.0f;                         ///< world units per second = Speed * 5
  glm::vec3 Forward{0.0f};                    ///< heading now (Euler degrees)
  glm::vec3 TurnForward1{0.0f, 90.0f, 0.0f};  ///< the two headings it turns between
  glm::vec3 TurnForward2{0.0f};
  eng::Handle<eng::GameObject> Tail;      ///< trail segment template (a unit box)
  eng::Handle<eng::GameObject> LineBody;  ///< the segment growing now
  eng::Handle<eng::Transform> LineTails;  ///< parent of the segments (a sibling of the line)
  std::vector<std::string> TailTexture;   ///< textures of skins 3, 8, 9 and 11, in that order
  glm::vec4 TailColor{1.0f, 0.69f, 0.19f, 1.0f};  ///< the plain line's colour

  void Fields(eng::FieldList& f) override;
  void Update() override;

  /// Dresses the line in skin `skinId` (negative: the skin in use) and restarts the trail.
  void RefreshSkin(int skinId);
  int useSkin() const { return useSkin_; }
  /// Trail segments under LineTails now.
  int tailCount() const;
  eng::GameObject* skinObject() const { return skin_.get(); }

  /// The tail texture (0 to 3) a skin draws its tail with; -1 for the others. The playing line
  /// and the demonstration line share it.
  static int TextureIndex(int skin);

 private:
  void CreateLineTail();

  eng::Handle<eng::GameObject> skin_;
  float timeCount_ = 0;
  glm::vec3 lastPos_{0.0f};
  int useSkin_ = 0;
};

}  // namespace vireon

#pragma once
// One animated piece of track, started when the line enters its volume. The object's own name
// picks the animation (pillars rising, floors assembling, cube rows popping up, bridges
// lowering, flowers opening...), or marks an auto-play turning point ("taper"). Every trigger
// that fires for the line joins GameManager::TriggerScriptList, and `reset` puts it back when a
// run is rewound for a revival.
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "game/level/TrackReset.h"

namespace vireon {

class LineController;

class TriggerScript : public eng::Component, public TrackReset {
  ENG_COMPONENT(TriggerScript)
 public:
  /// Seconds to wait before an auto-play turn after a "taper" marker.
  static constexpr float kTurnDelay = 0.05f;
  /// Cube groups lower their cubes this far on reset when Dis is 0.
  static constexpr float kDefaultDis = 2;

  float Duration = 0;              ///< duration or stagger step, seconds; <= 0: the kind's default
  float Dis = 0;                   ///< cube group reset drop, world units; 0 means 2
  bool isColliderDestroy = false;  ///< toggle ("part"): switch the own collider off after one
  /// "taper": world units from this marker's centre, along the line's heading, to the corner
  /// it turns at; negative: turn kTurnDelay after the marker is reported.
  float turnAt = -1;
  glm::vec3 origin{0.0f};             ///< captured world position (the parent's for "decline")
  glm::vec3 rotate{0.0f};             ///< captured world Euler angles (the parent's for "decline")
  glm::vec3 scale{0.0f};              ///< "scaleNode": the first child's captured local scale
  std::vector<glm::vec3> sacleList;   ///< "scaleGroup": each child's captured local scale
  std::vector<glm::vec3> chidOrigin;  ///< each child's captured world position
  std::vector<glm::vec3> chidRotate;  ///< each child's captured world Euler angles
  std::vector<eng::Tween> tweens;     ///< tweens started here, stopped on reset

  void Fields(eng::FieldList& f) override;
  /// Captures the starting state (once, when the level scene is created).
  void Awake() override;
  void OnTriggerEnter(eng::GameObject& other) override;
  /// Puts the piece back as it was before the line reached it (within the kind's limits).
  void reset() override;

  /// The duration a kind uses when Duration <= 0 (0 for kinds without one).
  static float DefaultDuration(const std::string& name);

 private:
  void FireForLine(LineController& line);
  void FireForDemoLine(eng::GameObject& demo);
  /// Applies the kind's default to Duration when it is <= 0; returns Duration.
  float D();
  /// Runs `step` for child i after D * i seconds (child 0 at once).
  template <class F>
  void Staggered(F step);
  eng::Transform* Child(int i) const;
};

}  // namespace vireon

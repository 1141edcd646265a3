#pragma once
// An animation controller: each layer plays one named state at a time, the state's clip
// posing the object. Scene fields: "controller" (a resource path such as "Anim/train1", or
// inline JSON, see AnimationSet), "speed", "defaultState" (entered on layer 0 when enabled,
// "" for none).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"

namespace eng {

class Animator : public Component {
  ENG_COMPONENT(Animator)
 public:
  std::string controller;    ///< resource path or inline JSON of the states
  float speed = 1;           ///< playback rate of every layer; 0 freezes the pose
  std::string defaultState;  ///< state of layer 0 when first enabled ("" for none)

  void Fields(FieldList& f) override;
  void Awake() override;
  void Update() override;

  /// Enters `state` on `layer` at `normalizedTime` (0 start, 1 end of its clip) and poses the
  /// object at once. An unknown state leaves the layer as it was, with a log line; returns
  /// whether the state was found.
  bool Play(std::string_view state, int layer = 0, float normalizedTime = 0);
  /// Name of the state `layer` is in ("" for none).
  const std::string& currentState(int layer = 0) const;
  /// Seconds since the state began, divided by its clip length (0 without a clip).
  float normalizedTime(int layer = 0) const;
  bool HasState(std::string_view state, int layer = 0) const;
  /// The parsed states (loaded from `controller` on Awake, or on first Play). May be null.
  const AnimationSet* set() const { return set_.get(); }

 private:
  struct Layer {
    std::string state;
    std::shared_ptr<const AnimationClip> clip;
    float stateSpeed = 1;
    float time = 0;  // seconds into the state
  };
  void EnsureLoaded();

  std::shared_ptr<const AnimationSet> set_;
  std::string loadedFrom_;
  bool loaded_ = false;
  std::vector<Layer> layers_;
};

}  // namespace eng

#pragma once
// Keyframed clips from data. A clip moves properties of its object and of descendants found
// by path; keys are linear in between and hold their first/last value outside their range.
//   {"name": "rise", "length": 1, "loop": false,
//    "curves": [{"path": "Lid", "property": "localPosition", "keys": [[0, 0,-2,0], [1, 0,0,0]]}]}
// Properties: "localPosition", "localEulerAngles", "localScale" (keys [t, x, y, z]) and
// "active" (keys [t, 0|1], stepped).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace eng {

class GameObject;

enum class AnimatedProperty { LocalPosition, LocalEulerAngles, LocalScale, Active };

struct AnimationKey {
  float time = 0;         ///< seconds from the clip's start
  glm::vec3 value{0.0f};  ///< Active uses x (>= 0.5 shows)
};

struct AnimationCurve {
  std::string path;  ///< child path from the animated object ("" for the object itself)
  AnimatedProperty property = AnimatedProperty::LocalPosition;
  std::vector<AnimationKey> keys;  ///< sorted by time

  /// The curve's value at `time` seconds.
  glm::vec3 Evaluate(float time) const;
};

class AnimationClip {
 public:
  std::string name;
  float length = 0;   ///< seconds; at least the last key's time
  bool loop = false;  ///< wraps past the end instead of holding the last pose
  std::vector<AnimationCurve> curves;

  /// Local time in [0, length] for `seconds` since the start (wrapped when looping).
  float LocalTime(float seconds) const { return LocalTime(seconds, loop); }
  float LocalTime(float seconds, bool looping) const;
  /// Poses `root` and its animated descendants at `seconds` since the start. Missing paths
  /// are skipped.
  void Sample(GameObject& root, float seconds) const { Sample(root, seconds, loop); }
  /// The same, wrapping or holding as `looping` says instead of the clip's own flag.
  void Sample(GameObject& root, float seconds, bool looping) const;
};

/// States of one animator layer: a name and the clip it plays (none: a pose-less state).
struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  ///< may be null
  float speed = 1;                            ///< multiplies the animator's speed
};

/// Clips and layered states parsed from one resource (or inline JSON text):
///   {"clips": [...], "layers": [{"name": "Base", "states": [{"name": "Idle"},
///                                {"name": "open", "clip": "open", "speed": 1}]}]}
/// "states" at the top level stands for one layer; with neither, each clip is a state of
/// layer 0 named like the clip.
struct AnimationSet {
  std::vector<std::shared_ptr<const AnimationClip>> clips;
  std::vector<std::vector<AnimatorState>> layers;

  std::shared_ptr<const AnimationClip> FindClip(std::string_view name) const;
  const AnimatorState* FindState(int layer, std::string_view name) const;

  /// Parses JSON text; null (and one log line naming `source`) when it is not a valid set.
  static std::shared_ptr<const AnimationSet> Parse(std::string_view text, std::string_view source);
  /// A resource path ("Anim/train1", loaded once and cached) or inline JSON text starting
  /// with '{'. Null (and one log line) when missing or invalid; empty text gives null quietly.
  static std::shared_ptr<const AnimationSet> Load(std::string_view pathOrJson);
};

}  // namespace eng

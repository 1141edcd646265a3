#pragma once
// The run seen from the player's seat. At every turn and for the half second before it, and
// through every jump from half a second before its take-off to its landing, the line's head
// must be on screen inside the middle of the frame, in front of what lies between it and the
// camera, and readable against the sky through the fog (the track under the head, the corner
// ahead and the head itself). At no moment of the run may a mesh hide the head. Fed once a frame
// after the camera has moved; a turn is judged against the frames that led up to it.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/render/CameraState.h"
#include "engine/render/Color.h"

namespace eng {
class World;
}  // namespace eng

namespace vireon {

class LineController;

class TurnSight {
 public:
  struct Settings {
    float lead = 0.5f;                ///< seconds before a turn or take-off judged with it
    float margin = 0.8f;              ///< the head stays inside this middle share of each axis
    float minContrast = 10.0f;        ///< CIE76 difference below which two colours wash together
    float aspect = 720.0f / 1280.0f;  ///< viewport width / height
    float lookAheadBefore = 0.3f;     ///< seconds before a turn its look-ahead is taken
    float minLookAhead = 1.5f;        ///< seconds of track a player must see coming
  };

  /// What spoiled the frames of a moment, one per kind (the worst frame of that kind).
  struct Problem {
    std::string kind;        ///< "off-centre", "hidden", "washed-out" or "short look-ahead"
    float time = 0;          ///< the worst frame, line clock seconds
    glm::vec2 screen{0.0f};  ///< head in normalised device units (-1..1, +y up)
    std::string by;      ///< the object in front of the head ("hidden"), the pair ("washed-out")
    float contrast = 0;  ///< the weakest contrast ("washed-out")
    float from = 0, to = 0;  ///< first and last frame of that kind, line clock seconds
    int frames = 0;          ///< frames of that kind
  };

  /// A turn the line made, or a jump, and how the frames before and through it saw it.
  struct Moment {
    std::string kind;         ///< "turn" or "jump"
    float time = 0;           ///< line clock seconds at the corner (within its frame) / take-off
    glm::vec3 point{0.0f};    ///< the corner / the take-off point (head centre)
    float worstContrast = 0;  ///< weakest contrast over the judged frames
    float worstOffset = 0;    ///< largest |x| or |y| of the head over the judged frames
    /// Turns: seconds of the track ahead (from lookAheadBefore before the turn) that were on
    /// screen and nearer than halfway into the fog; -1 when the level has no TurnChart.
    float lookAhead = -1;
    std::vector<Problem> problems;
  };

  /// A stretch of frames in which one object hid the head, anywhere in the run.
  struct Hidden {
    std::string by;
    float from = 0, to = 0;  ///< line clock seconds
    int frames = 0;
  };

  TurnSight();
  explicit TurnSight(Settings settings);

  /// Looks at the world as it will be drawn this frame. Call after LateUpdate.
  void Sample(eng::World& world);
  /// Forgets every moment and frame (a new run).
  void Clear();

  const std::vector<Moment>& moments() const { return moments_; }
  const std::vector<Hidden>& hidden() const { return hidden_; }
  int frames() const { return frames_; }
  /// Every moment with its problems and every hidden stretch, as one JSON line.
  std::string DumpJson() const;

 private:
  struct Frame {
    float time = 0;
    glm::vec3 head{0.0f};
    eng::CameraState camera;
    bool fog = false;
    float fogStart = 0, fogEnd = 0;
    eng::Color fogColor{0.0f};
    glm::vec2 screen{0.0f};
    bool inFront = true;
    std::string hiddenBy;
    eng::Color headColor{1.0f};   ///< lit head, before fog
    eng::Color trackColor{0.0f};  ///< lit surface under the head, before fog
    bool overTrack = false;
  };

  void Watch(LineController& line);
  /// Judges the frames from `from` on against the moment; `corner` is the point ahead to read.
  void Judge(Moment moment, float from, const glm::vec3& corner, eng::World& world);
  /// The weakest of corner/sky, track/sky and head/track as seen through the fog; its pair's
  /// name in `weakest`.
  float Contrast(const Frame& f, const glm::vec3& corner, const eng::Color& cornerColor,
                 std::string* weakest) const;
  /// Seconds of the path after `f.time` that `f`'s camera shows on screen and nearer than
  /// halfway into its fog (up to kMaxLookAhead); -1 without a TurnChart.
  float LookAhead(const Frame& f, eng::World& world) const;

  Settings settings_;
  eng::Handle<LineController> watched_;  // the line whose turns land in corners_
  // Shared with the line's turn hook, so a hook that outlives this object writes nowhere bad.
  std::shared_ptr<std::vector<glm::vec3>> corners_ = std::make_shared<std::vector<glm::vec3>>();
  std::deque<Frame> recent_;
  std::vector<Moment> moments_;
  std::vector<Hidden> hidden_;
  bool flying_ = false;
  Moment jump_;  // the jump under way while flying_
  int frames_ = 0;
};

}  // namespace vireon

#pragma once
// A player that taps the level's turns with seeded random errors (uniform within a bound, or
// normal, which like a person's hand now and then misses by far), through the same input the
// mouse feeds: each tap lands at its own moment within the frame. Two kinds of player:
// - by ear: taps on the song time of each turn, so its errors add up along the run;
// - by eye: taps when the head reaches the corner, so the sideways error starts afresh at
//   every turn.
// It reads the level's TurnChart and plays whatever line the session holds; after a revive it
// carries on from the next turn. By ear it counts on the line's clock (the song follows it within
// the resync), or on the song as heard from the speakers (a window build's real output).
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace vireon {

class LineController;
class TurnChart;

class PlayerBot {
 public:
  enum class Kind { Ear, Eye };
  struct Settings {
    Kind kind = Kind::Ear;
    uint32_t seed = 1;
    float errorSeconds = 0.01f;  ///< each tap is off by a uniform error within +-this
    bool gaussian = false;       ///< the error is normal with standard deviation errorSeconds
    bool fixedError = false;     ///< every tap is off by exactly errorSeconds (late; < 0 early)
    bool heard = false;          ///< by ear: listens to the song as heard, not to the line's clock
    float holdSeconds = 0.04f;   ///< how long a click stays down
  };

  explicit PlayerBot(Settings settings);
  /// Once a frame, after the frame's input is read and before the game sees it: taps the turn
  /// that falls within this frame.
  void OnFrame();
  /// Notes a death of the line it plays (once a frame, and before a dump: the run can stop on
  /// the frame the line died).
  void Observe();
  /// Kind, seed, taps made, their errors, the drift of the line at each turn and where it died,
  /// as JSON.
  std::string DumpJson() const;

 private:
  void Follow(LineController& line);
  /// The turn a death belongs to: the one nearest in song time to `clock`.
  static size_t DeathTurn(const TurnChart& chart, float clock);
  /// When (line clock seconds) the bot taps turn `next_`.
  float TapTime(const LineController& line, const TurnChart& chart, float now);

  Settings settings_;
  std::mt19937 rng_;
  eng::Handle<LineController> line_;
  eng::Handle<TurnChart> chart_;
  size_t next_ = 0;          ///< the chart's next turn
  bool errorDrawn_ = false;  ///< the next turn's error is chosen
  float error_ = 0;          ///< seconds, the next turn's error
  bool releaseDue_ = false;
  float lastClock_ = -1;
  float heard_ = 0;          ///< the song as heard when this frame began, seconds
  float worstHeardGap_ = 0;  ///< the largest gap between the song as heard and the clock, s
  /// A death as the bot saw it: where the line left the track, by its own eyes.
  struct Death {
    size_t turn = 0;  ///< chart index of the turn nearest in time to `clock`
    float clock = 0;  ///< song seconds: the line's clock when last seen on the ground
  };
  std::vector<Death> deaths_;
  bool moving_ = false;    ///< the line was moving last frame
  float groundClock_ = 0;  ///< the line's clock when the bot last saw it run on the ground
  int taps_ = 0;
  std::vector<float> errorsMs_;  ///< each tap against its aim, ms
  std::vector<float> drift_;     ///< at each turn: how far the turn point is from the corner
};

}  // namespace vireon

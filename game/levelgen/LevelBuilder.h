#pragma once
// One level scene from its script and its song's beats: the path laid out from the turns'
// exact song times, every piece of the track placed where the line is at its song time, and
// every rule that keeps the level playable and readable checked on the way (a ScriptError
// names the first one broken). Internal to the generator; LevelGenerator.h is its front.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/levelgen/BeatClock.h"
#include "game/levelgen/CameraSeat.h"
#include "game/levelgen/Colours.h"
#include "game/levelgen/SceneBuilder.h"
#include "game/levelgen/ScriptJson.h"
#include "game/levelgen/ScriptRandom.h"
#include "game/levelgen/SightLines.h"
#include "game/levelgen/TrackPath.h"

namespace vireon::levelgen {

/// Seconds before a corner the head's front reaches its auto-turn marker: the marker is
/// reported a frame later, so it must come more than a frame ahead at the slowest frame rate
/// played (20).
constexpr double kTaperLead = 0.15;
constexpr double kHeadHalf = 0.5;  ///< the head is a unit box
constexpr double kKillY = -8.0;
/// The one timing window of every level: a tap this early or late at a corner keeps the line
/// on the track. The floor is sized for it at the level's speed.
constexpr double kTurnWindowS = 0.100;
constexpr double kClearance = 0.5;  ///< world units kept free beside the floor for moving props
constexpr double kMinColourDifference = 20;  ///< CIE76 between the line, walls and turn plates

class LevelBuilder {
 public:
  /// Reads the script's turns against `clock`; refuses turns that are out of order.
  LevelBuilder(const Json& script, const BeatClock& clock);
  /// The scene ({"objects": [...]}); throws ScriptError on the first broken rule.
  Json Build();
  /// What the build measured: turns with their look-ahead, checkpoints, warnings.
  const Json& report() const { return report_; }
  /// "Textures/<song>/tile", the level's picture as the scene names it.
  const std::string& texturePath() const { return texturePath_; }
  /// Song times (s) of the turns as laid out.
  std::vector<double> TurnTimes() const;
  const TrackPath& path() const { return *path_; }

 private:
  struct TrainRun {
    std::vector<std::array<double, 4>> keys;                                    // t, x, y, z
    std::vector<std::pair<std::array<double, 3>, std::array<double, 3>>> cars;  // position, scale
    double yaw = 0;
  };
  struct Placed {
    double x, y, z;
    int h;
  };

  std::vector<double> ExpandTurns(const Json& plan);
  double BeatTime(double beat) const { return clock_.Time(beat); }
  double When(const Json& item) const;
  Placed Place(double t, double lateral = 0.0, double along = 0.0, double y = 0.5) const;
  Rgba ThemeColour(const char* key, const Json& fallback) const;
  const Json& List(const char* key) const;
  const Json& Section(const char* key) const;

  void CheckScript();
  void CheckPalette();
  void CheckWindow();
  double TurnWindow() const;
  void CheckLookAhead();
  void CheckClearance();
  void CheckPlateOffCorners(double t, double length);
  void CheckOnGround(double t, const std::string& what);
  std::vector<std::array<double, 4>> PathSegments(double endT) const;
  bool NearPath(double x, double z, double r) const;
  double HeadHeight(double t) const;
  const SightLines& Sight();

  void BuildFloor();
  void FloorBox(SceneNode* parent, const std::string& name, double xa, double za, double xb,
                double zb, int h, double extA, double extB);
  void Tile(SceneNode* parent, double xa, double za, double xb, double zb, int h, const Rgba& c,
            const std::string& material);
  void BuildKillVolume();
  void BuildTurnMarkers();
  void BuildChart();
  SceneNode* CheckpointBox(double t, const std::string& name, SceneNode* parent);
  void BuildCheckpoints();
  SceneNode* GemModel(const Rgba& c);
  SceneNode* CrownModel(const Rgba& c);
  void Pickup(const std::string& name, double t, bool crown, const Rgba& c, SceneNode* parent);
  void BuildPickups();
  void BuildEnd();
  void BuildLine();
  void BuildCamera();
  void BuildAtmosphere();
  void BuildLens(const Json& item);
  void BuildTrigger(const Json& item);
  void BuildProp(const Json& item);
  void BuildDemoLine(const Json& item);
  void BuildScenery();
  void BuildTrain(const Json& plan);
  void BuildGuide();

  const Json& s_;
  BeatClock clock_;
  std::string name_;
  int levelId_ = 0;
  Json speed_;
  Json theme_;
  ScriptRandom rng_;
  std::vector<double> turnBeats_, turnFrames_;
  std::unique_ptr<TrackPath> path_;
  double halfWidth_ = 0, runOff_ = 0;
  SceneBuilder scene_;
  std::string texturePath_;
  Json report_;
  std::vector<std::pair<double, double>> gaps_;  // seconds where the floor is left out (jumps)
  std::optional<TrainRun> train_;
  std::unique_ptr<SightLines> sight_;
  SceneNode* lensRoot_ = nullptr;
  SceneNode* trigRoot_ = nullptr;
  SceneNode* propRoot_ = nullptr;
  SceneNode* endRoot_ = nullptr;
};

}  // namespace vireon::levelgen

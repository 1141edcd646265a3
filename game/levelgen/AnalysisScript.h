#pragma once
// Writes a level script from a song's analysis: which onsets become turns at a difficulty, where
// the checkpoints, gems and crowns go (in the gaps between turns), the colours and sky of each
// section, and a few props and track animations kept off the corners. Mend() takes back what a
// refusal names, so the next attempt builds.
#include <string>
#include <vector>

#include "game/levelgen/BeatClock.h"
#include "game/levelgen/ScriptJson.h"
#include "game/mymusic/SongAnalysis.h"

namespace vireon::levelgen {

class AnalysisScript {
 public:
  /// Throws ScriptError when the song gives nothing to lay a level on.
  AnalysisScript(const SongAnalysis& song, SongDifficulty difficulty, std::string levelName,
                 std::string songName);
  /// The script for the turns and items as they stand.
  Json Write() const;
  /// Takes back what `refusal` names (the turn, checkpoint or prop at its time); false when
  /// nothing could be taken back.
  bool Mend(const ScriptError& refusal);
  /// The song's beat metadata as the generator and the package read it.
  Json SongMeta() const;
  const BeatClock& clock() const { return clock_; }
  const std::vector<double>& turns() const { return turns_; }
  /// One line each: what was chosen and what was mended.
  std::vector<std::string> notes;

 private:
  struct Item {
    double time;
    Json body;  // without its time
  };
  void ChooseTurns();
  void PlaceEnd();
  void PlaceCheckpoints();
  void PlacePickups();
  void DressSections();
  /// A time near `target` at least `margin` s from every turn and inside [lo, hi]; negative
  /// when there is none.
  double ClearTime(double target, double margin, double lo, double hi) const;
  /// The gap (s) from t to the next turn after it (to the end trigger after the last).
  double GapAfter(double t) const;
  double GapBefore(double t) const;
  int HeadingAt(double t) const;
  void RemoveNearestTurn(double t);

  /// The analysis as handed over, cleaned: beats rising, onsets in time order with strengths
  /// 0..1, bar starts and sections that fit, every number finite.
  static SongAnalysis Cleaned(const SongAnalysis& song);

  const SongAnalysis song_;
  SongDifficulty difficulty_;
  std::string levelName_, songName_;
  BeatClock clock_;
  double firstTurnAt_ = 2.0;
  double endTime_ = 0, goalTime_ = 0;
  std::vector<double> turns_;
  std::vector<double> checkpoints_;  // s
  std::vector<double> diamonds_, crowns_;
  std::vector<Item> lenses_, props_, triggers_;
  Json theme_;
  std::string lineColour_;
  unsigned seed_ = 1;
};

}  // namespace vireon::levelgen

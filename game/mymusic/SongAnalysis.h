#pragma once
// What the analysis of a player's song hands to the level generator and the importer. Times
// are seconds from the start of the decoded audio; strengths and energies are 0..1 within the
// song (1 = its strongest), so thresholds don't depend on how loud the file is.
#include <string>
#include <vector>

namespace vireon {

struct SongOnset {
  double time = 0;
  float strength = 0;
};

struct SongSection {
  double start = 0;
  double end = 0;
  float energy = 0;
};

struct SongAnalysis {
  std::string title;   ///< from the file's tags, else the file name without extension
  std::string artist;  ///< from the tags; empty when unknown
  std::string digest;  ///< hex MD5 of the file's bytes: the song's key for records
  double duration = 0;
  int sampleRate = 0;
  std::vector<double> beats;          ///< beat times as detected (the tempo may move)
  std::vector<int> downbeats;         ///< indices into `beats` that start a bar
  std::vector<SongOnset> onsets;      ///< detected onsets, in time order
  std::vector<SongSection> sections;  ///< back to back, covering the song, by energy
  double loudnessLufs = 0;            ///< integrated loudness (EBU R128)
  double truePeakDb = 0;
};

enum class SongDifficulty { Easy, Normal, Hard };

}  // namespace vireon

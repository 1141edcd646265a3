#pragma once
// Turns a song file of the player's into a level: reads the file (never changing it; its MD5
// is the song's key), decodes and analyses it, generates the level, encodes the song to OGG at
// the shipped songs' loudness and writes the level package into the data folder's MyMusic/,
// atomically. Runs on its own worker thread with a progress of 0..1 and a cancel; the caller
// (main thread) adds the finished import to the index (MySongs::Add).
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/mymusic/ImportIndex.h"
#include "game/mymusic/SongAnalysis.h"

namespace vireon {

/// The decoded song as the import passes it between its stages.
struct ImportAudio {
  int sampleRate = 0;          ///< Hz
  int channels = 0;            ///< 1 or 2
  std::vector<float> samples;  ///< interleaved, -1..1
  std::string title, artist;   ///< from the tags (title: else the file name)
  double duration = 0;         ///< seconds
};

/// What the level generator hands back: the package's files.
struct ImportLevel {
  std::string sceneJson;               ///< Scenes/<levelName>.json
  std::string songMetaJson;            ///< Audios/Music/<songName>.json
  std::vector<unsigned char> tilePng;  ///< Textures/<songName>/tile.png
  std::vector<std::string> report;     ///< the generator's notes, for the log
};

/// The import's stages; RealImportStages() gives the game's own (decoder, analyser, generator).
struct ImportStages {
  std::function<bool(const std::filesystem::path&, ImportAudio&, std::string&,
                     const std::atomic<bool>*)>
      decode;
  std::function<bool(const ImportAudio&, SongAnalysis&, std::string&,
                     const std::function<void(float)>&, const std::atomic<bool>*)>
      analyse;
  std::function<bool(const SongAnalysis&, SongDifficulty, const std::string& levelName,
                     const std::string& songName, ImportLevel&, std::string&)>
      generate;
};

/// The decoder, analyser and generator of this build (an import that says it is not available
/// when the build has none).
ImportStages RealImportStages();

struct SongImportRequest {
  std::filesystem::path file;  ///< the player's song file (only read)
  SongDifficulty difficulty = SongDifficulty::Normal;
  std::filesystem::path dataDir;  ///< the package goes to dataDir/MyMusic/
};

class SongImport {
 public:
  enum class State { Running, Done, Failed, Cancelled };

  /// Starts the import on a worker thread.
  explicit SongImport(SongImportRequest request, ImportStages stages = RealImportStages());
  /// Cancels a running import and waits for its thread.
  ~SongImport();
  SongImport(const SongImport&) = delete;
  SongImport& operator=(const SongImport&) = delete;

  /// Runs an import on the calling thread (the command line); the result as `result()` gives.
  static State RunNow(const SongImportRequest& request, ImportedSong& song, std::string& error,
                      const ImportStages& stages = RealImportStages());

  /// 0..1: how far the import has come.
  float progress() const { return progress_.load(); }
  State state() const { return state_.load(); }
  bool finished() const { return state() != State::Running; }
  /// Asks the import to stop at its next check; nothing of it stays in the data folder.
  void Cancel() { cancel_ = true; }
  /// Blocks until the worker has finished.
  void Wait();
  /// The finished import (valid once state() is Done).
  ImportedSong result() const;
  /// A sentence for the player when state() is Failed ("... is too short: 12 s, at least 20 s").
  std::string error() const;
  /// The stage running now: "reading", "decoding", "analysing", "generating", "encoding",
  /// "writing", "done".
  std::string stage() const;

 private:
  struct Work;
  static State Run(const SongImportRequest& request, const ImportStages& stages,
                   const std::atomic<bool>& cancel, Work& work);

  SongImportRequest request_;
  ImportStages stages_;
  std::atomic<float> progress_{0};
  std::atomic<State> state_{State::Running};
  std::atomic<bool> cancel_{false};
  mutable std::mutex mutex_;
  ImportedSong result_;
  std::string error_;
  std::string stage_ = "reading";
  std::thread thread_;
};

}  // namespace vireon

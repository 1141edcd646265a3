/*
 * Runs one song import at a time from a single static state that each method shares. Start checks
 * the file, resets the status and creates the job; Poll copies the job's progress and stage into
 * the status and, once the job has finished, Finish records the song in MySongs and calls the
 * callback. Nothing else collects a finished job, so Poll has to keep being called. Poll also
 * picks up index changes made elsewhere and turns dropped paths into an import or a chosen folder.
 */
#include "game/mymusic/SongImports.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/io/Ascii.h"
#include "engine/io/Log.h"
#include "engine/io/Paths.h"
#include "engine/io/PrefsStore.h"
#include "engine/platform/Input.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"
#include "game/core/GameEvents.h"
#include "game/mymusic/MySongs.h"

namespace vireon {
namespace {

struct State {
  eng::PrefsStore* store = nullptr;
  // Null until SetStages is called; Start then falls back to RealImportStages().
  std::unique_ptr<ImportStages> stages;
  std::unique_ptr<SongImport> job;
  SongImports::Status status;
  std::function<void(const SongImports::Status&)> onFinished;
  std::function<void()> pageOpener;
  SongDifficulty difficulty = SongDifficulty::Normal;
  std::filesystem::path folder;
  // Starts at the clock's epoch, so the first Poll without a running import checks the index at
  // once.
  std::chrono::steady_clock::time_point nextIndexCheck{};
};

State& S() {
  static State s;
  return s;
}

void RefreshCarousel() {
  EventManager<MainSceneEvent, bool>::PostNotification(MainSceneEvent::MainFristRefresh, nullptr,
                                                       false);
}

// Turns the ended job into the final status. A job that is done still counts as failed when
// MySongs::Add returns a negative level, because the song then has no place in the list.
void Finish(SongImport& job) {
  State& s = S();
  const SongImport::State end = job.state();
  s.status.progress = job.progress();
  if (end == SongImport::State::Done) {
    const int level = MySongs::Add(job.result());
    if (level < 0) {
      s.status.state = "failed";
      s.status.error = "the list of your songs could not be saved";
    } else {
      s.status.state = "done";
      s.status.title = job.result().title;
      s.status.level = level;
      // The carousel gains the new page.
      EventManager<MainSceneEvent, bool>::PostNotification(MainSceneEvent::MainFristRefresh,
                                                           nullptr, false);
    }
  } else {
    s.status.state = end == SongImport::State::Cancelled ? "cancelled" : "failed";
    s.status.error = job.error();
  }
  // Poll has already moved the job out of the state, so Running() is false while the callback
  // runs.
  if (s.onFinished) s.onFinished(s.status);
}

}  // namespace

void SongImports::Attach(eng::PrefsStore* store) {
  State& s = S();
  s.store = store;
  // Without a store the folder and difficulty keep their current values, and the setters change
  // them in memory only.
  if (!store) return;
  s.folder = store->GetString(kFolderKey, "");
  s.difficulty = ImportIndex::ParseDifficulty(store->GetString(kDifficultyKey, "normal"))
                     .value_or(SongDifficulty::Normal);
}

void SongImports::SetStages(ImportStages stages) {
  S().stages = std::make_unique<ImportStages>(std::move(stages));
}

// A refusal returns before the status is touched, so the status of a running or earlier import
// survives it.
bool SongImports::Start(const std::filesystem::path& file, SongDifficulty difficulty,
                        std::string& error) {
  State& s = S();
  if (Running()) {
    error = "a song is being imported already";
    return false;
  }
  // With the error code overload a missing or unreadable path gives false instead of throwing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = file.filename().string() + " is not a file that can be read";
    return false;
  }
  if (!IsSongFile(file)) {
    error = file.filename().string() + " is not an OGG, FLAC, WAV or MP3 file";
    return false;
  }
  // Clears the title, level and error left by the previous import.
  s.status = {};
  s.status.state = "running";
  s.status.file = file.filename().string();
  s.status.difficulty = std::string(ImportIndex::DifficultyName(difficulty));
  s.job = std::make_unique<SongImport>(
      SongImportRequest{file, difficulty, GameConfig::persistentDataPath()},
      s.stages ? *s.stages : RealImportStages());
  eng::log::Info("my music: importing {} ({})", file.string(), s.status.difficulty);
  return true;
}

// The job stays in the state after this; the status turns to "cancelled" only when Poll finds the
// job finished.
void SongImports::Cancel() {
  if (S().job) S().job->Cancel();
}

bool SongImports::Remove(const std::string& digest, SongDifficulty difficulty, std::string& error) {
  if (Running()) {
    error = "a song is being imported; remove it when that is done";
    return false;
  }
  if (!MySongs::Remove(digest, std::string(ImportIndex::DifficultyName(difficulty)), error))
    return false;
  RefreshCarousel();
  return true;
}

// False also for a job that has finished but that Poll has not collected yet.
bool SongImports::Running() {
  return S().job && !S().job->finished();
}

// The order matters: a finished job is collected first, so a song dropped in the same frame can
// start the next import.
void SongImports::Poll() {
  State& s = S();
  if (s.job) {
    s.status.progress = s.job->progress();
    s.status.stage = s.job->stage();
    if (s.job->finished()) {
      s.job->Wait();
      std::unique_ptr<SongImport> job = std::move(s.job);
      Finish(*job);
    }
  }
  // A song imported from the command line while the game runs: seen within half a second.
  const auto now = std::chrono::steady_clock::now();
  if (!Running() && now >= s.nextIndexCheck) {
    s.nextIndexCheck = now + std::chrono::milliseconds(500);
    if (MySongs::ReloadIfChanged()) RefreshCarousel();
  }
  for (const std::string& dropped : eng::Input::Main().TakeDroppedFiles()) {
    std::error_code ec;
    const std::filesystem::path path(dropped);
    if (std::filesystem::is_directory(path, ec)) {
      SetChosenFolder(path);
      eng::log::Info("my music: folder {} chosen by a drop", dropped);
      if (s.pageOpener) s.pageOpener();
    } else {
      if (s.pageOpener) s.pageOpener();  // first: the page then shows how it went
      std::string error;
      if (!Start(path, s.difficulty, error)) {
        eng::log::Warn("my music: dropped {}: {}", dropped, error);
        // A refused Start leaves the status alone, so the refusal is written here and reported
        // through the same callback as a failed import.
        s.status.state = "failed";
        s.status.file = path.filename().string();
        s.status.error = error;
        if (s.onFinished) s.onFinished(s.status);
      }
    }
  }
}

const SongImports::Status& SongImports::status() {
  return S().status;
}

void SongImports::SetOnFinished(std::function<void(const Status&)> fn) {
  S().onFinished = std::move(fn);
}

void SongImports::SetPageOpener(std::function<void()> fn) {
  S().pageOpener = std::move(fn);
}

SongDifficulty SongImports::difficulty() {
  return S().difficulty;
}

// A running import keeps the difficulty it was started with; this one applies to later drops.
void SongImports::SetDifficulty(SongDifficulty d) {
  State& s = S();
  s.difficulty = d;
  if (s.store) {
    s.store->SetString(kDifficultyKey, std::string(ImportIndex::DifficultyName(d)));
    s.store->Save();
  }
}

std::filesystem::path SongImports::chosenFolder() {
  return S().folder;
}

// The folder is not checked here: ListSongs returns an empty list when it does not exist.
void SongImports::SetChosenFolder(const std::filesystem::path& folder) {
  State& s = S();
  s.folder = folder;
  if (s.store) {
    s.store->SetString(kFolderKey, folder.string());
    s.store->Save();
  }
}

// Only the last extension counts: "a.FLAC" gives ".flac" and matches, "a.ogg.zip" gives ".zip" and
// does not.
bool SongImports::IsSongFile(const std::filesystem::path& file) {
  const std::string ext = eng::Ascii::Lower(file.extension().string());
  return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                     [&](const char* e) { return ext == e; });
}

std::vector<std::filesystem::path> SongImports::ListSongs(const std::filesystem::path& folder,
                                                          size_t limit) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return out;
  namespace fs = std::filesystem;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Entries directly in the folder have depth 0. A file at folder/a/b/x.ogg has depth 2 and is
    // listed, while a folder at folder/a/b/c also has depth 2 and is not entered.
    if (it.depth() > 1) it.disable_recursion_pending();
    // An error on one entry does not end the walk, since increment(ec) sets the code anew before
    // the loop tests it.
    if (it->is_regular_file(ec) && IsSongFile(it->path())) out.push_back(it->path());
    // A huge library: stop looking well past what the page can list.
    if (out.size() >= limit * 4) break;
  }
  // Directory order is unspecified, hence the sort before the cut. With a limit of 500 the walk
  // stops at 2000 files, so in a larger library these are the first 500 of those found, not of
  // all.
  std::sort(out.begin(), out.end());
  if (out.size() > limit) out.resize(limit);
  return out;
}

std::string SongImports::DumpJson() {
  const Status& st = status();
  nlohmann::json imports = nlohmann::json::parse(ImportIndex::ToJson(MySongs::Songs()))["songs"];
  // The level id comes from the position in the list: with a LevelCount() of 40, the third import
  // gets 42. The array must therefore keep the order of MySongs::Songs().
  for (size_t i = 0; i < imports.size(); ++i)
    imports[i]["level"] = GameConfig::LevelCount() + static_cast<int>(i);
  nlohmann::json j = {
      {"imports", imports},
      {"status",
       {{"state", st.state},
        {"progress", st.progress},
        {"stage", st.stage},
        {"file", st.file},
        {"difficulty", st.difficulty},
        {"error", st.error},
        {"title", st.title},
        {"level", st.level}}},
      {"difficulty", ImportIndex::DifficultyName(difficulty())},
      {"folders",
       {{"music", eng::Paths::MusicDir().string()}, {"chosen", chosenFolder().string()}}},
  };
  return j.dump();
}

}  // namespace vireon

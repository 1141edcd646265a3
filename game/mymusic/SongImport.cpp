/*
 * Carries one song through a fixed row of stages, from the source file to a checked level package
 * on disk. Run does all the work, touches no member of the object and reports through Work, so the
 * worker thread and the blocking RunNow share it. The constructor's thread copies Work's outcome
 * into the members under the mutex and stores the state last. Cancelling is a flag that Run checks
 * between stages and hands to the longer ones; the package is written near the end and removed
 * again if a later step fails or is cancelled.
 */
#include "game/mymusic/SongImport.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/ContentPackage.h"
#include "engine/io/FileBytes.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/io/ZipWriter.h"
#include "game/mymusic/OggEncoder.h"

namespace vireon {

// How the worker reports back; the blocking run reports nowhere.
struct SongImport::Work {
  // Both callbacks default to doing nothing, so Run can call them without a test.
  std::function<void(float)> progress = [](float) {};
  std::function<void(const char*)> stageShown = [](const char*) {};
  // Each stage's wall time, for the log's last line.
  std::string times;
  const char* current = nullptr;
  std::chrono::steady_clock::time_point since;
  // Ends the timing of the previous stage and starts the next. A null name only ends the last one,
  // and must not reach `stageShown`, which assigns it to a string.
  void stage(const char* name) {
    const auto now = std::chrono::steady_clock::now();
    if (current)
      times +=
          fmt::format("{}{} {} ms", times.empty() ? "" : ", ", current,
                      std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count());
    current = name;
    since = now;
    if (name) stageShown(name);
  }
  ImportedSong result;
  std::string error;
};

namespace {

constexpr float kLoudnessTarget = -16;  // LUFS, the level of the shipped songs (songgen --lufs)

// Progress of a stage mapped into its share of the whole import.
std::function<void(float)> Span(const std::function<void(float)>& out, float from, float to) {
  // Example: with a span of 0.25 to 0.55, a stage at 0.5 reports 0.40 overall. `out` is captured
  // by copy, so the result does not depend on the caller's object.
  return [out, from, to](float p) { out(from + (to - from) * std::clamp(p, 0.0f, 1.0f)); };
}

}  // namespace

SongImport::SongImport(SongImportRequest request, ImportStages stages)
    : request_(std::move(request)), stages_(std::move(stages)) {
  // Started in the constructor's body, when the members the thread uses are all initialised.
  thread_ = std::thread([this] {
    Work work;
    // Taking the maximum keeps the shown progress from going backwards.
    work.progress = [this](float p) { progress_ = std::max(progress_.load(), p); };
    work.stageShown = [this](const char* s) {
      std::lock_guard lock(mutex_);
      stage_ = s;
    };
    const State end = Run(request_, stages_, cancel_, work);
    {
      std::lock_guard lock(mutex_);
      result_ = work.result;
      error_ = work.error;
      // After a failure or a cancel the name of the last stage stays, showing where the import
      // stopped.
      stage_ = end == State::Done ? "done" : stage_;
    }
    if (end == State::Done) progress_ = 1;
    // Stored last on purpose: whoever sees a finished state also finds the result, the error and
    // the progress in place.
    state_ = end;
  });
}

SongImport::~SongImport() {
  // Cancel comes first to keep the wait short. The join is required, because the thread uses this
  // object's members and destroying a joinable std::thread ends the program.
  Cancel();
  Wait();
}

void SongImport::Wait() {
  // A thread can be joined only once; the test allows Wait to be called before the destructor
  // calls it again.
  if (thread_.joinable()) thread_.join();
}

ImportedSong SongImport::result() const {
  std::lock_guard lock(mutex_);
  return result_;
}

std::string SongImport::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

std::string SongImport::stage() const {
  std::lock_guard lock(mutex_);
  return stage_;
}

SongImport::State SongImport::RunNow(const SongImportRequest& request, ImportedSong& song,
                                     std::string& error, const ImportStages& stages) {
  // Nobody can raise this flag, so a blocking import runs until it is done or fails.
  std::atomic<bool> cancel{false};
  Work work;
  const State end = Run(request, stages, cancel, work);
  // Run fills the result only on success, so after a failure `song` is overwritten with an empty
  // one.
  song = work.result;
  error = work.error;
  return end;
}

SongImport::State SongImport::Run(const SongImportRequest& request, const ImportStages& stages,
                                  const std::atomic<bool>& cancel, Work& work) {
  // The player's messages name just the file; the log lines for failing and cancelling give the
  // whole path.
  const std::string shown = request.file.filename().string();
  auto fail = [&](std::string why) {
    work.error = std::move(why);
    eng::log::Warn("my music: import of {} failed: {}", request.file.string(), work.error);
    return State::Failed;
  };
  auto cancelled = [&] {
    eng::log::Info("my music: import of {} cancelled", request.file.string());
    work.error = "cancelled";
    return State::Cancelled;
  };
  // Calling an empty std::function would throw, so missing stages are refused before any work
  // starts.
  if (!stages.decode || !stages.analyse || !stages.generate)
    return fail("Importing songs is not available in this build");

  // reading: the digest of the file as it is; it is never opened for writing.
  work.stage("reading");
  // With an error code the file system calls report trouble instead of throwing, which on the
  // worker thread would end the program.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(request.file, ec))
    return fail(fmt::format("{} is not a file that can be read", shown));
  // An MD5 is 16 bytes, so its hex form must have 32 characters.
  const std::optional<std::string> digest = eng::Files::Md5HexOfFile(request.file);
  if (!digest || digest->size() != 32) return fail(fmt::format("{} cannot be read", shown));
  work.progress(0.05f);
  if (cancel) return cancelled();

  work.stage("decoding");
  ImportAudio audio;
  std::string why;
  // A stage returns false both for a failure and for a cancel; the flag decides which one is
  // reported.
  if (!stages.decode(request.file, audio, why, &cancel))
    return cancel ? cancelled() : fail(why.empty() ? shown + " cannot be decoded" : why);
  work.progress(0.25f);
  if (cancel) return cancelled();

  work.stage("analysing");
  SongAnalysis analysis;
  if (!stages.analyse(audio, analysis, why, Span(work.progress, 0.25f, 0.55f), &cancel))
    return cancel ? cancelled() : fail(why.empty() ? shown + " cannot be analysed" : why);
  analysis.digest = *digest;
  // The title comes from the analysis, else the tags, else the file name. It has to be settled
  // here, as the generator and the encoder both read it.
  if (analysis.title.empty()) analysis.title = audio.title;
  if (analysis.artist.empty()) analysis.artist = audio.artist;
  if (analysis.title.empty()) analysis.title = request.file.stem().string();
  if (analysis.duration <= 0) analysis.duration = audio.duration;
  if (cancel) return cancelled();

  work.stage("generating");
  // Asked for before generating, because the generator and the paths inside the package must use
  // the same names.
  ImportedSong song = ImportIndex::Names(*digest, request.difficulty);
  ImportLevel level;
  // This stage takes no cancel flag, so a cancel raised meanwhile takes effect only at the check
  // after it.
  if (!stages.generate(analysis, request.difficulty, song.levelName, song.songName, level, why))
    return fail(why.empty() ? "no level could be made of " + shown : why);
  for (const std::string& line : level.report) eng::log::Info("my music: {}", line);
  work.progress(0.6f);
  if (cancel) return cancelled();

  work.stage("encoding");
  OggEncodeSettings ogg;
  ogg.sampleRate = audio.sampleRate;
  ogg.channels = audio.channels;
  ogg.gainDb =
      OggEncoder::NormalisingGain(analysis.loudnessLufs, analysis.truePeakDb, kLoudnessTarget);
  ogg.title = analysis.title;
  ogg.artist = analysis.artist;
  std::string oggBytes;
  if (!OggEncoder::Encode(audio.samples, ogg, oggBytes, why, Span(work.progress, 0.6f, 0.95f),
                          &cancel))
    return cancel ? cancelled() : fail(shown + " cannot be encoded: " + why);
  audio.samples = {};
  if (cancel) return cancelled();

  work.stage("writing");
  // The texts are moved in here, so neither `oggBytes` nor the two JSON strings of `level` may be
  // read afterwards.
  std::vector<eng::ZipEntry> entries = {
      {"Audios/Music/" + song.songName + ".json", std::move(level.songMetaJson), true},
      {"Audios/Music/" + song.songName + ".ogg", std::move(oggBytes), false},
      {"Scenes/" + song.levelName + ".json", std::move(level.sceneJson), true},
  };
  if (!level.tilePng.empty())
    entries.push_back({"Textures/" + song.songName + "/tile.png",
                       std::string(level.tilePng.begin(), level.tilePng.end()), false});
  const std::filesystem::path file = request.dataDir / song.package;
  if (!eng::ZipWriter::WriteAtomic(file, entries, why))
    return fail("the level could not be saved: " + why);
  // The same check a downloaded package gets before the game mounts it.
  std::optional<eng::FileBytes> bytes = eng::FileBytes::Map(file, eng::Files::kMaxReadBytes);
  // Opens the package from the file just written, so the check covers what is on disk and not what
  // was meant to be written.
  if (!bytes || !eng::ContentPackage::Open(song.levelName, std::move(*bytes), nullptr, nullptr)) {
    std::filesystem::remove(file, ec);
    return fail("the level package did not pass its check");
  }
  // The last look at the flag: a cancel raised after this is ignored and the import ends as Done.
  if (cancel) {
    // Too late to stop the write, not too late to leave nothing behind.
    std::filesystem::remove(file, ec);
    return cancelled();
  }
  song.title = analysis.title;
  song.artist = analysis.artist;
  song.duration = analysis.duration;
  song.loudnessLufs = analysis.loudnessLufs;
  song.gainDb = ogg.gainDb;
  song.source = shown;
  work.result = song;
  work.progress(1);
  // Adds the time of "writing" to `times`, so it must come before the log line that prints them.
  work.stage(nullptr);
  eng::log::Info("my music: {} -> {} ({}, {:.1f} s, {:+.1f} dB; {})", shown, song.package,
                 song.difficulty, song.duration, song.gainDb, work.times);
  return State::Done;
}

}  // namespace vireon

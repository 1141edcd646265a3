// The import job with stand-in stages (a synthesised song, a fixed analysis, a minimal scene):
// what it writes, what it leaves alone, its progress, its errors and its cancel.
#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "../io/Scratch.h"
#include "engine/io/Files.h"
#include "engine/io/ZipPackage.h"
#include "game/mymusic/SongImport.h"

using namespace vireon;

namespace {

// Stage functions whose outcome a test sets through the fields. The lambdas from Stages() keep a
// pointer to this object and run while the test polls the job, so a Stand has to outlive the job;
// the tests declare it first.
struct Stand {
  std::atomic<bool> holdDecode{false};  // the decode waits here until cancelled
  std::string decodeError, generateError;
  double lufs = -22, peak = -8;

  ImportStages Stages() {
    ImportStages s;
    s.decode = [this](const std::filesystem::path&, ImportAudio& out, std::string& error,
                      const std::atomic<bool>* cancel) {
      // Polls rather than blocks, so that a cancel is noticed within about a millisecond. Without
      // a cancel flag the wait lasts until holdDecode is cleared.
      while (holdDecode && !(cancel && *cancel))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // Returns without an error text: the job itself has to report the cancel, which
      // CancelStopsAndLeavesNothing checks.
      if (cancel && *cancel) return false;
      if (!decodeError.empty()) {
        error = decodeError;
        return false;
      }
      out.sampleRate = 22050;
      out.channels = 2;
      // Rate x channels x seconds: 22050 * 2 * 3 = 132300 interleaved floats, in step with the
      // duration of 3 below.
      out.samples.assign(22050 * 2 * 3, 0.05f);
      out.title = "Tagged Title";
      out.artist = "Tagged Artist";
      out.duration = 3;
      return true;
    };
    s.analyse = [this](const ImportAudio& in, SongAnalysis& out, std::string&,
                       const std::function<void(float)>& progress, const std::atomic<bool>*) {
      out.title = in.title;
      out.artist = in.artist;
      out.duration = in.duration;
      // Fixed figures instead of a measurement of the samples, so the expected gain is known
      // exactly.
      out.loudnessLufs = lufs;
      out.truePeakDb = peak;
      out.beats = {0.5, 1.0, 1.5};
      progress(1);
      return true;
    };
    s.generate = [this](const SongAnalysis& a, SongDifficulty, const std::string& levelName,
                        const std::string& songName, ImportLevel& out, std::string& error) {
      if (!generateError.empty()) {
        error = generateError;
        return false;
      }
      // The digest is the file's before the generator sees the song.
      EXPECT_EQ(a.digest.size(), 32u);
      out.sceneJson = R"({"objects":[]})";
      out.songMetaJson = R"({"song":")" + songName + R"("})";
      out.tilePng = {0x89, 'P', 'N', 'G'};
      out.report = {"level " + levelName};
      return true;
    };
    return s;
  }
};

// The content is 4000 equal bytes, not audio: the decode in Stand ignores its path, so only the
// presence and the digest of the file matter.
std::filesystem::path SongFile(const Scratch& s) {
  const auto file = s.dir / "music" / "my song.wav";
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << std::string(4000, '\x11');
  return file;
}

}  // namespace

TEST(SongImport, WritesTheLevelPackageAndLeavesTheFileAlone) {
  Scratch s;
  Stand stand;
  const auto file = SongFile(s);
  // Time and digest are taken before the job starts, so that the checks at the end can show the
  // import left the file as it was.
  const auto before = std::filesystem::last_write_time(file);
  const std::string digest = *eng::Files::Md5HexOfFile(file);

  SongImport job({file, SongDifficulty::Hard, s.dir / "data"}, stand.Stages());
  std::vector<float> seen;
  // Samples the progress while the job runs. A very fast job may leave few values or none, and the
  // order check still holds then.
  while (!job.finished()) {
    seen.push_back(job.progress());
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_EQ(job.state(), SongImport::State::Done) << job.error();
  EXPECT_FLOAT_EQ(job.progress(), 1.0f);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(job.stage(), "done");

  const ImportedSong song = job.result();
  EXPECT_EQ(song.digest, digest);
  EXPECT_EQ(song.title, "Tagged Title");
  EXPECT_EQ(song.artist, "Tagged Artist");
  EXPECT_EQ(song.difficulty, "hard");
  EXPECT_EQ(song.source, "my song.wav");
  EXPECT_NEAR(song.gainDb, 6, 1e-4);  // -22 LUFS to -16, the peak (-8 dBTP) allows it
  EXPECT_EQ(song.package, "MyMusic/" + digest + "-hard");

  auto zip = eng::ZipPackage::OpenFile(s.dir / "data" / song.package);
  ASSERT_TRUE(zip);
  const std::string tail = digest + "-hard";
  // The whole list is compared, so an extra entry fails as well as a missing one.
  EXPECT_EQ(zip->entries(), (std::vector<std::string>{
                                "Audios/Music/MyMusic-" + tail + ".json",
                                "Audios/Music/MyMusic-" + tail + ".ogg",
                                "Scenes/mymusic-" + tail + ".json",
                                "Textures/MyMusic-" + tail + "/tile.png",
                            }));
  // None of the stages in Stand encodes: this stream comes from the job's own encoding of the
  // decoded samples.
  EXPECT_TRUE(zip->Read("Audios/Music/MyMusic-" + tail + ".ogg")->starts_with("OggS"));
  // The player's file: same bytes, same time.
  EXPECT_EQ(*eng::Files::Md5HexOfFile(file), digest);
  EXPECT_EQ(std::filesystem::last_write_time(file), before);
}

TEST(SongImport, FailuresSayWhyAndWriteNothing) {
  struct Case {
    const char* name;
    std::string decodeError, generateError;
    bool missingFile;
    std::string expect;
  } cases[] = {
      {"decode", "my song.wav is too short: 12 s, at least 20 s", "", false, "too short"},
      {"generate", "", "no turn fits", false, "no turn fits"},
      {"missing", "", "", true, "is not a file that can be read"},
  };
  for (const Case& c : cases) {
    Scratch s;
    Stand stand;
    stand.decodeError = c.decodeError;
    stand.generateError = c.generateError;
    auto file = SongFile(s);
    // Points at a path that was never created, so the job fails although both stage errors are
    // empty.
    if (c.missingFile) file = s.dir / "gone.ogg";
    ImportedSong song;
    std::string error;
    EXPECT_EQ(SongImport::RunNow({file, SongDifficulty::Normal, s.dir / "data"}, song, error,
                                 stand.Stages()),
              SongImport::State::Failed)
        << c.name;
    EXPECT_NE(error.find(c.expect), std::string::npos) << c.name << ": " << error;
    // A failed import may not even leave the folder that would have held the package.
    EXPECT_FALSE(std::filesystem::exists(s.dir / "data" / "MyMusic")) << c.name;
  }
  // A build without stages says so.
  Scratch s;
  ImportedSong song;
  std::string error;
  // The empty stages are passed explicitly, as leaving the argument out takes the default ones.
  // The loudness test skips on this same text, so the two must change together.
  EXPECT_EQ(SongImport::RunNow({SongFile(s), SongDifficulty::Normal, s.dir}, song, error, {}),
            SongImport::State::Failed);
  EXPECT_EQ(error, "Importing songs is not available in this build");
}

TEST(SongImport, CancelStopsAndLeavesNothing) {
  Scratch s;
  Stand stand;
  stand.holdDecode = true;
  SongImport job({SongFile(s), SongDifficulty::Easy, s.dir / "data"}, stand.Stages());
  while (job.stage() != "decoding") std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The loop above has seen the decode stage begin, so the cancel meets a job that is held there.
  // Wait() comes before the checks so that state and folder are read after the job has ended.
  job.Cancel();
  job.Wait();
  EXPECT_EQ(job.state(), SongImport::State::Cancelled);
  EXPECT_EQ(job.error(), "cancelled");
  EXPECT_FALSE(std::filesystem::exists(s.dir / "data" / "MyMusic"));
}

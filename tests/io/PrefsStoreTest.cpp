/*
 * Checks that the preferences store keeps text and integers exactly, sets unreadable files aside
 * without losing their bytes, and survives being killed while it saves. Most tests save through
 * one store and load through a second, so the values compared have passed through the file. Load
 * returns false when anything had to be skipped or set aside, yet the store stays usable and can
 * save again. The kill test forks a writer that reports finished saves through a pipe, and
 * compares those reports with what the file holds.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/io/PrefsStore.h"
#include "tests/io/Scratch.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// Matches by prefix because the names of set-aside and temporary files end in a part the tests do
// not know.
std::vector<fs::path> filesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().starts_with(prefix)) out.push_back(e.path());
  return out;
}

// Writes past the store, so a test can plant bytes that Save would not produce.
void writeRaw(const fs::path& f, std::string_view bytes) {
  std::ofstream(f, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace

TEST(PrefsStore, RoundTripsThroughTheFile) {
  Scratch s;
  const fs::path f = s.dir / "prefs.json";
  {
    PrefsStore p;
    EXPECT_TRUE(p.Load(f));  // missing file: empty store, not an error
    p.SetString("empty", "");
    p.SetString("name", "玩家一号");
    p.SetString("tricky", "quote\" back\\ nl\n tab\t nul\0x");
    p.SetString("digits", "007");  // text that looks like a number stays text
    // The extremes of the 64-bit range would be rounded if the store passed integers through a
    // double.
    p.SetInt("min", INT64_MIN);
    p.SetInt("max", INT64_MAX);
    p.SetInt("neg", -5);
    p.SetInt("gone", 1);
    p.DeleteKey("gone");
    ASSERT_TRUE(p.Save());
  }
  PrefsStore q;
  ASSERT_TRUE(q.Load(f));
  EXPECT_EQ(q.GetString("empty", "def"), "");
  EXPECT_EQ(q.GetString("name"), "玩家一号");
  EXPECT_EQ(q.GetString("tricky"), std::string_view("quote\" back\\ nl\n tab\t nul\0x"));
  EXPECT_EQ(q.GetString("digits"), "007");
  EXPECT_EQ(q.TypeOf("digits"), PrefsStore::Type::String);
  EXPECT_EQ(q.GetInt("min"), INT64_MIN);
  EXPECT_EQ(q.GetInt("max"), INT64_MAX);
  EXPECT_EQ(q.GetInt("neg"), -5);
  EXPECT_FALSE(q.HasKey("gone"));
  // Asking for the other type gives the default.
  EXPECT_EQ(q.GetInt("name", 42), 42);
  EXPECT_EQ(q.GetString("max", "def"), "def");
  EXPECT_EQ(q.TypeOf("missing"), PrefsStore::Type::None);

  // Saving an emptied store must overwrite the old values, not leave the earlier file in place.
  q.DeleteAll();
  ASSERT_TRUE(q.Save());
  PrefsStore r;
  ASSERT_TRUE(r.Load(f));
  EXPECT_TRUE(r.Keys().empty());
}

TEST(PrefsStore, TextIsStoredExactlyOrReplacedWhereNotUtf8) {
  Scratch s;
  struct Case {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"中文", true},
      {"\xF0\x9F\x98\x80", true},  // 4-byte form
      {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
      {"ok\xff\xfe", false},
      {"\xC0\x80", false},          // overlong NUL
      {"\xE0\x80\x80", false},      // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xE4\xB8", false},          // cut short
  };
  PrefsStore p;
  p.Load(s.dir / "prefs.json");
  for (size_t i = 0; i < std::size(cases); ++i)
    p.SetString("k" + std::to_string(i), cases[i].bytes);
  ASSERT_TRUE(p.Save());
  PrefsStore q;
  ASSERT_TRUE(q.Load(s.dir / "prefs.json"));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string key = "k" + std::to_string(i);
    // What memory holds is what the file holds, and valid text is untouched.
    EXPECT_EQ(q.GetString(key), p.GetString(key)) << i;
    // The two sides must agree: valid text comes back unchanged, and invalid text must have been
    // altered already in memory, before any save.
    EXPECT_EQ(p.GetString(key) == cases[i].bytes, cases[i].valid) << i;
  }
}

// The parameter is the whole content of the broken file; cases include cut-off JSON, an empty
// file, valid JSON that is not an object, and text after the object.
class PrefsBrokenFile : public ::testing::TestWithParam<std::string> {};

TEST_P(PrefsBrokenFile, IsKeptAsideWithOneLogLineAndStoreStartsEmpty) {
  Scratch s;
  const fs::path f = s.dir / "prefs.json";
  writeRaw(f, GetParam());
  log::ClearRecent();
  PrefsStore p;
  EXPECT_FALSE(p.Load(f));
  EXPECT_TRUE(p.Keys().empty());

  auto aside = filesStartingWith(s.dir, "prefs.json.broken-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(Files::ReadFile(aside[0]), GetParam());
  auto lines = log::Recent();
  // One line has to name both the original path and the copy, so that a player's data can be found
  // again.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(f.string()), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(aside[0].filename().string()), std::string::npos) << lines[0];

  // After the failed load the same store must still save to the original path.
  p.SetInt("coins", 3);
  ASSERT_TRUE(p.Save());
  PrefsStore q;
  EXPECT_TRUE(q.Load(f));
  EXPECT_EQ(q.GetInt("coins"), 3);
  EXPECT_EQ(Files::ReadFile(aside[0]), GetParam());  // the copy outlives the new save
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefsBrokenFile,
                         ::testing::Values(std::string("{\"coins\": 5,"), std::string(""),
                                           std::string("[1, 2]"), std::string("\"text\""),
                                           std::string("\xff\xfe\0garbage", 10),
                                           std::string("{\"a\":1} trailing")));

TEST(PrefsStore, ValuesOfOtherTypesAreSkippedButTheFileIsCopied) {
  Scratch s;
  const fs::path f = s.dir / "prefs.json";
  // Only "a" and "n" can be kept. "big" is 2^64 - 1, which is above INT64_MAX, so it is skipped
  // like the fraction, the boolean and the object.
  const std::string original =
      R"({"a":"x","n":5,"f":1.5,"b":true,"big":18446744073709551615,"o":{}})";
  writeRaw(f, original);
  log::ClearRecent();
  PrefsStore p;
  EXPECT_FALSE(p.Load(f));
  EXPECT_EQ(p.GetString("a"), "x");
  EXPECT_EQ(p.GetInt("n"), 5);
  EXPECT_EQ(p.Keys().size(), 2u);
  auto aside = filesStartingWith(s.dir, "prefs.json.broken-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(Files::ReadFile(aside[0]), original);
  EXPECT_EQ(Files::ReadFile(f), original);  // copied, not moved: readable values still there
  EXPECT_EQ(log::Recent().size(), 1u);
  EXPECT_TRUE(p.Save());
}

TEST(PrefsStore, SaveFailureIsReported) {
  Scratch s;
  writeRaw(s.dir / "blocker", "a file where the folder should be");
  PrefsStore p;
  // The parent of this path is a regular file, so the folder that Save needs cannot be made.
  p.Load(s.dir / "blocker" / "prefs.json");
  p.SetInt("x", 1);
  log::ClearRecent();
  EXPECT_FALSE(p.Save());
  EXPECT_FALSE(log::Recent().empty());
}

TEST(PrefsStore, MergeSeedsTextAndIntegers) {
  PrefsStore p;
  log::ClearRecent();
  // A skipped value does not fail the merge: "f" is left out with one log line and the call still
  // returns true. The array further down is refused as a whole and leaves the merged values alone.
  EXPECT_TRUE(p.Merge(R"({"lives":3,"name":"阿明","f":0.5})", "seed.json"));
  EXPECT_EQ(p.GetInt("lives"), 3);
  EXPECT_EQ(p.GetString("name"), "阿明");
  EXPECT_FALSE(p.HasKey("f"));
  ASSERT_EQ(log::Recent().size(), 1u);
  EXPECT_NE(log::Recent()[0].find("seed.json"), std::string::npos);
  EXPECT_FALSE(p.Merge("[1]", "seed.json"));
  // Compares parsed values, so key order and spacing in the text do not matter.
  EXPECT_EQ(nlohmann::json::parse(p.ToJson()),
            nlohmann::json::parse(R"({"lives":3,"name":"阿明"})"));
}

// The child keeps writing a 64 KB record and reports each generation once Save returned; the
// parent kills it at random moments. After every kill the file must hold a whole generation:
// the last one reported, or the one being saved when the kill landed.
namespace {

// Builds a text that depends on the generation in both its header and its filler letter, so a file
// mixing two generations does not match. Generation 27, for example, starts with "gen=27;" and is
// filled with "b".
std::string blob(int64_t gen) {
  std::string b = "gen=" + std::to_string(gen) + ";";
  b.append(64 << 10, char('a' + gen % 26));
  return b;
}

// Runs in the forked child and leaves only through _exit, so the parent's test framework and its
// cleanup never run twice. The exit codes tell the failures apart: 2 for a failed save, 3 for a
// record that does not match its generation, 4 for a broken pipe write.
[[noreturn]] void saveForever(const fs::path& f, int reportFd) {
  log::SetConsole(false);
  PrefsStore p;
  p.Load(f);
  int64_t gen = p.GetInt("gen", -1);
  if (p.GetString("blob") != blob(gen)) ::_exit(3);
  // "Loaded": the parent's random delay starts now, so kills land among the saves.
  if (::write(reportFd, &gen, sizeof gen) != sizeof gen) ::_exit(4);
  // The time limit ends the child by itself if the parent goes away without killing it.
  const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < stop) {
    ++gen;
    p.SetInt("gen", gen);
    p.SetString("blob", blob(gen));
    if (!p.Save()) ::_exit(2);
    // Reporting only after Save has returned makes each number the parent reads a generation that
    // must already be in the file.
    if (::write(reportFd, &gen, sizeof gen) != sizeof gen) ::_exit(4);
  }
  ::_exit(0);
}

}  // namespace

TEST(PrefsStore, SurvivesBeingKilledDuringSaves) {
  Scratch s;
  const fs::path f = s.dir / "prefs.json";
  // Kill delays span a few save times, measured here so sanitizer builds get the same coverage.
  std::chrono::microseconds saveTime{};
  {
    PrefsStore p;
    p.Load(f);
    // These saves also plant generation 0, which the first child needs: without a matching record
    // it would exit with 3.
    p.SetInt("gen", 0);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) {
      p.SetString("blob", blob(0));
      ASSERT_TRUE(p.Save());
    }
    saveTime = std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - start) /
               3;
  }
  // The seed goes into the trace, so a failure prints the number that produced its delays.
  const unsigned seed = std::random_device{}();
  std::mt19937 rng(seed);
  // With a save of 2 ms, for example, the delays run from 0 to 8 ms, so kills land before, during
  // and after saves.
  std::uniform_int_distribution<long> delayUs(0, 4 * saveTime.count());
  SCOPED_TRACE("seed " + std::to_string(seed));

  int64_t known = 0;  // the newest generation whose Save returned
  int killedMidSave = 0, newerThanReported = 0;
  // At least 60 kills; sanitizer builds spend most of a save formatting JSON, so keep going
  // (up to 400) until three kills have landed while the temporary file was being written.
  int trials = 0;
  for (int t = 0; t < 60 || (killedMidSave < 3 && t < 400); ++t, ++trials) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      saveForever(f, fds[1]);
    }
    ::close(fds[1]);
    int64_t gen;
    // Blocks until the child has loaded the file; the number it sends must be the one the last
    // trial ended with.
    ASSERT_EQ(::read(fds[0], &gen, sizeof gen), ssize_t(sizeof gen));
    ASSERT_EQ(gen, known);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that ended by itself had hit one of its own errors, so its exit code is shown.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited by itself with " << WEXITSTATUS(status);

    while (::read(fds[0], &gen, sizeof gen) == sizeof gen) known = gen;
    ::close(fds[0]);

    // Must be looked at before Load, which removes the leftover temporary file, as the check at
    // the end of the trial confirms.
    if (!filesStartingWith(s.dir, ".prefs.json.tmp-").empty()) ++killedMidSave;
    log::ClearRecent();
    PrefsStore q;
    ASSERT_TRUE(q.Load(f)) << "trial " << t;
    const int64_t got = q.GetInt("gen", -1);
    // One generation ahead is allowed because the kill can land after the file was replaced but
    // before the report was written. If 7 was the last report, the file may hold 7 or 8; 6 would
    // mean a finished save was lost.
    ASSERT_TRUE(got == known || got == known + 1)
        << "trial " << t << ": " << got << " vs " << known;
    ASSERT_EQ(q.GetString("blob"), blob(got)) << "trial " << t;
    if (got == known + 1) ++newerThanReported;
    // The next child starts from what the file holds, which may be newer than the last report.
    known = got;
    EXPECT_TRUE(filesStartingWith(s.dir, "prefs.json.broken-").empty());
    EXPECT_TRUE(filesStartingWith(s.dir, ".prefs.json.tmp-").empty()) << "leftover not cleaned";
  }
  std::printf(
      "kill trials: %d, save %.1f ms, killed mid-save: %d, rename before report: %d, saves: %lld\n",
      trials, saveTime.count() / 1000.0, killedMidSave, newerThanReported, (long long)known);
  EXPECT_GT(known, 0) << "no save ever completed: the test proved nothing";
  // Without a kill during a write, the checks above would pass even for a store that overwrites
  // its file in place.
  EXPECT_GT(killedMidSave, 0) << "no kill landed during a save: the test proved nothing";
}

TEST(PrefsStore, SpecialFileInPlaceOfTheRecordIsKeptAsideWithoutBlocking) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }},
      {"fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s;
    const fs::path f = s.dir / "prefs.json";
    c.make(f);
    log::ClearRecent();
    PrefsStore p;
    EXPECT_FALSE(p.Load(f));
    ASSERT_EQ(log::Recent().size(), 1u);
    EXPECT_NE(log::Recent()[0].find("not a regular file"), std::string::npos) << log::Recent()[0];
    // Setting the folder or fifo aside frees the name, which lets the save below put a regular
    // file there.
    EXPECT_EQ(filesStartingWith(s.dir, "prefs.json.broken-").size(), 1u);
    p.SetInt("coins", 3);
    EXPECT_TRUE(p.Save());
  }
}

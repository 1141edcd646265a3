/*
 * Checks resource lookup against two real folders and one in-memory provider. Before each test the
 * fixture writes overlapping files into a scratch folder and adds the roots in the order a, b, so
 * the returned bytes tell which source answered. Folders and providers both serve text and bytes,
 * while a path lookup has to end at a file on disk.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "engine/io/Log.h"
#include "engine/io/Resources.h"
#include "tests/io/Scratch.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// The parent folders are made first, since an ofstream creates a file but not its directories.
void put(const fs::path& f, const std::string& text) {
  fs::create_directories(f.parent_path());
  std::ofstream(f, std::ios::binary) << text;
}

// What a mounted package looks like to Resources: bytes, no files on disk.
class MemoryProvider : public ResourceProvider {
 public:
  // The transparent comparator lets find take a string_view without building a std::string key.
  std::map<std::string, std::string, std::less<>> files;
  bool Exists(std::string_view p) const override { return files.find(p) != files.end(); }
  std::optional<std::string> Read(std::string_view p) const override {
    auto it = files.find(p);
    // Keys match whole, extension included, so "Levels/level1" is found only if the caller tries
    // "Levels/level1.json".
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  std::string Describe() const override { return "memory"; }
};

struct ResourcesFixture : ::testing::Test {
  // Declared before res, so it is destroyed after it and the folder outlives the object that reads
  // from it.
  Scratch s;
  Resources res;
  fs::path a, b;
  void SetUp() override {
    a = s.dir / "content";
    b = s.dir / "generated";
    put(a / "GameData/TaskData.json", "tasks-a");
    put(a / "GameData/Tips.txt", "tips-a");
    put(a / "Audios/Effs/tap.wav", "wav");
    put(b / "GameData/TaskData.json", "tasks-b");
    put(b / "GameData/OnlyB.txt", "only-b");
    put(b / "VERSION", "exact");
    put(b / "Audios/Effs/tap.ogg", "ogg");
    // Lies beside the two roots, so "../secret" would reach a real file if the path were followed.
    put(s.dir / "secret.txt", "outside");
    res.AddRoot(a);
    res.AddRoot(b);
  }
};

}  // namespace

TEST_F(ResourcesFixture, LoadTextTriesJsonTxtThenExactInRootOrder) {
  EXPECT_EQ(res.LoadText("GameData/TaskData"), "tasks-a");  // first root wins
  EXPECT_EQ(res.LoadText("GameData/Tips"), "tips-a");
  EXPECT_EQ(res.LoadText("GameData/OnlyB"), "only-b");
  EXPECT_EQ(res.LoadText("VERSION"), "exact");
  EXPECT_EQ(res.LoadText("GameData/TaskData.json"), "tasks-a");
  EXPECT_EQ(res.LoadText("./GameData//TaskData"), "tasks-a");
  EXPECT_FALSE(res.LoadText("GameData/Nothing"));
  EXPECT_FALSE(res.LoadText("GameData"));  // a folder is not a resource
  EXPECT_TRUE(res.Exists("GameData/OnlyB"));
  EXPECT_FALSE(res.Exists("GameData/Nothing"));
}

TEST_F(ResourcesFixture, ResolvePathGivesRealFilesInExtensionOrder) {
  constexpr std::string_view audio[] = {".ogg", ".wav"};
  // Root order beats extension order: the first root has only the .wav.
  EXPECT_EQ(res.ResolvePath("Audios/Effs/tap", audio), a / "Audios/Effs/tap.wav");
  constexpr std::string_view oggOnly[] = {".ogg"};
  EXPECT_EQ(res.ResolvePath("Audios/Effs/tap", oggOnly), b / "Audios/Effs/tap.ogg");
  EXPECT_FALSE(res.ResolvePath("Audios/Effs/none", audio));
}

TEST_F(ResourcesFixture, PathsLeavingTheRootsAreRefusedWithALogLine) {
  for (const char* bad :
       {"../secret", "../secret.txt", "GameData/../../secret", "/etc/passwd", "..\\secret", ""}) {
    // Emptied for each path, so the one expected line belongs to this LoadText call and not to an
    // earlier round.
    log::ClearRecent();
    EXPECT_FALSE(res.LoadText(bad)) << bad;
    auto lines = log::Recent();
    ASSERT_EQ(lines.size(), 1u) << bad;
    EXPECT_NE(lines[0].find("refused"), std::string::npos) << lines[0];
    EXPECT_FALSE(res.ResolvePath(bad, {})) << bad;
  }
}

TEST_F(ResourcesFixture, MountedProviderServesBytesButNoFiles) {
  auto pkg = std::make_shared<MemoryProvider>();
  pkg->files["Levels/level1.json"] = "scene";
  pkg->files["Audios/Effs/tap.ogg"] = "packaged";
  res.AddProvider(pkg);
  EXPECT_EQ(res.LoadText("Levels/level1"), "scene");
  constexpr std::string_view oggOnly[] = {".ogg"};
  // Root a has only the .wav, so the .ogg is answered by root b before the package's "packaged" is
  // reached.
  EXPECT_EQ(res.Read("Audios/Effs/tap", oggOnly), "ogg");  // earlier root still wins
  // No file on disk in the package: ResolvePath finds only real files.
  EXPECT_FALSE(res.ResolvePath("Levels/level1", Resources::kTextExtensions));
  EXPECT_TRUE(res.RemoveProvider(pkg.get()));
  EXPECT_FALSE(res.LoadText("Levels/level1"));
  res.ClearRoots();
  EXPECT_FALSE(res.LoadText("GameData/TaskData"));
}

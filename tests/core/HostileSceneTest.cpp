// Scene files as an attacker would write them: each is refused with one log line naming the
// place, nothing half-built is left, and nothing aborts, overflows the stack or eats memory.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "Recorder.h"
#include "engine/core/Content.h"
#include "engine/core/SceneFormat.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"

namespace {

std::string Nested(int depth) {
  std::string s = R"({"objects": [)";
  for (int i = 0; i < depth; ++i) s += R"({"children": [)";
  for (int i = 0; i < depth; ++i) s += "]}";
  return s + "]}";
}

class HostileScene : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::ComponentRegistry::Get().Register<Recorder>();
    eng::SetTextReader([this](std::string_view path) -> std::optional<std::string> {
      auto it = prefabs.find(std::string(path));
      if (it == prefabs.end()) return std::nullopt;
      return it->second;
    });
  }
  void TearDown() override { eng::SetTextReader({}); }

  // Loads the text and expects a refusal: one log line holding `expect`, nothing left behind.
  // Prefab templates built on the way stay cached (each one within its own budget) unless
  // `nothingKept`.
  void ExpectRefused(const std::string& text, const std::string& expect, bool nothingKept = true) {
    eng::log::ClearRecent();
    const size_t before = world.objectCount();
    EXPECT_EQ(eng::LoadObjectsFromText(world, text, "bad.json"), nullptr);
    const auto lines = eng::log::Recent();
    ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines.back());
    EXPECT_NE(lines[0].find(expect), std::string::npos) << lines[0];
    if (nothingKept) EXPECT_EQ(world.objectCount(), before);
  }

  std::map<std::string, std::string> prefabs;
  eng::World world;
};

TEST_F(HostileScene, NumbersOutsideTheirTypeAreRefused) {
  struct Case {
    const char* text;
    const char* expect;
  };
  const Case cases[] = {
      // Beyond a double: the JSON reader itself gives up.
      {R"({"objects": [{"position": [1e400, 0, 0]}]})", "bad.json: not readable JSON"},
      {R"({"objects": [{"components": [{"type": "Recorder", "speed": -1e400}]}]})",
       "not readable JSON"},
      // Beyond a float, an int, an int64.
      {R"({"objects": [{"components": [{"type": "Recorder", "speed": 1e39}]}]})",
       "/objects/0/components/0/speed: number out of range"},
      {R"({"objects": [{"components": [{"type": "Recorder", "numbers": [1, 3000000000]}]}]})",
       "/objects/0/components/0/numbers/1: number out of range"},
      {R"({"objects": [{"layer": 9000000000000000000}]})", "/objects/0/layer: number out of range"},
      {R"({"objects": [{"layer": 90000000000000000000}]})",
       "/objects/0/layer: expected an integer"},
      {R"({"objects": [{"layer": 1e10}]})", "/objects/0/layer: expected an integer"},
      {R"({"objects": [{"id": 18446744073709551615}]})", "/objects/0/id: expected an integer"},
      {R"({"objects": [{"components": [{"type": "Recorder", "target": 18446744073709551615}]}]})",
       "/objects/0/components/0/target: expected an object id"},
      {R"({"objects": [{"scale": [1, 1e39, 1]}]})", "/objects/0/scale: number out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectRefused(c.text, c.expect);
  }
}

// Numbers read as strtod reads them, at the edges too: the reader once turned 0e39 into
// -1.5e228, 9.9e308 into -3.1e-308 (accepted where it must be refused), a long number with
// exponent -345 into -2.8e306, and crashed on 44444444444404440.4444444444e-350. An exponent
// over 308 is refused whatever the digits (0e400 too). Digits inside strings are no numbers; a
// number that is not valid JSON stays refused.
TEST_F(HostileScene, NumbersAtTheEdgesReadAsStrtodReadsThem) {
  const std::string zeros(26, '0');
  const std::pair<std::string, float> read[] = {
      {"0e39", 0.0f},
      {"-0.000E+50", 0.0f},
      {"0." + zeros, 0.0f},
      {"0." + zeros + "e-3", 0.0f},
      {"12345678901234567890.12345e-345", 0.0f},
      {"44444444444404440.4444444444e-350", 0.0f},
      {"0.000000000000000000000000000000001e-300", 0.0f},
      {"0.0000000000000000000001e25", 1000.0f},
      {"123.456e1", 1234.56f},
      {"-796.8", -796.8f},
  };
  for (const auto& [number, value] : read) {
    SCOPED_TRACE(number);
    eng::GameObject* root = eng::LoadObjectsFromText(world,
                                                     std::string(R"({"objects": [{"name": "0e39 )")
                                                         .append(number)
                                                         .append(R"(", "position": [)")
                                                         .append(number)
                                                         .append(", 0, 0]}]}"),
                                                     "numbers.json");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "0e39 " + number);
    EXPECT_EQ(root->transform().localPosition().x, value);
  }
  for (const char* number : {"9.9e308", "99999999999999999999e300", "1e400", "-1e309", "0e400"}) {
    SCOPED_TRACE(number);
    ExpectRefused(R"({"objects": [{"position": [)" + std::string(number) + ", 0, 0]}]}",
                  "bad.json: not readable JSON");
  }
  ExpectRefused(R"({"objects": [{"position": [00.0e5, 0, 0]}]})", "bad.json: byte 29");
  ExpectRefused(R"({"objects": [{"position": [0E1e90, 0, 0]}]})", "bad.json: byte 31");
}

TEST_F(HostileScene, TransformsFarPastAnyLevelAreRefused) {
  struct Case {
    const char* text;
    const char* expect;
  };
  const Case cases[] = {
      {R"({"objects": [{"position": [0, 2e6, 0]}]})", "/objects/0/position: position beyond"},
      {R"({"objects": [{"children": [{"position": [-3e38, 0, 0]}]}]})",
       "/objects/0/children/0/position: position beyond"},
      {R"({"objects": [{"scale": [1e30, 1, 1]}]})", "/objects/0/scale: scale beyond"},
      {R"({"objects": [{"rotation": [0, 0, 0, 0]}]})", "/objects/0/rotation: expected a rotation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectRefused(c.text, c.expect);
  }
  // A real level's values still load.
  EXPECT_NE(eng::LoadObjectsFromText(
                world, R"({"objects": [{"position": [796.8, -6, 800], "scale": [2000, 2, 2000]}]})",
                "ok.json"),
            nullptr);
}

TEST_F(HostileScene, DeepNestingIsRefusedWithoutOverflowOrQuadraticMemory) {
  // About 400 KB: each level used to keep its own copy of the whole place string, which
  // took gigabytes, and the builder recursed once per level.
  const std::string deep = Nested(30000);
  ASSERT_GT(deep.size(), 390000u);
  ExpectRefused(deep, "objects nested more than 64 deep");
  // The limit leaves real content far inside it.
  EXPECT_NE(eng::LoadObjectsFromText(world, Nested(20), "ok.json"), nullptr);
}

TEST_F(HostileScene, PrefabCyclesAndBlowUpsAreRefusedWithOneLine) {
  prefabs["A"] = R"({"objects": [{"name": "a", "children": [{"prefab": "B"}]}]})";
  prefabs["B"] = R"({"objects": [{"name": "b", "children": [{"prefab": "A"}]}]})";
  prefabs["Self"] = R"({"objects": [{"prefab": "Self"}]})";
  // Ten copies of the next, nine deep: a billion objects from a few hundred bytes.
  for (int i = 0; i < 9; ++i) {
    std::string children;
    for (int k = 0; k < 10; ++k)
      children += std::string(k ? "," : "") + R"({"prefab": "Bomb)" + std::to_string(i + 1) + "\"}";
    prefabs["Bomb" + std::to_string(i)] = R"({"objects": [{"children": [)" + children + "]}]}";
  }
  prefabs["Bomb9"] = R"({"objects": [{"name": "leaf"}]})";
  struct Case {
    const char* text;
    const char* expect;
    bool nothingKept;
  };
  const Case cases[] = {
      {R"({"objects": [{"prefab": "A"}]})", "'A' places itself (a cycle)", true},
      {R"({"objects": [{"prefab": "Self"}]})", "'Self' places itself", true},
      {R"({"objects": [{"prefab": "Bomb0"}]})", "more objects than a file of this size may build",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectRefused(c.text, c.expect, c.nothingKept);
  }
  EXPECT_LT(world.objectCount(), 20000u);
  // Asked for directly (a panel template), the cycle is one line too.
  eng::log::ClearRecent();
  EXPECT_EQ(eng::LoadPrefab(world, "B"), nullptr);
  ASSERT_EQ(eng::log::Recent().size(), 1u);
  EXPECT_NE(eng::log::Recent()[0].find("'B' places itself"), std::string::npos)
      << eng::log::Recent()[0];
  // Prefabs still nest where they do not loop.
  prefabs["Leaf"] = R"({"objects": [{"name": "leaf"}]})";
  prefabs["Branch"] = R"({"objects": [{"name": "branch", "children": [{"prefab": "Leaf"}]}]})";
  eng::GameObject* tree =
      eng::LoadObjectsFromText(world, R"({"objects": [{"prefab": "Branch"}]})", "ok.json");
  ASSERT_NE(tree, nullptr);
  EXPECT_NE(tree->transform().Find("leaf"), nullptr);
}

}  // namespace

// Names that are not UTF-8 once read (a lone surrogate escape, stray bytes) are dumped with
// U+FFFD in their place: the dump is valid JSON instead of an exception that ends the run.
TEST(HostileSceneDump, TextThatIsNotUtf8IsWrittenAsReplacementCharacters) {
  struct Case {
    const char* name;
    std::string json;  // the name as written in the scene file
    bool replaced;     // U+FFFD stands in the dump's name
    std::string rest;  // the dump's name without its U+FFFD
  };
  const std::string r = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"a lone low surrogate escape", R"(a\udc00b)", true, "ab"},
      {"a lone high surrogate escape", R"(a\ud800b)", true, "ab"},
      {"a stray byte",
       "a\xFF"
       "b",
       true, "ab"},
      {"a cut sequence", "a\xC3", true, "a"},
      {"plain text", "caf\xC3\xA9", false, "caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::World world;
    eng::GameObject* root = eng::LoadObjectsFromText(
        world, R"({"objects": [{"name": ")" + c.json + R"("}]})", "names.json");
    if (!root) continue;  // refused by the reader: safe too
    std::string dump;
    ASSERT_NO_THROW(dump = eng::DumpObject(*root, true));
    const nlohmann::json parsed = nlohmann::json::parse(dump, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << dump;
    std::string name = parsed["name"].get<std::string>();
    EXPECT_EQ(name.find(r) != std::string::npos, c.replaced) << dump;
    for (size_t at; (at = name.find(r)) != std::string::npos;) name.erase(at, r.size());
    EXPECT_EQ(name, c.rest) << dump;
  }
}

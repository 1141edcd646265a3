/*
 * Feeds scene JSON held in string literals to the loader and checks the objects built, the
 * refusals logged and the way a SceneManager swaps one scene for another. Each test has a World of
 * its own, while the component registry and the recent log are reached through static calls, so
 * they are prepared before each test runs. Text takes one of two paths: LoadObjectsFromText parses
 * and builds in one step, or a parse result is obtained first and then handed to BuildScene.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/core/SceneFormat.h"
#include "engine/core/SceneManager.h"
#include "engine/io/Log.h"

using eng::GameObject;

class SceneFormat : public ::testing::Test {
 protected:
  void SetUp() override {
    // The JSON names components by type, and a type the registry does not know is refused, so this
    // has to come before any load.
    eng::ComponentRegistry::Get().Register<Recorder>();
    eng::log::ClearRecent();
  }
  eng::World world;
};

// The root refers to id 2 before the text reaches the object with that id, so the load must cope
// with references that point forward. Both "target" and "peer" hold the number 2: the first
// resolves to the object itself, the second to the Recorder on it.
TEST_F(SceneFormat, LoadsObjectsComponentsAndReferences) {
  const char* text = R"({"objects": [
    {"id": 1, "name": "Root", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"type": "Recorder", "label": "r", "target": 2, "peer": 2, "speed": 2.5,
                     "numbers": [4, 5]}],
     "children": [{"id": 2, "name": "Kid", "active": false,
                   "components": [{"type": "Recorder"}]}]}
  ]})";
  GameObject* root = eng::LoadObjectsFromText(world, text, "test.json");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->tag(), "Player");
  EXPECT_NEAR(root->transform().eulerAngles().y, 90, 1e-3);
  auto* r = root->GetComponent<Recorder>();
  GameObject* kid = &root->transform().Find("Kid")->gameObject();
  EXPECT_EQ(r->target.get(), kid);
  EXPECT_EQ(r->peer.get(), kid->GetComponent<Recorder>());
  EXPECT_FLOAT_EQ(r->speed, 2.5f);
  EXPECT_FALSE(kid->activeInHierarchy());
  // The dump shows the declared fields by name.
  const std::string dump = eng::DumpObject(*root);
  EXPECT_NE(dump.find("\"speed\":2.5"), std::string::npos) << dump;
  // A reference is dumped as the path of names from the root, not as the id used in the scene
  // text.
  EXPECT_NE(dump.find("\"target\":\"Root/Kid\""), std::string::npos) << dump;
}

// Rules of the text that files in the wild rely on: a byte-order mark from an editor, the last
// of repeated keys, numbers read exactly (0.1 is the float nearest 0.1).
TEST_F(SceneFormat, ReadsEditorsByteOrderMarkRepeatedKeysAndExactNumbers) {
  // The mark sits in an ordinary literal because a raw string would keep \xEF as four plain
  // characters.
  const std::string text = "\xEF\xBB\xBF" + std::string(R"({"objects": [
    {"name": "First", "name": "Last", "position": [0.1, 796.8, -1e-7],
     "components": [{"type": "Recorder", "speed": 1, "speed": 0.30000000000000004}]}]})");
  GameObject* root = eng::LoadObjectsFromText(world, text, "bom.json");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name(), "Last");
  // Compared without a tolerance on purpose: a number read one float step off must fail here.
  EXPECT_EQ(root->transform().localPosition(), glm::vec3(0.1f, 796.8f, -1e-7f));
  EXPECT_EQ(root->GetComponent<Recorder>()->speed, float(0.30000000000000004));
}

TEST_F(SceneFormat, RefusesBadFilesWithOneLineNamingFileAndPlace) {
  struct Case {
    const char* text;
    // Part of the expected log line, found by substring, so a case can give as much or as little
    // of the message as it needs.
    const char* place;
  };
  const Case cases[] = {
      {"{\"objects\": [", "bad.json: byte"},
      {R"({"objects": [{"name": "a", "components": [{"type": "Nope"}]}]})",
       "bad.json: /objects/0/components/0/type: unknown component 'Nope'"},
      {R"({"objects": [{"components": [{"type": "Recorder", "speed": "fast"}]}]})",
       "bad.json: /objects/0/components/0/speed: expected a number"},
      {R"({"objects": [{"children": [{"position": [1, 2]}]}]})",
       "bad.json: /objects/0/children/0/position"},
      {R"({"objects": [{"components": [{"type": "Recorder", "target": 9}]}]})",
       "no object with id 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Without this, the lines of earlier cases would add up and the count of exactly one would
    // fail from the second case on.
    eng::log::ClearRecent();
    // The fixture's World is shared by all cases, so the count is compared with its value before
    // the load.
    const size_t before = world.objectCount();
    EXPECT_EQ(eng::LoadObjectsFromText(world, c.text, "bad.json"), nullptr);
    auto lines = eng::log::Recent();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(c.place), std::string::npos) << lines[0];
    EXPECT_EQ(world.objectCount(), before);  // nothing half-built is left behind
  }
}

// Scenes are read quickly (in place, recursively, numbers by a short path) and, should that
// refuse, again the checked way. Both must give the same objects or the same refusal.
TEST_F(SceneFormat, QuickAndCheckedReadingsAgree) {
  const std::string bom = "\xEF\xBB\xBF";
  // Stops in the middle of the component, after the comma, so each text built on it adds fields
  // and then closes component, object and file with }]}]}.
  const std::string obj = R"({"objects": [{"name": "n", "components": [{"type": "Recorder", )";
  // Strings rather than C strings, because two texts contain a zero byte that would otherwise end
  // them early. Integers are tried at the edges: 2147483647 is the largest 32-bit signed value,
  // -2147483649 is one below the smallest, and 18446744073709551615 is the largest 64-bit unsigned
  // value. 1e400 is beyond the range of a double.
  const std::string texts[] = {
      // Numbers on and off the short path: signs, zeros, 15 and 16 digits, exponents, integer
      // widths.
      obj + R"("speed": -0.0, "numbers": [0, -0, 7, -2147483648, 2147483647]}]}]})",
      obj + R"("speed": 123456789012345, "numbers": [-2147483649]}]}]})",
      obj + R"("speed": 1234567.89012345}]}]})",
      obj + R"("speed": 1234567.890123456}]}]})",
      obj + R"("speed": 0.000000000000001}]}]})",
      obj + R"("speed": 5.096249999999999}]}]})",
      obj + R"("speed": 1.5e3}]}]})",
      obj + R"("speed": 2E-3}]}]})",
      R"({"objects": [{"position": [0.1, 796.8, -1e-7], "scale": [3, 0.5, 1]}]})",
      R"({"objects": [{"layer": 18446744073709551615}]})",
      R"({"objects": [{"position": [1e400, 0, 0]}]})",
      // Text: escapes, other scripts, marks before the text, a zero inside it, bad UTF-8.
      obj + R"("label": "tab\tquote\"slash\\ \u00e9\ud83d\ude00"}]}]})",
      obj + "\"label\": \"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"}]}]}",
      obj + "\"label\": \"\xC3\"}]}]}",
      obj + "\"label\": \"\xED\xA0\x80\"}]}]}",
      obj + "\"label\": \"\xF4\x90\x80\x80\"}]}]}",
      bom + R"({"objects": []})",
      bom + bom + R"({"objects": []})",
      bom + bom + bom + R"({"objects": []})",
      "\xEF{\"objects\": []}",
      std::string(R"({"objects": []})") + '\0' + "tail",
      std::string(R"({"objects": [)") + '\0' + "]}",
      // Structure: nesting past the quick reader's limit, repeated keys, refusals.
      R"({"objects": [{"name": "a", "name": "b"}], "objects": [{"name": "c"}]})",
      R"({"objects": [{"name": "a"}], "extra": )" + std::string(300, '[') + std::string(300, ']') +
          "}",
      R"({"objects": [{"name": "a"}]} trailing)",
      R"({"objects": {}})",
      "",
      "[1, 2",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // Reduces a reading to one string, the parse error followed by a dump of each root, so a
    // single comparison covers both refusals and built objects. It shows that the two readers
    // agree, not which outcome is right.
    auto load = [&](const eng::SceneParseResult& parsed) {
      std::string out = parsed.error;
      std::vector<GameObject*> roots;
      if (parsed.scene && eng::BuildScene(world, *parsed.scene, roots))
        for (GameObject* r : roots) {
          out += eng::DumpObject(*r, true);
          // Both readings build into the same World, so each removes its roots before the other
          // can meet them. This also makes the order in which the two arguments below are
          // evaluated irrelevant.
          world.DeleteDetached(r);
        }
      return out;
    };
    EXPECT_EQ(load(eng::ParseScene(text, "t.json")), load(eng::ParseSceneChecked(text, "t.json")));
  }
}

TEST_F(SceneFormat, AsyncLoadHoldsActivationAndReportsUnload) {
  eng::SceneManager scenes(world);
  scenes.AddSceneSource(
      "One", [] { return std::optional<std::string>(R"({"objects": [{"name": "a"}]})"); });
  scenes.AddSceneSource(
      "Two", [] { return std::optional<std::string>(R"({"objects": [{"name": "b"}]})"); });
  std::vector<std::string> unloaded;
  scenes.AddSceneUnloadedListener([&](const std::string& n) { unloaded.push_back(n); });
  ASSERT_TRUE(scenes.LoadScene("One"));
  ASSERT_NE(world.Find("a"), nullptr);

  auto op = scenes.LoadSceneAsync("Two");
  // Must be set before the first Update, since an Update may activate a scene that is ready and
  // allowed.
  op->allowSceneActivation = false;
  // At most 200 rounds with a millisecond's sleep in each, so a load that never gets ready ends in
  // a failed check instead of a hang.
  for (int i = 0; i < 200 && op->progress < 0.9f; ++i) {
    scenes.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The scene is ready by now; further Updates must neither activate it nor move progress past
  // 0.9.
  for (int i = 0; i < 5; ++i) scenes.Update();
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->isDone);
  EXPECT_NE(world.Find("a"), nullptr);
  EXPECT_EQ(world.Find("b"), nullptr);
  op->allowSceneActivation = true;
  // One Update is enough for the whole swap: the old objects go, the new ones appear and the
  // operation is done.
  scenes.Update();
  EXPECT_TRUE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 1.0f);
  EXPECT_EQ(world.Find("a"), nullptr);
  EXPECT_NE(world.Find("b"), nullptr);
  EXPECT_EQ(scenes.activeSceneName(), "Two");
  EXPECT_NE(std::find(unloaded.begin(), unloaded.end(), "One"), unloaded.end());
}

TEST_F(SceneFormat, UnknownSceneFailsAndKeepsTheCurrentOne) {
  eng::SceneManager scenes(world);
  // Made directly in the World, so it would vanish if a failed load cleared the World before
  // finding its source.
  world.CreateObject("stay");
  EXPECT_FALSE(scenes.LoadScene("Missing"));
  EXPECT_NE(world.Find("stay"), nullptr);
  auto op = scenes.LoadSceneAsync("Missing");
  // The failure is known as soon as the call returns, with no Update in between.
  EXPECT_TRUE(op->failed);
}

// The interface table: every key a template or the code names is in the English table, and no
// template keeps words of its own.
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

json English() {
  return json::parse(Read(fs::path(VIREON_CONTENT_DIR) / "Lang" / "en.json"));
}

// Every Text's text in a scene file or template, with the file it is in.
void Texts(const json& j, const std::string& file,
           std::vector<std::pair<std::string, std::string>>& out) {
  if (j.is_object()) {
    if (j.value("type", "") == "Text" && j.contains("text") && j["text"].is_string())
      out.emplace_back(file, j["text"].get<std::string>());
    for (const auto& [k, v] : j.items()) Texts(v, file, out);
  } else if (j.is_array()) {
    for (const auto& v : j) Texts(v, file, out);
  }
}

std::vector<std::pair<std::string, std::string>> TemplateTexts() {
  std::vector<std::pair<std::string, std::string>> out;
  const fs::path content(VIREON_CONTENT_DIR);
  for (const fs::path& dir : {content / "UIPanel", content / "Scenes"})
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.path().extension() == ".json")
        Texts(json::parse(Read(e.path()), nullptr, false), e.path().filename().string(), out);
  return out;
}

}  // namespace

TEST(UiText, EveryTemplateTextIsAKeyOfTheEnglishTable) {
  const json en = English();
  ASSERT_GT(en.size(), 100u);
  const std::regex letters("[A-Za-z]");
  size_t keys = 0;
  for (const auto& [file, text] : TemplateTexts()) {
    if (!text.empty() && text[0] == '@') {
      ++keys;
      EXPECT_TRUE(en.contains(text.substr(1))) << file << ": " << text;
    } else {
      EXPECT_FALSE(std::regex_search(text, letters))
          << file << ": \"" << text << "\" is not in the table (content/Lang/lang.py moves it)";
    }
  }
  EXPECT_GT(keys, 150u);
}

// Keys in the code are string literals of the table's own families ("tip.no_video").
TEST(UiText, EveryKeyTheCodeNamesIsInTheEnglishTable) {
  const json en = English();
  const std::regex key("\"((?:tip|keys|set|main|dial)\\.[a-z_][a-z0-9_]*)\"");
  const std::set<std::string> files{".cpp", ".h"};
  size_t found = 0;
  const fs::path root = fs::path(VIREON_CONTENT_DIR).parent_path();
  for (const char* dir : {"game", "apps"})
    for (const auto& e : fs::recursive_directory_iterator(root / dir)) {
      if (!files.count(e.path().extension().string())) continue;
      const std::string text = Read(e.path());
      for (auto it = std::sregex_iterator(text.begin(), text.end(), key);
           it != std::sregex_iterator(); ++it) {
        ++found;
        EXPECT_TRUE(en.contains((*it)[1].str())) << e.path().filename() << ": " << (*it)[1];
      }
    }
  EXPECT_GT(found, 30u);
}

// Every value is text, and the English words a player reads are there.
TEST(UiText, TheTableHoldsText) {
  const json en = English();
  for (const auto& [k, v] : en.items())
    EXPECT_TRUE(v.is_string() && !v.get<std::string>().empty()) << k;
  EXPECT_EQ(en.value("set.reduce_flashes", ""), "Reduce flashes");
  EXPECT_EQ(en.value("set.reduce_camera_motion", ""), "Reduce camera motion");
}

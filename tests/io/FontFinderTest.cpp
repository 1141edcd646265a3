// The interface font is found through fontconfig and falls back when fontconfig has nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/io/FontFinder.h"
#include "tests/io/Scratch.h"

namespace fs = std::filesystem;

TEST(FontFinder, FindsAChineseFaceAndFallsBackWithoutFontconfigFonts) {
  // The shipped setup installs WenQuanYi Micro Hei: fontconfig names it for the family.
  const std::string found = eng::FontFinder::Find("WenQuanYi Micro Hei");
  EXPECT_NE(found.find("wqy-microhei"), std::string::npos) << found;
  // A family the system lacks still gives a face that covers Chinese, not nothing.
  const std::string other = eng::FontFinder::Find("No Such Family Anywhere");
  EXPECT_TRUE(fs::is_regular_file(other)) << other;

  // A fontconfig that knows no font folder: the well-known Debian file.
  Scratch s;
  const fs::path conf = s.dir / "fonts.conf";
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>"
                      << (s.dir / "cache").string() << "</cachedir></fontconfig>\n";
  ::setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  const std::string fallback = eng::FontFinder::Find("WenQuanYi Micro Hei");
  ::unsetenv("FONTCONFIG_FILE");
  EXPECT_EQ(fallback, "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
  EXPECT_FALSE(eng::FontFinder::UiFontFile().empty());
}

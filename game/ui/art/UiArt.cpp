// Draws the user-interface sprites of the game into PNG files at build time. The shared pieces
// live in ArtKit.h; every file of this folder adds its sprites with VIREON_ART.
// Usage: vireon_uiart OUTPUT_FOLDER | vireon_uiart --icons FOLDER
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <string>

#include "game/ui/art/ArtKit.h"
#include "game/ui/art/DesktopArt.h"

using namespace uiart;

VIREON_ART(CommonArt) {
  Add("btn_green", [] { return Button(0x7CE05A, 0x3FB24A, 0x2A7F34); });
  Add("btn_orange", [] { return Button(0xFFC24A, 0xFF8A1F, 0xC25A0A); });
  Add("btn_blue", [] { return Button(0x6FC8FF, 0x3A8CF0, 0x2759A8); });
  Add("btn_red", [] { return Button(0xFF7A7A, 0xE84545, 0xA52A2A); });
  Add("btn_grey", [] { return Button(0xC9CED8, 0x979DAB, 0x646A78); });
  Add("panel", [] { return Panel(0xFFFFFF, 0xEEF1F8, 1.0f, true); });
  Add("panel_dark", [] { return Panel(0x1B2150, 0x10143A, 0.82f, false); });
  Add("pill", [] { return Pill(); });
  Add("dot", [] { return Disc(64, Hex(0xFFFFFF)); });
  Add("circle", [] { return Disc(256, Hex(0xFFFFFF)); });
  Add("glow", [] { return Glow(); });
  Add("ring", [] { return Ring(); });
  Add("icon_energy", [] { return Energy(); });
  Add("icon_gem", [] { return Gem(); });
  Add("icon_heart", [] { return Heart(); });
  Add("icon_crown", [] { return Crown(true); });
  Add("icon_crown_dark", [] { return Crown(false); });
  Add("icon_lock", [] { return Lock(); });
  Add("icon_download", [] { return Download(); });
  Add("icon_play", [] { return Play(); });
  Add("icon_tap", [] { return Hand(); });
}

int Run(int argc, char** argv) {
  CLI::App app{"Draws the game's user-interface sprites as PNG files into a folder.",
               "vireon_uiart"};
  app.set_version_flag("--version", "vireon_uiart " VIREON_VERSION);
  std::filesystem::path out, icons;
  auto* sprites = app.add_option("OUTPUT_FOLDER", out, "Folder for the sprites (made if missing)");
  auto* desktop = app.add_option("--icons", icons,
                                 "Write the desktop icons instead (48 to 512 pixels and scalable) "
                                 "as an icon theme's folders under this one");
  desktop->excludes(sprites);
  app.require_option(1);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;  // help and version: 0; usage errors: 2
  }
  if (!icons.empty()) {
    if (uiart::WriteDesktopIcons(icons)) return 0;
    std::fprintf(stderr, "vireon_uiart: could not write the icons under %s\n", icons.c_str());
    return 1;
  }
  std::filesystem::create_directories(out);
  int failed = 0;
  // Two files drawing one name would leave whichever runs last: refuse it.
  std::map<std::string, int> seen;
  for (const ArtItem& item : ArtItems())
    if (++seen[item.name] == 2) {
      std::fprintf(stderr, "vireon_uiart: the sprite %s is drawn twice\n", item.name.c_str());
      ++failed;
    }
  if (failed) return 1;
  for (const ArtItem& item : ArtItems())
    if (!item.draw().Save(out / (item.name + ".png"))) {
      std::fprintf(stderr, "vireon_uiart: could not write %s: %s\n", item.name.c_str(),
                   IMG_GetError());
      ++failed;
    }
  return failed ? 1 : 0;
}

int main(int argc, char** argv) {
  // A file system error nobody expected: one line and a failure, not a terminate.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vireon_uiart: %s\n", e.what());
    return 1;
  }
}

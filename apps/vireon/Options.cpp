#include "apps/vireon/Options.h"

#include <charconv>
#include <cstring>

namespace vireon {

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) {
        error = "flag " + flag + " needs a value";
        return nullptr;
      }
      return argv[++i];
    };
    auto number = [&](auto& out) {
      const char* v = value();
      if (!v) return false;
      auto [p, ec] = std::from_chars(v, v + std::strlen(v), out);
      if (ec != std::errc() || *p != '\0') {
        error = "flag " + flag + " needs a number, got '" + v + "'";
        return false;
      }
      return true;
    };
    if (flag == "--headless") {
      o.headless = true;
    } else if (flag == "--menu-preview") {
      o.menuPreview = true;
    } else if (flag == "--data-dir" || flag == "--config" || flag == "--content-url" ||
               flag == "--script" || flag == "--level" || flag == "--scene" ||
               flag == "--seed-prefs" || flag == "--screenshot") {
      const char* v = value();
      if (!v) return std::nullopt;
      std::string* dst = flag == "--data-dir"      ? &o.dataDir
                         : flag == "--config"      ? &o.configFile
                         : flag == "--content-url" ? &o.contentUrl
                         : flag == "--script"      ? &o.script
                         : flag == "--level"       ? &o.level
                         : flag == "--scene"       ? &o.scene
                         : flag == "--seed-prefs"  ? &o.seedPrefs
                                                   : &o.screenshot;
      *dst = v;
    } else if (flag == "--now") {
      int64_t ms = 0;
      if (!number(ms)) return std::nullopt;
      o.nowMs = ms;
    } else if (flag == "--dt") {
      if (!number(o.dt)) return std::nullopt;
      if (o.dt <= 0 || o.dt > 1) {
        error = "--dt must be between 0 and 1 second";
        return std::nullopt;
      }
    } else if (flag == "--frames") {
      if (!number(o.maxFrames)) return std::nullopt;
    } else if (flag == "--fps") {
      if (!number(o.maxFps)) return std::nullopt;
      if (o.maxFps < 0) {
        error = "--fps must be 0 (no cap) or more";
        return std::nullopt;
      }
    } else {
      error = "unknown flag '" + flag + "'";
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace vireon

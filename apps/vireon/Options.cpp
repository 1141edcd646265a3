/*
 * Turns the command line into an Options value, or into an exit code when there is nothing left to
 * run. Each flag is bound to a field of one local Options, so the parse writes straight into it
 * and a flag that is not given keeps the default from the header. Value checks run inside the
 * parse, so a number out of range ends on the same path as an unknown flag. How flags combine is
 * not judged here: --fps together with --headless, for instance, passes through.
 */
#include "apps/vireon/Options.h"

#include <cstdlib>

#include <CLI/CLI.hpp>

namespace vireon {

ParsedOptions ParseOptions(int argc, char** argv, std::ostream& out, std::ostream& err) {
  // CLI11 keeps references to these fields until the parse, so `o` must outlive every use of
  // `app`.
  Options o;
  CLI::App app{
      "Vireon: a rhythm game. A line runs through a track in step with a song and "
      "turns on a tap.",
      "vireon"};
  app.footer(
      "Other commands:\n"
      "  vireon fetch URL --out PATH   download one file (vireon fetch --help)\n"
      "  vireon import FILE [easy|normal|hard]   make a level of one of your songs\n"
      "                                (vireon import --help)\n\n"
      "Headless runs read driver commands (docs/driver.md) from --script or standard input.");
  app.set_version_flag("--version", "vireon " VIREON_VERSION);
  app.add_flag("--headless", o.headless,
               "Run without a window: null renderer, simulated audio, fixed step, driver "
               "commands from --script or standard input");
  app.add_flag("--fullscreen", o.fullscreen,
               "Start in desktop fullscreen (F11 or Alt+Enter toggles)");
  app.add_option("--data-dir", o.dataDir, "Folder of the save, downloads, caches and log.txt")
      ->type_name("DIR");
  app.add_option("--config", o.configFile, "Configuration file (servers, ad ids, key bindings)")
      ->type_name("FILE");
  app.add_option("--content-url", o.contentUrl,
                 "Where levels 1 to 5 come from: a content server's base address "
                 "(http://HOST:PORT/) or a folder laid out as one (file:///DIR/). Without it "
                 "and without \"contentServer\" in the configuration, the packages shipped "
                 "with the game")
      ->type_name("URL");
  // The field is an optional, so "--now 0" (the epoch itself) stays distinct from no flag at all.
  app.add_option("--now", o.nowMs, "Start the wall clock at this time, ms since 1970 UTC")
      ->type_name("MS");
  // The lower bound keeps the step above zero: "--dt 0" is a usage error.
  app.add_option("--dt", o.dt, "Fixed step of headless runs, seconds")
      ->type_name("SECONDS")
      ->check(CLI::Range(1e-6, 1.0));
  app.add_option("--script", o.script, "Driver commands from FILE ('-' for standard input)")
      ->type_name("FILE");
  app.add_option("--level", o.level, "Load this level by name (\"Minuet\", \"Love Story\", ...)")
      ->type_name("NAME");
  app.add_option("--scene", o.scene, "Load a scene file instead of a level")->type_name("FILE");
  app.add_option("--seed-prefs", o.seedPrefs,
                 "A JSON object of strings and integers written to the preferences before boot")
      ->type_name("FILE");
  app.add_option("--screenshot", o.screenshot,
                 "Window build: save the picture of the first frame (or of frame --frames)")
      ->type_name("FILE");
  app.add_option("--frames", o.maxFrames, "Window build: quit after N frames (0: run until closed)")
      ->type_name("N")
      ->check(CLI::Range(0, 1 << 30));
  app.add_option("--fps", o.maxFps, "Window build: frame cap, 0 for none (vsync off too)")
      ->type_name("N")
      ->check(CLI::Range(0, 1000));
  app.add_option("--render-scale", o.renderScale,
                 "Window build: resolution of the 3D part, 0.5 to 1, or auto (lowered while frames "
                 "miss their budget); the interface stays at full resolution. Default: the saved "
                 "setting, else 1")
      ->type_name("SCALE")
      ->check([](const std::string& v) -> std::string {
        // A CLI11 check returns an empty string to accept and the error text to refuse.
        if (v == "auto") return {};
        char* end = nullptr;
        const double x = std::strtod(v.c_str(), &end);
        // The whole text must be a number: "0.75" passes, "0.75x" stops at the x and is refused.
        // An empty value reads as 0 and fails the range, and "nan" fails both comparisons.
        return end && *end == 0 && x >= 0.5 && x <= 1.0 ? "" : "auto or a number from 0.5 to 1";
      });
  app.add_flag("--latency", o.latency,
               "Measure and print the audio output latency, the frame time and the delay from "
               "a tap to the frame that shows the turn (window build; about 10 s)");
  try {
    // Help and version arrive as exceptions too, which is why the handler has to tell them from
    // real errors by the exit code.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version print and leave with 0; a usage error prints why and leaves with 2.
    return {std::nullopt, app.exit(e, out, err) == 0 ? 0 : 2};
  }
  return {o, 0};
}

}  // namespace vireon

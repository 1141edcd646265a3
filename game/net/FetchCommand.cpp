/*
 * Turns a command line into a DownloadUnit, runs it through the blocking DownloadMgr::DownloadSync
 * and maps the outcome to an exit code. Bad arguments and a folder as target are rejected before
 * any download starts. Results go to stdout, download errors to stderr.
 */
#include "game/net/FetchCommand.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "game/net/DownloadMgr.h"

namespace vireon {

int RunFetchCommand(int argc, char** argv) {
  // The options below bind to this unit's fields, so parsing fills it in directly and an omitted
  // option keeps the field's initial value.
  auto unit = std::make_shared<DownloadUnit>();
  unit->name = "fetch";
  CLI::App app{
      "Downloads one file the way the game downloads level content: resumable Range "
      "requests, then the size and MD5 checks. Exit 0 when fetched, 1 when the download "
      "failed, 2 on a bad command line.",
      "vireon fetch"};
  app.set_version_flag("--version", "vireon " VIREON_VERSION);
  app.add_option("url", unit->downUrl, "Address of the file")->required()->type_name("URL");
  app.add_option("--out", unit->savePath, "Where the file goes")->required()->type_name("PATH");
  app.add_option("--size", unit->size, "Expected size in bytes")
      ->type_name("N")
      ->check(CLI::Range(0, std::numeric_limits<int32_t>::max()));
  app.add_option("--md5", unit->md5, "Expected MD5 digest, hex")->type_name("HEX");
  app.add_option("--deadline", unit->deadlineMs, "Longest one attempt may take, ms")
      ->type_name("MS")
      ->capture_default_str()
      ->check(CLI::Range(1, std::numeric_limits<int32_t>::max()));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;  // help and version: 0; usage errors: 2
  }
  // With an error code the check does not throw, and a path that does not exist yet counts as no
  // folder and passes.
  std::error_code ec;
  if (std::filesystem::is_directory(unit->savePath, ec)) {
    std::fprintf(stderr, "fetch: --out %s is a folder; give the path of the file to write\n",
                 unit->savePath.c_str());
    return 2;
  }
  std::string why;
  if (!DownloadMgr::Instance().DownloadSync(unit, &why)) {
    // The reason may come back empty, hence the fallback text.
    std::fprintf(stderr, "fetch failed: %s: %s\n", unit->downUrl.c_str(),
                 why.empty() ? "unknown error" : why.c_str());
    return 1;
  }
  std::printf("fetched %s -> %s\n", unit->downUrl.c_str(), unit->savePath.c_str());
  return 0;
}

}  // namespace vireon

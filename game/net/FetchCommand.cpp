#include "game/net/FetchCommand.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "game/net/DownloadMgr.h"

namespace vireon {

namespace {
int Usage() {
  std::fprintf(stderr,
               "usage: vireon fetch URL --out PATH [--size N] [--md5 HEX] [--deadline MS]\n");
  return 2;
}
}  // namespace

int RunFetchCommand(int argc, char** argv) {
  auto unit = std::make_shared<DownloadUnit>();
  unit->name = "fetch";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--out" && hasValue) {
      unit->savePath = argv[++i];
    } else if (a == "--size" && hasValue) {
      char* end = nullptr;
      const long long n = std::strtoll(argv[++i], &end, 10);
      if (!end || *end || n < 0 || n > std::numeric_limits<int32_t>::max()) return Usage();
      unit->size = static_cast<int32_t>(n);
    } else if (a == "--deadline" && hasValue) {
      char* end = nullptr;
      const long long n = std::strtoll(argv[++i], &end, 10);
      if (!end || *end || n <= 0 || n > std::numeric_limits<int32_t>::max()) return Usage();
      unit->deadlineMs = static_cast<int32_t>(n);
    } else if (a == "--md5" && hasValue) {
      unit->md5 = argv[++i];
    } else if (!a.empty() && a[0] != '-' && unit->downUrl.empty()) {
      unit->downUrl = a;
    } else {
      return Usage();
    }
  }
  if (unit->downUrl.empty() || unit->savePath.empty()) return Usage();
  std::error_code ec;
  if (std::filesystem::is_directory(unit->savePath, ec)) {
    std::fprintf(stderr, "fetch: --out %s is a folder; give the path of the file to write\n",
                 unit->savePath.c_str());
    return 2;
  }
  std::string why;
  if (!DownloadMgr::Instance().DownloadSync(unit, &why)) {
    std::fprintf(stderr, "fetch failed: %s: %s\n", unit->downUrl.c_str(),
                 why.empty() ? "unknown error" : why.c_str());
    return 1;
  }
  std::printf("fetched %s -> %s\n", unit->downUrl.c_str(), unit->savePath.c_str());
  return 0;
}

}  // namespace vireon

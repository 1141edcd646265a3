// Runs one durable write of the game in its own process, so a test can trace its system calls:
//   fsync_probe fetch URL OUT        the download manager's transfer (`vireon fetch`)
//   fsync_probe level OUT PACKAGE    a level download's body writer, fed the package's bytes
//   fsync_probe record FILE          the record store loading FILE (set aside when unreadable)
//                                    and saving over it
#include <cstdio>
#include <string>
#include <vector>

#include "engine/io/PrefsStore.h"
#include "game/net/DownloadHandler.h"
#include "game/net/FetchCommand.h"

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 3 && a[0] == "fetch") {
    std::vector<std::string> args = {"fetch", a[1], "--out", a[2]};
    std::vector<char*> v;
    for (auto& s : args) v.push_back(s.data());
    return vireon::RunFetchCommand(static_cast<int>(v.size()), v.data());
  }
  if (a.size() == 3 && a[0] == "level") {
    bool done = false;
    std::string body;
    if (std::FILE* f = std::fopen(a[2].c_str(), "rb")) {
      char buf[65536];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) body.append(buf, n);
      std::fclose(f);
    }
    vireon::DownloadHandler h(
        "spring", a[1], [&](const std::string&, const std::string&) { done = true; }, nullptr,
        [](vireon::ErrorCode, const std::string& what, const std::string&) {
          std::fprintf(stderr, "error: %s\n", what.c_str());
        });
    h.ReceiveResponse(200, static_cast<int64_t>(body.size()));
    if (!h.ReceiveData(body)) return 1;
    h.CompleteContent();
    return done ? 0 : 1;
  }
  if (a.size() == 2 && a[0] == "record") {
    eng::PrefsStore store;
    store.Load(a[1]);
    store.SetInt("probe", 1);
    return store.Save() ? 0 : 1;
  }
  std::fprintf(stderr, "usage: fsync_probe fetch URL OUT | level OUT PACKAGE | record FILE\n");
  return 2;
}

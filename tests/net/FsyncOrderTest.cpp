// The order of the system calls behind every durable write, traced with strace: a finished
// temporary file reaches the disk (fsync) before it is renamed over its final name, and its
// folder is fsynced after the rename; a copy set aside of an unreadable record is on disk,
// folder included, before the record is written over. A power cut at any moment then leaves
// either the old file or the whole new one, never a short file that a later start trusts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "TestServers.h"

using namespace nettest;

namespace {

struct Call {
  enum Kind { Create, Fsync, Rename } kind;
  std::string path;  // the file created or fsynced, the rename's source
  std::string to;    // the rename's target
};

// The calls of an strace log (-f -y): "PID openat(AT_FDCWD</d>, "/p", O_WRONLY|O_CREAT..",
// "PID fsync(3</p>)", "PID rename("/a", "/b")", "PID renameat2(.., "/a", .., "/b", 0)".
// Calls that failed are left out; one cut in two by another thread ("<unfinished ...>") counts.
std::vector<Call> ParseTrace(const std::string& log) {
  static const std::regex create(R"re(openat\([^,]*, "([^"]*)", [A-Z_|]*O_CREAT)re");
  static const std::regex fsync(R"re(f(?:data)?sync\(\d+<([^>]*)>)re");
  static const std::regex rename(R"re(rename\("([^"]*)", "([^"]*)"\))re");
  static const std::regex renameat(R"re(renameat2?\([^,]*, "([^"]*)", [^,]*, "([^"]*)")re");
  std::vector<Call> calls;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.find("= -1") != std::string::npos) continue;
    std::smatch m;
    if (std::regex_search(line, m, create))
      calls.push_back({Call::Create, m[1], ""});
    else if (std::regex_search(line, m, fsync))
      calls.push_back({Call::Fsync, m[1], ""});
    else if (std::regex_search(line, m, rename) || std::regex_search(line, m, renameat))
      calls.push_back({Call::Rename, m[1], m[2]});
  }
  return calls;
}

std::string Dump(const std::vector<Call>& calls) {
  std::string s;
  for (const Call& c : calls)
    s += std::string(c.kind == Call::Create  ? "create "
                     : c.kind == Call::Fsync ? "fsync "
                                             : "rename ") +
         c.path + (c.to.empty() ? "" : " -> " + c.to) + "\n";
  return s;
}

// Index of the first call at or after `from` (before `until`) that `match` accepts; -1 if none.
template <class F>
int Find(const std::vector<Call>& calls, F match, int from = 0, int until = -1) {
  const int end = until < 0 ? static_cast<int>(calls.size()) : until;
  for (int i = std::max(from, 0); i < end; ++i)
    if (match(calls[size_t(i)])) return i;
  return -1;
}

bool IsFsync(const Call& c, const std::string& path) {
  return c.kind == Call::Fsync && c.path == path;
}

// The last rename onto `target`: its source fsynced before it, the folder fsynced after it.
void ExpectDurableRename(const std::vector<Call>& calls, const fs::path& target) {
  int r = -1;
  for (int i = 0; i < static_cast<int>(calls.size()); ++i)
    if (calls[size_t(i)].kind == Call::Rename && calls[size_t(i)].to == target.string()) r = i;
  ASSERT_GE(r, 0) << "no rename onto " << target;
  const std::string source = calls[size_t(r)].path;
  EXPECT_GE(Find(
                calls, [&](const Call& c) { return IsFsync(c, source); }, 0, r),
            0)
      << source << " is not fsynced before its rename";
  EXPECT_GE(Find(
                calls, [&](const Call& c) { return IsFsync(c, target.parent_path()); }, r + 1),
            0)
      << "the folder of " << target << " is not fsynced after the rename";
}

// The copy or the renamed original kept aside of `record` ("<name>.broken-<ms>") is on disk,
// and so is its folder entry, before anything is renamed onto the record.
void ExpectDurableAside(const std::vector<Call>& calls, const fs::path& record, bool copied) {
  const std::string prefix = record.string() + ".broken-";
  auto aside = [&](const std::string& p) { return p.rfind(prefix, 0) == 0; };
  const int over =
      Find(calls, [&](const Call& c) { return c.kind == Call::Rename && c.to == record.string(); });
  ASSERT_GE(over, 0) << "the record was not saved again";
  int made = -1, synced = -1;
  std::string name;
  if (copied) {
    made = Find(calls, [&](const Call& c) { return c.kind == Call::Create && aside(c.path); });
    ASSERT_GE(made, 0) << "no copy set aside";
    name = calls[size_t(made)].path;
    synced = Find(
        calls, [&](const Call& c) { return IsFsync(c, name); }, made + 1, over);
    EXPECT_GE(synced, 0) << "the copy " << name << " is not fsynced before the record is replaced";
  } else {
    made = Find(calls, [&](const Call& c) {
      return c.kind == Call::Rename && c.path == record.string() && aside(c.to);
    });
    ASSERT_GE(made, 0) << "the record was not renamed aside";
    synced = made;
  }
  EXPECT_GE(Find(
                calls, [&](const Call& c) { return IsFsync(c, record.parent_path()); },
                std::max(synced, made) + 1, over),
            0)
      << "the folder is not fsynced between setting the record aside and replacing it";
}

bool HaveStrace() {
  return std::system("strace -V >/dev/null 2>&1") == 0;
}

}  // namespace

TEST(net_fsync, DurableWritesSyncTheFileBeforeTheRenameAndTheFolderAfter) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed (scripts/packages.txt lists it)";
  TempDir dir;
  WriteRandomFile(dir.path() / "root" / "pack.bin", 200000, 3);
  auto server = StartContentServer(dir.path() / "root");
  const fs::path out = dir.path() / "out";
  fs::create_directories(out);
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string recordText;  // written to out/prefs.json first ("" for none)
    enum { Rename, Moved, Copied } check;
    fs::path target;
  };
  const std::vector<Case> cases = {
      {"the download manager's transfer (vireon fetch)",
       {"fetch", server->base() + "/pack.bin", (out / "pack.bin").string()},
       "",
       Case::Rename,
       out / "pack.bin"},
      {"a level download's body",
       {"level", (out / "spring").string(), VIREON_BINARY_DIR "/server/Vireon2/1.0.3/spring"},
       "",
       Case::Rename,
       out / "spring"},
      {"a good record saved",
       {"record", (out / "prefs.json").string()},
       R"({"a": "b"})",
       Case::Rename,
       out / "prefs.json"},
      {"a record that is not JSON: moved aside, then saved",
       {"record", (out / "prefs.json").string()},
       "{not json",
       Case::Moved,
       out / "prefs.json"},
      {"a record with a value that is neither text nor integer: copied aside, then saved",
       {"record", (out / "prefs.json").string()},
       R"({"a": "b", "odd": [1, 2]})",
       Case::Copied,
       out / "prefs.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(out)) fs::remove_all(e.path());
    if (!c.recordText.empty()) WriteAll(out / "prefs.json", c.recordText);
    const fs::path trace = dir.path() / "trace.txt";
    std::string cmd =
        "strace -f -qq -y -e signal=none "
        "-e trace=openat,fsync,fdatasync,rename,renameat,renameat2 -o '" +
        trace.string() + "' '" + FSYNC_PROBE + "'";
    for (const auto& a : c.args) cmd += " '" + a + "'";
    const fs::path err = dir.path() / "probe.err";
    ASSERT_EQ(std::system((cmd + " 2>'" + err.string() + "'").c_str()), 0) << ReadAll(err);
    const std::vector<Call> calls = ParseTrace(ReadAll(trace));
    SCOPED_TRACE(Dump(calls));
    ExpectDurableRename(calls, c.target);
    if (c.check != Case::Rename) ExpectDurableAside(calls, c.target, c.check == Case::Copied);
  }
}

// Every operation that costs something and gives something, through the real executable, cut
// short at its save and between the frames of its animation by a plain quit or a real SIGKILL:
// after a restart the stored record is the state before the operation or the state after it.
// Also the random kill harness (VIREON_KILL_TRIALS, docs/clock.md) and the clock table.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "../menu/MenuRun.h"
#include "DriverRun.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

using menutest::Dumps;

constexpr int64_t kT0 = 1798106400000;  // 2026-12-24 14:40 UTC
constexpr int64_t kDay = 86400000;
const std::string kKey = "Vireon2_0530";

json Returning(json extra = json::object()) {
  json r = {{"newPlayer", false}, {"IsProtocol", true},     {"IsProtocolNew", true},
            {"SignRate", {kT0}},  {"Diamond", 1000},        {"Heart", 3},
            {"Power", 5},         {"FirstWeekSign", false}, {"FurthestTime", kT0}};
  for (auto& [k, v] : extra.items()) r[k] = v;
  return r;
}

/// A data folder with a seeded record, a configuration whose hosts are a closed port, and the
/// flags of the first start (seeded) and of a restart (the record as stored).
struct Game {
  std::string dir, first, restart;
  std::string seedFlag, configFlag;  ///< the same without the clock
};

Game MakeGame(const std::string& name, const json& record) {
  Game g;
  g.dir = FreshDataDir("kill-" + name);
  const std::string seed = g.dir + ".seed.json", config = g.dir + ".config.json";
  std::ofstream(seed) << json{{kKey, record.dump()}}.dump();
  const std::string closed = "http://127.0.0.1:1";
  std::ofstream(config) << json{
      {"contentServer", closed + "/"},
      {"promotionServer", closed + "/"},
      {"documentHost", closed},
      {"probeSites",
       {closed + "/", closed + "/", closed + "/",
        closed + "/"}}}.dump();
  const std::string now = " --now " + std::to_string(kT0);
  g.configFlag = "--config '" + config + "'";
  g.seedFlag = " --seed-prefs '" + seed + "'";
  g.restart = g.configFlag + now;
  g.first = g.restart + g.seedFlag;
  return g;
}

/// The keys where `got` differs from `want`, with both values.
std::string Diff(const json& want, const json& got) {
  if (!want.is_object() || !got.is_object()) return want.dump() + " / " + got.dump();
  std::string out;
  for (auto& [k, v] : want.items())
    if (!got.contains(k) || got[k] != v)
      out += " " + k + ": " + v.dump() + " -> " + (got.contains(k) ? got[k].dump() : "none");
  return out;
}

/// The record a restart finds, as the game reads it at boot.
json Restarted(const Game& g) {
  DriverRun run = RunDriver("dump record\nquit\n", g.dir, g.restart);
  auto r = Dumps(run, "Diamond");
  return r.empty() ? json() : r.back();
}

struct Op {
  std::string name;
  json record;          ///< the seeded record
  std::string boot;     ///< up to the first panel
  std::string prelude;  ///< up to the press
  std::string press;    ///< the press (or presses) of the operation
  std::string tail;     ///< its animation, to the end
  std::function<void(const json& before, const json& after)> check;
};

const std::string kMenu = "net on\nboot fill 0\nawait panel MainPanel 20\nframes 30\n";
const std::string kSign = "net on\nboot fill 0\nawait panel SignPanel 20\nframes 5\n";

int Gems(const json& r) {
  return r["Diamond"].get<int>();
}

bool Has(const json& list, int v) {
  for (const auto& e : list)
    if (e == v) return true;
  return false;
}

std::vector<Op> Ops() {
  const json stage7 = {{"TaskScoreCount", 450}, {"TaskRewardGetCount", {0, 1, 2, 3, 4, 5, 6}}};
  return {
      {"gem unlock", Returning({{"CurrentLevel", 4}}), kMenu,
       "click UIManager/MainPanel/MainNode/StartBtn/btn\nframes 2\n",
       "click UIManager/MainPanel/UnlockNode/Box/GemBtn\n", "frames 30\n",
       [](const json& b, const json& a) {
         EXPECT_EQ(Gems(a), Gems(b) - 300);
         EXPECT_TRUE(Has(a["UnlockLevel"], 4));
       }},
      {"video unlock", Returning({{"CurrentLevel", 5}}), kMenu,
       "click UIManager/MainPanel/MainNode/StartBtn/btn\nframes 2\nad rewarded ok\n",
       "click UIManager/MainPanel/UnlockNode/Box/VideoBtn\n", "frames 30\n",
       [](const json& b, const json& a) {
         EXPECT_EQ(a["WatchVideoCount"], b["WatchVideoCount"].get<int>() + 1);
       }},
      {"skin purchase", Returning(), kMenu, "panel show SKINPANEL\nframes 2\nsecure-seed 4\n",
       "click UIManager/SkinPanel/root/unlockMask\n", "wait 1\n",
       [](const json& b, const json& a) {
         EXPECT_EQ(Gems(a), Gems(b) - 300);
         EXPECT_EQ(a["OwnSkins"].size(), b["OwnSkins"].size() + 1);
         EXPECT_TRUE(Has(a["OwnSkins"], a["UseSkin"].get<int>()));
       }},
      {"skin video", Returning(), kMenu, "panel show SKINPANEL\nframes 2\nad rewarded ok\n",
       "click UIManager/SkinPanel/root/videoBtn\n", "wait 2\n",
       [](const json& b, const json& a) { EXPECT_GT(Gems(a), Gems(b)); }},
      {"free spin", Returning(), kMenu, "panel show DIALPANEL\nframes 2\nsecure-seed 5\n",
       "click UIManager/DialPanel/root/spinBtn\n", "wait 7\n",
       [](const json& b, const json& a) {
         EXPECT_EQ(a["FreeDialTime"], kT0);
         EXPECT_NE(a, b);
       }},
      {"video spin", Returning({{"FreeDialTime", kT0}}), kMenu,
       "panel show DIALPANEL\nframes 2\nsecure-seed 5\nad rewarded ok\n",
       "click UIManager/DialPanel/root/spinBtn\n", "wait 7\n",
       [](const json& b, const json& a) {
         EXPECT_EQ(a["VideoSpinCount"], b["VideoSpinCount"].get<int>() + 1);
         EXPECT_EQ(a["WatchVideoCount"], b["WatchVideoCount"].get<int>() + 1);
       }},
      {"gem video", Returning(), kMenu, "panel show DIAMONDPANEL\nframes 2\nad rewarded ok\n",
       "click UIManager/DiamondPanel/root/WatchBtn\n", "wait 2\n",
       [](const json& b, const json& a) {
         EXPECT_GT(Gems(a), Gems(b));
         EXPECT_EQ(a["DailyGemsCount"], b["DailyGemsCount"].get<int>() + 1);
       }},
      {"energy video", Returning(), kMenu, "panel show POWERPANEL\nframes 2\nad rewarded ok\n",
       "click UIManager/PowerPanel/root/WatchBtn\n", "wait 2\n",
       [](const json& b, const json& a) {
         EXPECT_GT(a["Power"].get<int>(), b["Power"].get<int>());
         EXPECT_EQ(a["DailyPowerCount"], b["DailyPowerCount"].get<int>() + 1);
       }},
      {"energy exchange", Returning(), kMenu, "panel show POWERPANEL\nframes 2\n",
       "click UIManager/PowerPanel/root/Exchange2\n", "wait 2\n",
       [](const json& b, const json& a) {
         EXPECT_EQ(Gems(a), Gems(b) - 50);
         EXPECT_EQ(a["Power"], b["Power"].get<int>() + 10);
       }},
      {"sign-in", Returning({{"SignRate", {kT0 - kDay}}}), kSign, "",
       "click UIManager/SignPanel/root/ClaimBtn\n", "wait 2\n",
       [](const json& b, const json& a) {
         EXPECT_EQ(a["SignRate"].size(), 2u);
         EXPECT_GT(Gems(a), Gems(b));
       }},
      {"doubled sign-in", Returning({{"SignRate", {kT0 - kDay}}}), kSign, "ad rewarded ok\n",
       "click UIManager/SignPanel/root/DoubleBtn\n", "wait 2\n",
       [](const json& b, const json& a) {
         EXPECT_EQ(a["SignRate"].size(), 2u);
         EXPECT_EQ(Gems(a), Gems(b) + 100);
       }},
      {"seventh sign-in",
       Returning({{"FirstWeekSign", true}, {"SignRate", json::array({1, 2, 3, 4, 5, 6})}}), kSign,
       "", "click UIManager/SignPanel/root/ClaimBtn\n", "wait 2\n",
       [](const json& b, const json& a) {
         EXPECT_EQ(a["SignRate"].size(), 7u);
         EXPECT_EQ(Gems(a), Gems(b) + 50);
         EXPECT_TRUE(Has(a["OwnSkins"], 8));
         EXPECT_FALSE(a["FirstWeekSign"].get<bool>());
       }},
      {"task claim", Returning({{"WatchVideoCount", 10}}), kMenu,
       "panel show ACHIECEPANEL\nframes 5\n",
       "click UIManager/AchievePanel/root/ScrollView/TaskContent/achieve3/getBtn\n", "wait 1\n",
       [](const json& b, const json& a) {
         EXPECT_EQ(a["TaskScoreCount"], b["TaskScoreCount"].get<int>() + 20);
         EXPECT_EQ(a["TaskScoreGetCount"][2], b["TaskScoreGetCount"][2].get<int>() + 1);
       }},
      {"map stage", Returning(stage7), kMenu, "panel show ACHIECEPANEL\nframes 5\n",
       "click UIManager/AchievePanel/root/RewardScroll/RewardContent/stage7/getBtn\n",
       "wait 1\nclick UIManager/AchievePanel/mapDraw/box/backBtn\nframes 5\n",
       [](const json& b, const json& a) {
         EXPECT_TRUE(a["DialUnlockMap"].get<bool>());
         EXPECT_TRUE(Has(a["UnlockLevel"], 3)) << "City is unlocked with the prize";
         EXPECT_FALSE(Has(b["UnlockLevel"], 3));
       }},
      {"result", Returning(), kMenu, "", "result 100 3 5\n", "wait 6\n",
       [](const json& b, const json& a) {
         EXPECT_EQ(Gems(a), Gems(b) + 10 + 10);  // crown bonus 10, 2 per gem
         EXPECT_EQ(a["CollectDiamond"], b["CollectDiamond"].get<int>() + 5);
         EXPECT_EQ(a["LevelRate"][0], 100);
       }},
      {"triple claim", Returning(), kMenu, "result 100 3 5\nwait 6\nad rewarded ok\n",
       "click UIManager/SuccedPanel/root/more/TripleBtn\n", "wait 3\n",
       [](const json& b, const json& a) { EXPECT_EQ(Gems(a), Gems(b) + 3 * 20); }},
      {"result gem video", Returning(), kMenu, "result 50 0 2\nwait 6\nad rewarded ok\n",
       "click UIManager/SuccedPanel/root/watch/watchBtn\n", "wait 2\n",
       [](const json& b, const json& a) { EXPECT_EQ(Gems(a), Gems(b) + 50); }},
      {"start", Returning(), kMenu, "", "click UIManager/MainPanel/MainNode/StartBtn/btn\n",
       "frames 30\n",
       [](const json& b, const json& a) {
         EXPECT_EQ(a["Power"], b["Power"].get<int>() - 1);
         EXPECT_EQ(a["ReducePowerTime"], kT0);
       }},
  };
}

/// The stored states before and after an operation, each read by a restart.
struct Ends {
  json before, after;
};

Ends Reference(const Op& op, const std::string& tag) {
  Ends e;
  Game g = MakeGame(tag + "-before", op.record);
  DriverRun r = RunDriver(op.boot + op.prelude + "die\n", g.dir, g.first);
  e.before = Restarted(g);
  g = MakeGame(tag + "-after", op.record);
  r = RunDriver(op.boot + op.prelude + op.press + op.tail + "die\n", g.dir, g.first);
  e.after = Restarted(g);
  return e;
}

std::string Tag(const std::string& name) {
  std::string t;
  for (char c : name) t += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
  return t;
}

// Runs f(i) for i in [0, n) on a few threads: each call is a pair of game processes.
void Parallel(int n, const std::function<void(int)>& f) {
  std::atomic<int> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < 4; ++t)
    pool.emplace_back([&] {
      for (int i = next++; i < n; i = next++) f(i);
    });
  for (auto& th : pool) th.join();
}

TEST(RecordKill, EveryOperationIsBeforeOrAfterAtEachSaveAndFrame) {
  const std::vector<Op> ops = Ops();
  struct Cut {
    std::string name, script;
    bool mustBeAfter;
  };
  std::mutex m;
  Parallel(static_cast<int>(ops.size()), [&](int i) {
    const Op& op = ops[i];
    const std::string tag = Tag(op.name);
    const Ends e = Reference(op, tag);
    std::vector<std::string> failures;
    if (e.before.is_null() || e.after.is_null() || e.before == e.after) {
      std::lock_guard lock(m);
      ADD_FAILURE() << op.name << ": the operation did not run\nbefore " << e.before << "\nafter "
                    << e.after;
      return;
    }
    {
      std::lock_guard lock(m);
      SCOPED_TRACE(op.name);
      op.check(e.before, e.after);
    }
    {
      // One durable save for the whole operation, its animation included.
      Game g = MakeGame(tag + "-saves", op.record);
      DriverRun r = RunDriver(
          op.boot + op.prelude + "dump saves\n" + op.press + op.tail + "dump saves\nquit\n", g.dir,
          g.first);
      const auto saves = Dumps(r, "saves");
      std::lock_guard lock(m);
      ASSERT_EQ(saves.size(), 2u) << op.name << r.errors;
      EXPECT_EQ(saves[1]["saves"].get<int>() - saves[0]["saves"].get<int>(), 1) << op.name;
    }
    const std::string run = op.boot + op.prelude;
    const std::vector<Cut> cuts = {
        {"kill just before its save", run + "die before-save\n" + op.press + op.tail + "quit\n",
         false},
        {"kill just after its save", run + "die after-save\n" + op.press + op.tail + "quit\n",
         true},
        {"quit at the press", run + op.press + "quit\n", false},
        {"kill 1 frame in", run + op.press + "frames 1\ndie\n", false},
        {"quit 2 frames in", run + op.press + "frames 2\nquit\n", false},
        {"kill 3 frames in", run + op.press + "frames 3\ndie\n", false},
        {"quit 0.5 s in", run + op.press + "wait 0.5\nquit\n", false},
        {"kill 1 s in", run + op.press + "wait 1\ndie\n", false},
        {"kill at the end", run + op.press + op.tail + "die\n", true},
    };
    for (size_t c = 0; c < cuts.size(); ++c) {
      Game g = MakeGame(tag + "-cut" + std::to_string(c), op.record);
      RunDriver(cuts[c].script, g.dir, g.first);
      const json got = Restarted(g);
      std::lock_guard lock(m);
      if (cuts[c].mustBeAfter)
        EXPECT_TRUE(got == e.after)
            << op.name << ", " << cuts[c].name << ": after ->" << Diff(e.after, got);
      else
        EXPECT_TRUE(got == e.before || got == e.after)
            << op.name << ", " << cuts[c].name << ": a state between; before ->"
            << Diff(e.before, got) << "\nafter ->" << Diff(e.after, got);
    }
  });
}

/// A game process reading `script`, its standard output readable line by line.
struct Child {
  pid_t pid = -1;
  FILE* out = nullptr;
};

Child Spawn(const Game& g, const Op& op) {
  const fs::path script = g.dir + ".script";
  // "dump clock" marks the press on standard output.
  std::ofstream(script) << op.boot << op.prelude << "dump clock\n"
                        << op.press << op.tail << "quit\n";
  const std::string cmd = "exec '" + std::string(VIREON_BINARY_DIR) +
                          "/apps/vireon/vireon' --headless --data-dir '" + g.dir + "' --script '" +
                          script.string() + "' " + g.first + " 2>/dev/null";
  int fds[2];
  if (pipe(fds) != 0) return {};
  Child c;
  c.pid = fork();
  if (c.pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  c.out = fdopen(fds[0], "r");
  return c;
}

bool ReadToMarker(FILE* f) {
  char line[65536];
  while (fgets(line, sizeof line, f))
    if (std::strstr(line, "\"furthest\"")) return true;
  return false;
}

/// Waits for the child's end; true when a signal ended it.
bool Reap(Child& c) {
  char line[65536];
  while (fgets(line, sizeof line, c.out)) {
  }
  fclose(c.out);
  int status = 0;
  waitpid(c.pid, &status, 0);
  return WIFSIGNALED(status);
}

// SIGKILL from outside at a random moment of the operation (from its press to the end of its
// animation, as timed on a run of its own); the restart must find one of the two ends.
// VIREON_KILL_TRIALS sets the number of trials (70 in the suite).
TEST(RecordKill, RandomKillsLeaveNoBrokenState) {
  const char* env = std::getenv("VIREON_KILL_TRIALS");
  const int trials = env ? std::max(1, std::atoi(env)) : 70;
  const std::vector<Op> ops = Ops();
  std::vector<Ends> ends(ops.size());
  std::vector<int64_t> spanUs(ops.size(), 0);
  Parallel(static_cast<int>(ops.size()), [&](int i) {
    ends[i] = Reference(ops[i], "rnd-" + Tag(ops[i].name));
    Game g = MakeGame("rnd-time-" + Tag(ops[i].name), ops[i].record);
    Child c = Spawn(g, ops[i]);
    ReadToMarker(c.out);
    const auto t0 = std::chrono::steady_clock::now();
    Reap(c);
    spanUs[i] =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
            .count();
  });
  std::atomic<int> broken{0}, unreadable{0}, midway{0};
  std::mutex m;
  const unsigned seed = std::random_device{}();
  Parallel(trials, [&](int t) {
    std::mt19937 rng(seed + static_cast<unsigned>(t));
    const size_t i = static_cast<size_t>(t) % ops.size();
    const Op& op = ops[i];
    Game g = MakeGame("rnd" + std::to_string(t % 64), op.record);
    Child c = Spawn(g, op);
    ASSERT_GT(c.pid, 0);
    ReadToMarker(c.out);
    const int64_t delayUs = std::uniform_int_distribution<int64_t>(0, spanUs[i])(rng);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    kill(c.pid, SIGKILL);
    if (Reap(c)) ++midway;
    const json got = Restarted(g);
    if (got.is_null()) ++unreadable;
    if (got != ends[i].before && got != ends[i].after) {
      ++broken;
      std::lock_guard lock(m);
      ADD_FAILURE() << op.name << " killed " << delayUs
                    << " us after the press: a state between; before ->"
                    << Diff(ends[i].before, got) << "\nafter ->" << Diff(ends[i].after, got);
    }
  });
  std::printf(
      "random kill trials: %d (%d killed before their end), broken states: %d, unreadable "
      "records: %d\n",
      trials, midway.load(), broken.load(), unreadable.load());
  EXPECT_EQ(broken.load(), 0);
  EXPECT_EQ(unreadable.load(), 0);
}

// The clock moved by the player between starts: back 1 day and 1 year, ahead 1 day, 1 year
// and 73 years and then back. A start at T0 claims the day's sign-in (day 1: five minutes of
// unlimited energy) and the free spin; a start at the moved clock takes what is offered; ahead
// rows then start again a minute after T0. Gains: only what the clock's furthest point allows,
// nothing once it returns, and the unlimited energy lasts five minutes of real time.
TEST(RecordClock, SettingTheClockBackOrAheadGainsNothingRealTimeDoesNotAllow) {
  constexpr int64_t kYear = 365 * kDay;
  struct Row {
    std::string name;
    int64_t shift;
  };
  const std::vector<Row> rows = {{"back 1 day", -kDay},
                                 {"back 1 year", -kYear},
                                 {"ahead 1 day", kDay},
                                 {"ahead 1 year", kYear},
                                 {"ahead 73 years", 73 * kYear}};
  const std::string boot = "net on\nboot fill 0\nframes 150\ndump panels\n";
  const std::string claimIfOffered = "click UIManager/SignPanel/root/ClaimBtn\nwait 2\n";
  const std::string wheel = "panel show DIALPANEL\nframes 2\ndump dial\nsecure-seed 5\n";
  const std::string spin = "click UIManager/DialPanel/root/spinBtn\nwait 7\n";
  auto at = [](const Game& g, int64_t now, bool seeded) {
    return g.configFlag + (seeded ? g.seedFlag : "") + " --now " + std::to_string(now);
  };
  Parallel(static_cast<int>(rows.size()), [&](int i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.name);
    const bool ahead = row.shift > 0;
    // Back rows claim a first week's day 1 at T0 (five minutes of unlimited energy); ahead rows
    // a later week's day 3 at T0 (a life), so that day 4, five minutes of unlimited energy, is
    // claimed at the moved clock.
    const json seed = ahead ? Returning({{"SignRate", {kT0 - 2 * kDay, kT0 - kDay}}})
                            : Returning({{"SignRate", json::array()}, {"FirstWeekSign", true}});
    Game g = MakeGame("clock" + std::to_string(i), seed);
    DriverRun a = RunDriver(boot + claimIfOffered + wheel + spin + "dump record\nquit\n", g.dir,
                            at(g, kT0, true));
    ASSERT_EQ(a.exitCode, 0) << a.errors;
    const json first = Dumps(a, "SignRate").back();
    EXPECT_EQ(first["SignRate"].size(), ahead ? 3u : 1u);
    EXPECT_EQ(first["InfinitePowerTime"], ahead ? 0 : kT0 + 5 * 60000);
    EXPECT_EQ(first["FreeDialTime"], kT0);

    // Ahead: a new day at the moved clock, the sign-in shows at the start, the free spin is
    // back. Back: five minutes and a second of real time end the unlimited energy (Start costs
    // one), and the wheel is still today's.
    const std::string script =
        ahead ? boot + claimIfOffered + wheel + spin + "dump record\ndump clock\nquit\n"
              : boot +
                    "dump record\nwait 301\nclick UIManager/MainPanel/MainNode/StartBtn/btn\n"
                    "frames 5\ndump record\n" +
                    wheel + "quit\n";
    DriverRun b = RunDriver(script, g.dir, at(g, kT0 + row.shift, false));
    ASSERT_EQ(b.exitCode, 0) << b.errors;
    const json panelsB = Dumps(b, "curType").front();
    const json dialB = Dumps(b, "litSteps").front();
    const json movedRecord = Dumps(b, "SignRate").back();
    EXPECT_EQ(panelsB["curType"], ahead ? "SignPanel" : "MainPanel") << panelsB;
    EXPECT_EQ(dialB["free"].get<bool>(), ahead) << dialB;
    EXPECT_EQ(movedRecord["SignRate"].size(), ahead ? 4u : 1u);
    EXPECT_EQ(movedRecord["FreeDialTime"], ahead ? kT0 + row.shift : kT0);
    if (ahead) EXPECT_EQ(movedRecord["InfinitePowerTime"], kT0 + row.shift + 5 * 60000);
    if (!ahead) {
      EXPECT_NE(b.errors.find("behind the furthest time seen"), std::string::npos) << b.errors;
      const auto recs = Dumps(b, "SignRate");
      ASSERT_EQ(recs.size(), 2u);
      EXPECT_EQ(recs[1]["Power"], recs[0]["Power"].get<int>() - 1)
          << "five minutes of unlimited energy lasted five minutes";
      return;
    }
    // Back a minute after T0: nothing is due until real time passes the furthest time seen, and
    // the unlimited energy claimed ahead ends five minutes of real time after its claim.
    DriverRun c = RunDriver(boot + wheel +
                                "panel hide DIALPANEL\nframes 2\ndump record\n"
                                "dump clock\nwait 301\n"
                                "click UIManager/MainPanel/MainNode/StartBtn/btn\nframes 5\n"
                                "dump record\nquit\n",
                            g.dir, at(g, kT0 + 60000, false));
    ASSERT_EQ(c.exitCode, 0) << c.errors;
    EXPECT_EQ(Dumps(c, "curType").front()["curType"], "MainPanel");
    EXPECT_FALSE(Dumps(c, "litSteps").front()["free"].get<bool>());
    const auto backs = Dumps(c, "SignRate");
    ASSERT_EQ(backs.size(), 2u);
    EXPECT_EQ(backs[1]["Power"], backs[0]["Power"].get<int>() - 1)
        << "five minutes of unlimited energy lasted five minutes";
    const json back = backs[0];
    EXPECT_EQ(back["SignRate"], movedRecord["SignRate"]);
    EXPECT_EQ(back["Diamond"], movedRecord["Diamond"]);
    EXPECT_GE(back["FurthestTime"].get<int64_t>(), kT0 + row.shift);
    EXPECT_GE(Dumps(c, "furthest").back()["trusted"].get<int64_t>(), kT0 + row.shift);
    EXPECT_NE(c.errors.find("behind the furthest time seen"), std::string::npos) << c.errors;
  });
}

// A record no honest run writes: energy -100000, gems at INT_MAX, every time at INT64_MAX. The
// start reaches the menu with each field held and one line for it, the energy caught up in one
// save, the boot no longer one save per point.
TEST(RecordExtreme, BootsToTheMenuWithEveryFieldHeld) {
  constexpr int64_t kMax = INT64_MAX;
  Game g = MakeGame("extreme", json{{"newPlayer", false},
                                    {"IsProtocol", true},
                                    {"Power", -100000},
                                    {"Diamond", INT32_MAX},
                                    {"Heart", INT32_MAX},
                                    {"WatchVideoCount", INT32_MAX},
                                    {"ReducePowerTime", kMax},
                                    {"FreeDialTime", kMax},
                                    {"InfinitePowerTime", kMax},
                                    {"LastRateTime", kMax},
                                    {"LastDailyGemsTime", kMax},
                                    {"LastDailyPowerTime", kMax},
                                    {"SignRate", {kMax}},
                                    {"FurthestTime", kT0}});
  DriverRun run = RunDriver(kMenu +
                                "dump panels\ndump record\ndump saves\ndump boot\n"
                                "panel show DIALPANEL\nframes 30\ndump dial\nquit\n",
                            g.dir, g.first);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(Dumps(run, "curType").back()["curType"], "MainPanel");
  const json r = Dumps(run, "Diamond").back();
  const int64_t latest = kT0 + kDay;
  EXPECT_EQ(r["Diamond"], 999999999);
  EXPECT_EQ(r["Heart"], 9999);
  EXPECT_EQ(r["Power"], 0) << "held at 0; the regeneration clock starts over from the held start";
  for (const char* t : {"FreeDialTime", "InfinitePowerTime", "LastRateTime", "LastDailyGemsTime",
                        "LastDailyPowerTime"})
    EXPECT_EQ(r[t], latest) << t;
  EXPECT_EQ(r["SignRate"], json::array({latest}));
  for (const char* field :
       {"Diamond", "Heart", "Power", "ReducePowerTime", "FreeDialTime", "InfinitePowerTime",
        "LastRateTime", "LastDailyGemsTime", "LastDailyPowerTime", "SignRate"}) {
    const std::string line = std::string("player record: ") + field + " ";
    const std::string list = std::string("player record: ") + field + ":";
    size_t n = 0;
    for (const std::string& part : {line, list})
      for (size_t at = run.errors.find(part); at != std::string::npos;
           at = run.errors.find(part, at + 1))
        ++n;
    EXPECT_EQ(n, 1u) << field << "\n" << run.errors;
  }
  EXPECT_LT(Dumps(run, "saves").back()["saves"].get<int>(), 10);
  std::printf("extreme record: menu after %.0f ms of the process\n",
              Dumps(run, "frame").back()["ms"].get<double>());
  // The wheel's countdown works on held times: no overflow, a readable status line.
  const json dial = Dumps(run, "litSteps").back();
  EXPECT_FALSE(dial["free"].get<bool>());
}

}  // namespace

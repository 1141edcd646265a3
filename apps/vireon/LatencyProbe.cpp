/*
 * Measures how long a key press takes to show as a turn of the line on screen, along with frame
 * intervals and the audio output latency. RunLatencyReport writes a small scene into a scratch
 * folder, boots an App on it, and lets Run step the frames while a Tapper thread pushes Space
 * events into SDL. The two threads meet in the Tapper's queue of press times: the thread adds one
 * per tap, and Run takes it when the line's heading changes. The samples gather in a
 * LatencyReport, which Print sums up as text and one JSON line.
 */
#include "apps/vireon/LatencyProbe.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "apps/vireon/App.h"
#include "engine/audio/AudioSystem.h"
#include "engine/io/Log.h"
#include "engine/platform/Window.h"
#include "game/level/GameManager.h"
#include "game/level/LineController.h"

namespace vireon {
namespace {

// Seconds on SDL's performance counter. Press times from here are subtracted from the window's
// swap times, so both must stay on the same time base.
double Counter() {
  return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

using nlohmann::json;

json Box(int id, const char* name, json position, json scale, json color, bool collider) {
  json components = json::array();
  if (collider) components.push_back({{"type", "BoxCollider"}});
  components.push_back(
      {{"type", "MeshRenderer"}, {"mesh", "Cube"}, {"material", "Track"}, {"color", color}});
  return {{"id", id},       {"name", name},   {"position", position},
          {"scale", scale}, {"static", true}, {"components", components}};
}

// Presses Space at random moments from its own thread, as a keyboard would.
class Tapper {
 public:
  Tapper(const LatencyProbeSettings& s) : settings_(s), random_(s.seed) {}
  // Joins the thread before the members it uses are destroyed, also when Frame throws out of Run;
  // destroying a std::thread that is still joinable would end the process.
  ~Tapper() { Stop(); }

  // Sends the taps one by one until the set number is reached or Stop is called. A tap that never
  // turns the line stays pending, so no other follows it and Run goes on to its time limit. minGap
  // must not exceed maxGap, as the distribution requires.
  void Start() {
    thread_ = std::thread([this] {
      std::uniform_real_distribution<double> gap(settings_.minGap, settings_.maxGap);
      while (!stop_ && sent_ < settings_.taps) {
        // One tap in flight: on a slow machine two taps in one frame would turn twice and show
        // no turn at all, which reads as a lost tap.
        while (!stop_ && inFlight()) Sleep(0.001);
        Sleep(gap(random_));
        if (stop_) break;
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = SDL_SCANCODE_SPACE;
        e.key.keysym.sym = SDLK_SPACE;
        {
          // The press time is queued before the event is pushed, under one lock. Otherwise the
          // frame loop could show the turn first, find no time to take, and leave this entry to be
          // paired with a later turn.
          std::lock_guard lock(mutex_);
          pending_.push_back(Counter());
          SDL_PushEvent(&e);  // stamps the event with SDL's tick clock now
        }
        Sleep(0.04);
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        SDL_PushEvent(&e);
        // Counted after the release, so done() turns true only when the last key is up again. A
        // stop during the hold still passes through here, so no key is left down.
        ++sent_;
      }
    });
  }
  // Can be called twice, as Run and the destructor do: after the first join the thread is no
  // longer joinable. It waits out the sleep in progress, which may be the rest of a gap.
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  /// The moment of the oldest tap not yet seen to turn the line, or a negative number.
  double TakeOldest() {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return -1;
    const double at = pending_.front();
    pending_.pop_front();
    return at;
  }
  bool inFlight() {
    std::lock_guard lock(mutex_);
    return !pending_.empty();
  }
  int sent() const { return sent_; }
  bool done() const { return sent_ >= settings_.taps; }

 private:
  void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
  LatencyProbeSettings settings_;
  std::mt19937 random_;
  std::thread thread_;
  std::atomic<bool> stop_ = false;
  std::atomic<int> sent_ = 0;
  std::mutex mutex_;
  // Guarded by mutex_: the tap thread appends and the frame loop removes. It holds at most one
  // entry, since the thread waits for it to empty before the next tap.
  std::deque<double> pending_;
};

}  // namespace

bool LatencyProbe::WriteScene(const std::filesystem::path& file, std::string& error) {
  // Taps a few tenths of a second apart keep the line on a staircase toward +X+Z: the floor
  // reaches far enough for minutes of it.
  json objects = json::array();
  // For a unit cube, centre -0.5 and height 1 put the top at y 0, where the line's box (size 1,
  // centre 0.5) starts out resting. Along X and Z the floor runs from 300 - 350 = -50 to 650.
  objects.push_back(Box(1, "Floor", {300, -0.5, 300}, {700, 1, 700}, {0.93, 0.91, 0.86, 1}, true));
  objects.push_back(
      {{"id", 2}, {"name", "rootTail"}, {"position", {0, 0, 0}}, {"components", json::array()}});
  // The children's ids 4, 5 and 6 are repeated in the LineController's fields below, so both
  // places must change together.
  objects.push_back(
      {{"id", 3},
       {"name", "Templates"},
       {"position", {0, 0, 0}},
       {"components", json::array()},
       {"children",
        {{{"id", 4},
          {"name", "Tail"},
          {"position", {0, 0, 0}},
          {"scale", {0.9, 0.9, 0}},
          {"active", false},
          {"components", {{{"type", "MeshRenderer"}, {"mesh", "Cube"}, {"material", "LineTail"}}}}},
         {{"id", 5},
          {"name", "Tail2"},
          {"position", {0, 0, 0}},
          {"scale", {0.9, 0.9, 0}},
          {"active", false},
          {"components",
           {{{"type", "MeshRenderer"}, {"mesh", "Cube"}, {"material", "LineTail2"}}}}},
         {{"id", 6},
          {"name", "LandEffect"},
          {"position", {0, 0, 0}},
          {"active", false},
          {"components", json::array()}}}}});
  objects.push_back({{"id", 7},
                     {"name", "Line"},
                     {"position", {0, 0.5, 0}},
                     {"tag", "Player"},
                     {"components",
                      {{{"type", "BoxCollider"}, {"size", {1, 1, 1}}},
                       {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", true}},
                       {{"type", "MeshRenderer"}, {"mesh", "Cube"}, {"material", "LineHead"}},
                       {{"type", "LineController"},
                        {"mainObjects.Tail", 4},
                        {"mainObjects.Tail2", 5},
                        {"mainObjects.LandEffect", 6},
                        {"mainObjects.Speed", 2},
                        {"mainObjects.audioClip", "Audios/Music/Minuet"}}}}});
  // Ids 9 and 10 name the rig's own children. The camera's local z of -26 matches
  // DistanceFromObject, so change the two together.
  objects.push_back({{"id", 8},
                     {"name", "CameraRig"},
                     {"position", {0, 0, 0}},
                     {"rotation", {45, 45, 0}},
                     {"components",
                      {{{"type", "CameraController"},
                        {"Around", 10},
                        {"MainCamera", 9},
                        {"Rotate", {45, 45, 0}},
                        {"FollowSpeed", 2.5},
                        {"DisSpeed", 1.2},
                        {"DistanceFromObject", 26}}}},
                     {"children",
                      {{{"id", 9},
                        {"name", "MainCamera"},
                        {"position", {0, 0, -26}},
                        {"tag", "MainCamera"},
                        {"components",
                         {{{"type", "Camera"},
                           {"fieldOfView", 50},
                           {"farClipPlane", 400},
                           {"backgroundColor", {0.66, 0.86, 0.92, 1}}}}}},
                       {{"id", 10},
                        {"name", "Around"},
                        {"position", {0, 0, 0}},
                        {"components", json::array()}}}}});
  std::ofstream out(file);
  out << json({{"objects", objects}}).dump();
  // Also catches a file that could not be opened, since that leaves the stream in a failed state.
  if (!out) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

// Needs a window, because the samples end at its swap times. On failure the report may still hold
// the samples taken up to then.
bool LatencyProbe::Run(App& app, const LatencyProbeSettings& settings, LatencyReport& report,
                       std::string& error) {
  eng::Window* window = app.display().window();
  if (!window) {
    error = "the latency report needs the window build";
    return false;
  }
  GameManager* gm = GameManager::Instance();
  // The line may take some frames to appear after the scene loads; give it up to 30.
  for (int i = 0; i < 30 && !gm->lineController; ++i) app.Frame();
  LineController* line = gm->lineController.get();
  if (!line) {
    error = "the probe's scene has no line";
    return false;
  }
  gm->IsAuto = false;
  gm->gameStart();
  for (int i = 0; i < 30; ++i) app.Frame();  // the song starts, the first frames settle

  Tapper tapper(settings);
  tapper.Start();
  glm::vec3 heading = line->mainObjects.Forward;
  double lastSwap = window->lastSwapSeconds();
  // Allows each tap two of the longest gaps and half a second, plus 5 s overall: 10 taps with a
  // maxGap of 1 get 10 * 2.5 + 5 = 30 s. Without a limit, a lost tap would keep the loop running
  // forever.
  const double giveUp = Counter() + settings.taps * (settings.maxGap * 2 + 0.5) + 5;
  while (Counter() < giveUp) {
    app.Frame();
    const double swap = window->lastSwapSeconds();
    report.frameMs.push_back((swap - lastSwap) * 1000);
    lastSwap = swap;
    if (line->lineStatus != LineController::LineStatus::Move) {
      error = "the line left the floor";
      break;
    }
    // The frame just swapped is the first to show the new heading, so its swap ends the sample: a
    // press at 12.000 s and a swap at 12.034 s give 34 ms. A turn with no pending tap gives no
    // sample.
    if (line->mainObjects.Forward != heading) {
      heading = line->mainObjects.Forward;
      if (const double at = tapper.TakeOldest(); at >= 0)
        report.tapToTurnMs.push_back((swap - at) * 1000);
    }
    if (tapper.done() && report.tapToTurnMs.size() >= size_t(tapper.sent())) break;
  }
  // Stopped before the count is read, as the thread may still be finishing a tap.
  tapper.Stop();
  report.tapsSent = tapper.sent();
  if (auto backend = eng::AudioSystem::backend()) {
    report.audioBackend = backend->name();
    report.outputLatencyMs = backend->outputLatency() * 1000;
  }
  // SDL returns null when no driver is running, and a std::string must not be built from null.
  const char* audio = SDL_GetCurrentAudioDriver();
  const char* video = SDL_GetCurrentVideoDriver();
  report.audioDriver = audio ? audio : "none";
  report.videoDriver = video ? video : "none";
  // Keeps an earlier error. Reaching the time limit with at least one sample still counts as
  // success; Print then shows fewer measured taps than sent ones.
  if (report.tapToTurnMs.empty() && error.empty()) error = "no tap turned the line";
  return error.empty();
}

// Sorts its own copy, so the caller's samples keep their order. An even count averages the middle
// pair: 4, 1, 3, 2 gives (2 + 3) / 2 = 2.5. No samples give 0.
double LatencyProbe::Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double LatencyProbe::Percentile95(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // Nearest rank: the smallest value with at least 95 % of the values at or below it.
  const size_t rank = size_t(std::ceil(0.95 * double(v.size())));
  // Ranks count from 1, hence the - 1: 30 values give 28.5, rounded up to rank 29, at index 28.
  // The clamp keeps the index inside the vector.
  return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

void LatencyProbe::Print(const LatencyReport& r, std::ostream& out) {
  char line[256];
  // snprintf cuts a line that outgrows the buffer, so a long backend or driver name cannot write
  // past it.
  std::snprintf(line, sizeof line, "audio output latency: %.1f ms (%s backend, %s driver)\n",
                r.outputLatencyMs, r.audioBackend.c_str(), r.audioDriver.c_str());
  out << line;
  std::snprintf(
      line, sizeof line, "frame time: median %.2f ms, p95 %.2f ms (%zu frames, %s video driver)\n",
      Median(r.frameMs), Percentile95(r.frameMs), r.frameMs.size(), r.videoDriver.c_str());
  out << line;
  // Without samples max_element would return end(), which must not be read, so the worst value
  // prints as 0.
  std::snprintf(
      line, sizeof line,
      "input to turn: median %.2f ms, p95 %.2f ms, worst %.2f ms (%zu of %d taps; the "
      "key event to the frame that shows the turn)\n",
      Median(r.tapToTurnMs), Percentile95(r.tapToTurnMs),
      r.tapToTurnMs.empty() ? 0.0 : *std::max_element(r.tapToTurnMs.begin(), r.tapToTurnMs.end()),
      r.tapToTurnMs.size(), r.tapsSent);
  out << line;
  const json j = {{"outputLatencyMs", r.outputLatencyMs},
                  {"audioBackend", r.audioBackend},
                  {"audioDriver", r.audioDriver},
                  {"videoDriver", r.videoDriver},
                  {"frameMs",
                   {{"median", Median(r.frameMs)},
                    {"p95", Percentile95(r.frameMs)},
                    {"count", r.frameMs.size()}}},
                  {"inputToTurnMs",
                   {{"median", Median(r.tapToTurnMs)},
                    {"p95", Percentile95(r.tapToTurnMs)},
                    {"count", r.tapToTurnMs.size()},
                    {"taps", r.tapsSent}}}};
  out << j.dump() << "\n";
}

// Returns the exit code: 0 for a printed report, 1 when the scene, the boot or the measurement
// fails, 2 for a headless request.
int RunLatencyReport(const Options& options, std::ostream& out,
                     const LatencyProbeSettings& settings) {
  if (options.headless) {
    eng::log::Error(
        "--latency measures the window build; without a display run it with "
        "SDL_VIDEODRIVER=offscreen");
    return 2;
  }
  namespace fs = std::filesystem;
  // The process id keeps reports running at the same time out of each other's folders.
  const fs::path scratch =
      fs::temp_directory_path() / ("vireon-latency-" + std::to_string(getpid()));
  std::error_code ec;
  fs::create_directories(scratch, ec);
  Options o = options;
  // With a data folder of its own, the run neither reads nor changes the player's saved
  // preferences.
  o.dataDir = (scratch / "data").string();
  o.scene = (scratch / "LatencyProbe.json").string();
  o.level.clear();
  std::string error;
  int code = 0;
  if (!LatencyProbe::WriteScene(o.scene, error)) {
    eng::log::Error("--latency: {}", error);
    code = 1;
  } else {
    // The App lives in this inner block so that it has shut down before its data folder is removed
    // below.
    App app(o);
    LatencyReport report;
    if (!app.Boot()) {
      code = 1;
    } else if (!LatencyProbe::Run(app, settings, report, error)) {
      eng::log::Error("--latency: {}", error);
      code = 1;
    } else {
      LatencyProbe::Print(report, out);
    }
  }
  fs::remove_all(scratch, ec);
  return code;
}

}  // namespace vireon

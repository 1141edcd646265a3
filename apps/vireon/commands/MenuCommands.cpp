// Driver commands of the boot and the main menu: waiting for a panel or a level download,
// the boot's fill time, and the main panel's state.
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "apps/vireon/App.h"
#include "apps/vireon/Driver.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/boot/Loading.h"
#include "game/core/GameConfig.h"
#include "game/level/GameManager.h"
#include "game/net/DownloadManager.h"
#include "game/net/NetworkTool.h"
#include "game/panels/MainPanel.h"
#include "game/ui/TipsEff.h"
#include "game/ui/UIManager.h"

namespace vireon {
namespace {

bool PanelType(const std::string& name, UIType& out) {
  if (UITypeFromName(name, out)) return true;
  for (int i = 0; i < kUITypeCount; ++i)
    if (UInames[i] == name) {
      out = static_cast<UIType>(i);
      return true;
    }
  return false;
}

bool Seconds(const DriverArgs& a, size_t index, double fallback, double& out, std::string& error) {
  out = fallback;
  if (a.size() <= index) return true;
  try {
    out = std::stod(a[index]);
  } catch (const std::exception&) {
    error = "not a number of seconds: '" + a[index] + "'";
    return false;
  }
  return true;
}

// Runs frames until `done` holds, at most `seconds` of wall time (downloads and scene loads
// take real time; frames keep their fixed step).
bool RunUntil(App& app, double seconds, const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() +
                      std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    app.Frame();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// Taken while the program's statics start, before main: the start of the process.
const std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();

MainPanel* Main() {
  if (!UIManager::HasInstance()) return nullptr;
  return dynamic_cast<MainPanel*>(UIManager::Instance()->Panel(UIType::MAINPANEL));
}

bool Shown(const eng::GameObject* g) {
  return g && g->activeInHierarchy();
}

}  // namespace

VIREON_DRIVER_COMMANDS(RegisterMenuCommands) {
  // await panel NAME [SECONDS]: frames until that panel is up (MainPanel or MAINPANEL).
  // await download TASK [SECONDS]: frames until the level's download has ended.
  Driver::AddCommand("await", [](DriverContext& c, const DriverArgs& a, std::string& error) {
    if (a.size() < 2 || (a[0] != "panel" && a[0] != "download")) {
      error = "usage: await panel NAME [SECONDS] | await download TASK [SECONDS]";
      return false;
    }
    double seconds = 0;
    if (!Seconds(a, 2, 30, seconds, error)) return false;
    if (a[0] == "panel") {
      UIType type;
      if (!PanelType(a[1], type)) {
        error = "no panel named '" + a[1] + "'";
        return false;
      }
      if (RunUntil(c.app, seconds, [type] {
            return UIManager::HasInstance() && UIManager::Instance()->IsActive(type);
          }))
        return true;
      error = "the panel " + a[1] + " did not show within " + std::to_string(seconds) + " s";
      return false;
    }
    const std::string& task = a[1];
    if (RunUntil(c.app, seconds, [&] { return DownloadManager::TaskMap().count(task) == 0; }))
      return true;
    error = "the download of '" + task + "' is still running";
    return false;
  });

  // sleep MS: wall time passes and no frame runs (a download or a server moves on meanwhile).
  Driver::AddCommand("sleep", [](DriverContext&, const DriverArgs& a, std::string& error) {
    double ms = 0;
    if (a.size() != 1 || !Seconds(a, 0, 0, ms, error) || ms < 0 || ms > 600000) {
      if (error.empty()) error = "usage: sleep MS (0 to 600000)";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int64_t>(ms)));
    return true;
  });

  // boot fill SECONDS: the boot screen's first fill (before the boot scene's first frame).
  Driver::AddCommand("boot", [](DriverContext&, const DriverArgs& a, std::string& error) {
    double seconds = 0;
    if (a.size() != 2 || a[0] != "fill" || !Seconds(a, 1, 7, seconds, error) || seconds < 0) {
      if (error.empty()) error = "usage: boot fill SECONDS";
      return false;
    }
    Loading::fillSeconds = static_cast<float>(seconds);
    return true;
  });

  // dump boot: milliseconds since the process started and frames run (the boot benchmark
  // dumps it once the main panel is up).
  Driver::AddDump(
      "boot", [](DriverContext&, const DriverArgs&, std::string&) -> std::optional<std::string> {
        const double ms = std::chrono::duration<double, std::milli>(
                              std::chrono::steady_clock::now() - g_processStart)
                              .count();
        return nlohmann::json({{"ms", ms}, {"frame", eng::Time::frameCount}}).dump();
      });

  // dump cpu: processor time of the whole process (every thread: the software rasteriser's
  // too) and wall time since it started, for measuring a stretch of frames side by side.
  Driver::AddDump(
      "cpu", [](DriverContext&, const DriverArgs&, std::string&) -> std::optional<std::string> {
        rusage use{};
        getrusage(RUSAGE_SELF, &use);
        auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
        const double wall = std::chrono::duration<double, std::milli>(
                                std::chrono::steady_clock::now() - g_processStart)
                                .count();
        return nlohmann::json({{"cpuMs", ms(use.ru_utime) + ms(use.ru_stime)},
                               {"wallMs", wall},
                               {"frame", eng::Time::frameCount}})
            .dump();
      });

  Driver::AddDump(
      "menu",
      [](DriverContext&, const DriverArgs&, std::string& error) -> std::optional<std::string> {
        MainPanel* p = Main();
        nlohmann::json j;
        GameManager* gm = GameManager::Instance();
        j["curLevelID"] = gm->curLevelID;
        j["internet"] = NetworkTool::INTERNET_CONNECTION;
        nlohmann::json tasks = nlohmann::json::array();
        for (const auto& [name, d] : DownloadManager::TaskMap()) tasks.push_back(name);
        j["downloads"] = tasks;
        // The toast showing now, if any.
        j["tip"] = nullptr;
        if (TipsEff::HasInstance())
          if (eng::GameObject* tip = TipsEff::Instance()->Tips.get(); tip && tip->activeSelf())
            if (eng::Text* t = tip->GetComponentInChildren<eng::Text>()) j["tip"] = t->text;
        if (!p) {
          j["panel"] = nullptr;
          return j.dump();
        }
        auto child = [](eng::GameObject* node, const char* path) -> eng::GameObject* {
          if (!node) return nullptr;
          eng::Transform* t = node->transform().Find(path);
          return t ? &t->gameObject() : nullptr;
        };
        auto textOf = [](eng::GameObject* g) -> std::string {
          auto* t = g ? g->GetComponent<eng::Text>() : nullptr;
          return t ? t->text : "";
        };
        eng::GameObject* start = p->StartBtn.get();
        nlohmann::json m;
        m["active"] = p->gameObject()->activeSelf();
        m["state"] = p->waiting() ? "waiting" : (Shown(p->MainNode.get()) ? "menu" : "none");
        m["curLv"] = p->curLv;
        m["start"] = Shown(start);
        m["lock"] = Shown(child(start, "Image"));
        m["startText"] = textOf(child(start, "Text"));
        m["loadBtn"] = p->loadBtn.get() && Shown(&p->loadBtn->gameObject());
        m["loadIcon"] = p->loadIcon.get() && Shown(&p->loadIcon->gameObject());
        m["loadText"] = p->loadText.get() && Shown(p->loadText->gameObject())
                            ? nlohmann::json(p->loadText->text)
                            : nlohmann::json(nullptr);
        m["unlockBox"] = Shown(p->UnlockNode.get());
        m["unlockTitle"] = textOf(child(p->UnlockNode.get(), "Box/title"));
        m["guideInteractable"] = p->GuideBtn.get() && p->GuideBtn->interactable;
        m["dialRed"] = Shown(child(p->DialBtn.get(), "red"));
        m["achieveRed"] = Shown(child(p->AchieveBtn.get(), "red"));
        m["autoText"] = p->autoText.get() ? p->autoText->text : "";
        nlohmann::json dots = nlohmann::json::array();
        if (eng::Transform* g = p->BtnGroup.get())
          for (int i = 0; i < g->childCount(); ++i)
            dots.push_back(g->GetChild(i)->childCount() > 0 &&
                           g->GetChild(i)->GetChild(0)->gameObject().activeSelf());
        m["dots"] = dots;
        j["panel"] = m;
        (void)error;
        return j.dump();
      });
}

}  // namespace vireon

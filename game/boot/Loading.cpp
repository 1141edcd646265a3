/*
 * Runs the boot scene from the player record to the first panel. Awake fills the record before
 * creating the service root; Start settles the content version, blocking while it fetches, then
 * starts the Fill coroutine, which ends by starting SceneSequence. That second coroutine loads
 * "Main" held back from activation, and a delayed call to OpeningStep releases it, tries the
 * opening ad and shows a panel. They share the store pointer, which has to be set before Awake,
 * and the load operation.
 */
#include "game/boot/Loading.h"

#include <cmath>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/platform/Input.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "game/ads/AdController.h"
#include "game/audio/AudioManager.h"
#include "game/core/GameConfig.h"
#include "game/core/SDKManager.h"
#include "game/core/TimeUtil.h"
#include "game/level/GameManager.h"
#include "game/net/DownloadMgr.h"
#include "game/progress/DataManager.h"
#include "game/progress/PlayerLocalData.h"
#include "game/ui/UIManager.h"

namespace vireon {
namespace {

namespace fs = std::filesystem;

eng::PrefsStore* g_store = nullptr;

// The version document as a JSON object with a "version" string, or nothing. Anything else
// (a captive portal's page, "[1,2,3]", a file past the cap) is set aside beside it, so the next
// look finds no document and fetches it again.
std::optional<nlohmann::json> ReadVersionFile() {
  const std::string path = GameConfig::versionPatch();
  std::optional<std::string> text =
      eng::Files::ReadFile(path, static_cast<size_t>(Loading::kMaxVersionBytes));
  // No text becomes a discarded value, and parse is told not to throw, so a missing file and
  // malformed JSON both fail the one object test below.
  nlohmann::json doc = text ? nlohmann::json::parse(*text, nullptr, false)
                            : nlohmann::json(nlohmann::json::value_t::discarded);
  auto version = doc.is_object() ? doc.find("version") : doc.end();
  if (doc.is_object() && version != doc.end() && version->is_string()) return doc;
  std::error_code ec;
  if (fs::exists(path, ec)) {
    // An earlier .bad copy goes first, so at most one is kept. The error_code overloads keep a
    // file system failure from throwing during the boot.
    const std::string aside = path + ".bad";
    fs::remove(aside, ec);
    fs::rename(path, aside, ec);
    eng::log::Warn(
        "the version document {} is not an object with a \"version\" string; set "
        "aside to {}, fetched again",
        path, aside);
  }
  return std::nullopt;
}

// bundleLength holds JSON text, not a parsed number: 120 becomes the text 120, while a string
// keeps its quotes. A document without the key gives "null", the same text an explicit JSON null
// would give.
void TakeBundleLength(const nlohmann::json& doc) {
  auto it = doc.find("bundleLength");
  GameManager::Instance()->bundleLength = it == doc.end() ? "null" : it->dump();
}

// The synchronous fetch of the version file, each attempt's steps cut off after
// kVersionStepMs so a server that accepts and never answers holds the loading screen for at
// most the three attempts' size request and transfer (6 s).
bool FetchVersionFile() {
  auto unit = std::make_shared<DownloadUnit>();
  unit->name = "version";
  unit->downUrl = GameConfig::versionURL();
  unit->savePath = GameConfig::versionPatch();
  unit->deadlineMs = Loading::kVersionStepMs;
  unit->maxBytes = Loading::kMaxVersionBytes;
  std::error_code ec;
  fs::create_directories(fs::path(unit->savePath).parent_path(), ec);
  return DownloadMgr::Instance().DownloadSync(unit);
}

void FetchAndTake() {
  if (!FetchVersionFile()) {
    eng::log::Info("下载出错:等下次启动再下载");
    return;
  }
  if (auto doc = ReadVersionFile()) TakeBundleLength(*doc);
}

}  // namespace

void Loading::SetStore(eng::PrefsStore* store) {
  g_store = store;
}

void Loading::Fields(eng::FieldList& f) {
  f("progerss", progerss)("percent", percent)("screen", screen)("isDoFill", isDoFill);
}

void Loading::Awake() {
  // The record first: the services read its terms flags when they start.
  if (!PlayerLocalData::Loaded()) {
    if (g_store)
      PlayerLocalData::PullData(*g_store);
    else
      eng::log::Error("Loading: no preferences store to read the player record from");
  }
  if (!SDKManager::rootObject()) world().CreateObject("SDKManager")->AddComponent<SDKManager>();
}

void Loading::Start() {
  eng::Input::Main().SetMultiTouchEnabled(false);
  if (DataManager* tables = DataManager::Instance(); tables && tables->taskDatas.empty())
    tables->LoadTaskList();
  CheckContentVersion();
  // The main-thread queue is the app's and drains every frame; SDL keeps the screen awake
  // while its window is open.
  GameManager* gm = GameManager::Instance();
  if (PlayerLocalData::Loaded()) {
    gm->curLevelID = PlayerLocalData::ModifCurrentLevel(0);
    // A level outside 0 to LevelCount() - 1 falls back to 0; with 20 levels, a stored 20 or -1
    // opens level 0. Without a loaded record this block is skipped and the managers keep their own
    // values.
    if (gm->curLevelID < 0 || gm->curLevelID >= GameConfig::LevelCount()) gm->curLevelID = 0;
    AudioManager* audio = AudioManager::Instance();
    audio->turnBGM = PlayerLocalData::GetOpenBGM();
    audio->turnSound = PlayerLocalData::GetOpenSound();
  }
  StartCoroutine(Fill());
}

void Loading::Update() {
  if (!isDoFill) return;
  eng::Image* bar = progerss.get();
  eng::Text* label = percent.get();
  if (bar && label)
    label->text = std::to_string(static_cast<int>(std::floor(bar->fillAmount * 100.0f))) + "%";
}

// Ends in one of three ways: a readable document of the build's version is kept and used; a
// missing or unusable one is fetched; one of another version is deleted with the levels' files
// before the fetch.
void Loading::CheckContentVersion() {
  const std::string local = GameConfig::versionPatch();
  if (!fs::exists(local)) {
    FetchAndTake();
    return;
  }
  std::optional<nlohmann::json> doc = ReadVersionFile();
  if (!doc) {
    FetchAndTake();
    return;
  }
  const std::string version = doc->find("version")->get<std::string>();
  eng::log::Info("本地资源版本: {} ,线上资源版本: {}", version, GameConfig::resVersion);
  if (version == GameConfig::resVersion) {
    TakeBundleLength(*doc);
    return;
  }
  std::error_code ec;
  fs::remove(local, ec);
  fs::remove(local + ".temp", ec);
  for (int level = 0; level < GameConfig::LevelCount(); ++level) {
    const std::string path = GameConfig::saveDataURL() + GameConfig::ContentFileName(level);
    // A partial file of the old version would be resumed into a corrupt one.
    if (fs::remove(path + ".temp", ec)) eng::log::Info("删除本地资源: {}.temp", path);
    // The finished file is tested only after the partial one is removed, because a level may have
    // a .temp and nothing else.
    if (!fs::exists(path)) continue;
    fs::remove(path, ec);
    eng::log::Info("删除本地资源: {}", path);
  }
  FetchAndTake();
}

eng::Coroutine Loading::Fill() {
  eng::Image* bar = progerss.get();
  if (bar) {
    const float from = bar->fillAmount;
    // The bar moves by elapsed time, not by load progress: from 0, 3.5 of 7 seconds gives 0.5.
    // With fillSeconds at 0 the loop is skipped and the bar is filled at once.
    float t = 0;
    while (t < fillSeconds) {
      bar->fillAmount = from + (1.0f - from) * (t / fillSeconds);
      co_await eng::NextFrame{};
      t += eng::Time::deltaTime;
    }
    bar->fillAmount = 1.0f;
  }
  isDoFill = false;
  if (eng::Text* label = percent.get()) label->text = "100%";
  StartCoroutine(SceneSequence());
}

eng::Coroutine Loading::SceneSequence() {
  eng::log::Info(">>>>>>>>>>>>>>>>>>>LoadScene()");
  if (eng::SceneManager* scenes = eng::SceneManager::Current()) {
    mainLoad_ = scenes->LoadSceneAsync("Main");
    if (mainLoad_) mainLoad_->allowSceneActivation = false;
  }
  co_await eng::WaitSeconds{0.25f};
  // The bar is already full; the second fill only paces the opening.
  eng::Handle<Loading> self(this);
  // The call may come after this component is gone, so it holds a handle and checks it instead of
  // capturing this. It is due about 1.25 seconds after the fill, while the loop below first looks
  // at about 0.5 seconds.
  eng::TweenManager::Default().DelayedCall(1.0f, [self] {
    if (Loading* l = self.get()) l->OpeningStep();
  });
  while (true) {
    co_await eng::WaitSeconds{0.25f};
    if (mainLoad_ && (mainLoad_->progress >= 0.9f || mainLoad_->isDone)) {
      if (eng::GameObject* s = screen.get()) s->SetActive(false);
      co_return;
    }
    // Without an operation, or after a failed one, polling stops and the loading screen is left
    // active.
    if (!mainLoad_ || mainLoad_->failed) co_return;
  }
}

void Loading::OpeningStep() {
  if (opened_) return;
  opened_ = true;
  if (mainLoad_) mainLoad_->allowSceneActivation = true;
  if (!mainLoad_ || mainLoad_->failed)
    eng::log::Error("Loading: the menu scene \"Main\" did not load");
  TryOpeningAd();
  ShowFirstPanel();
}

void Loading::TryOpeningAd() {
  if (!PlayerLocalData::ModifIsProtocolNew(false) && !PlayerLocalData::ModifIsProtocol(false))
    return;
  eng::log::Info(">>>>>>>>Try to show app open ads or inters..................");
  AdController* ads = AdController::Instance();
  if (!ads) return;
  // The interstitial is a fallback, tried only when the app-open ad reports that it did not show,
  // so one start does not show both.
  if (ads->ShowAppOpenAd()) {
    eng::log::Info("Show appopenads at the beginning.");
  } else if (ads->IsInterstitialLoaded()) {
    eng::log::Info("Show interstitial at the beginning.");
    ads->_ShowInterstitialAd([](bool, AdType) {});
  }
}

void Loading::ShowFirstPanel() {
  UIManager* ui = UIManager::Instance();
  if (PlayerLocalData::ModifNewPlayer(true)) {
    ui->ShowPanel(UIType::NORICEPANEL, true);
    return;
  }
  ui->ShowPanel(UIType::USERDATAPANEL, false);
  UIType first = UIType::SIGNPANEL;
  const std::vector<int64_t>& signs = PlayerLocalData::ModifSignRate(0);
  if (!signs.empty()) {
    const int64_t now = TimeUtil::GetCurrentTime();
    // A last sign-in made today puts the next day's beginning ahead of now, so the main panel
    // opens. One from yesterday or earlier leads to the sign-in panel, and if seven or more
    // entries are stored the list is reset first.
    if (TimeUtil::GetTomorrowBegin(signs.back()) >= now) {
      first = UIType::MAINPANEL;
    } else if (signs.size() >= 7) {
      PlayerLocalData::ResetSignRate();  // a new sign-in week begins
    }
  }
  ui->ShowPanel(first, true);
  eng::log::Info("Show interstitial>>>>>>>>>>>>>in loading");
}

void RegisterBootComponents() {
  eng::ComponentRegistry::Get().Register<Loading>();
}

}  // namespace vireon

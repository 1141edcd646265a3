/*
 * Lets the player browse a music folder, a chosen folder or the songs already imported, and import
 * or remove one. The tab flags decide what Rescan loads into the lists, rowTexts turns the lists
 * into labels, and Refresh draws them with the state of SongImports. Click handlers change that
 * state first and call Refresh last. One page instance is kept in gCurrent and reused, and hooks
 * set at start-up let file drops, the back key and ended imports reach it.
 */
#include "game/panels/MyMusicPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneFormat.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"
#include "engine/io/Paths.h"
#include "engine/io/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/mymusic/MySongs.h"
#include "game/mymusic/SongImports.h"
#include "game/panels/PanelKit.h"
#include "game/ui/TipsEff.h"
#include "game/ui/UIManager.h"

namespace vireon {
namespace {

constexpr const char* kTemplate = "UIPanel/MyMusicPanel/MyMusicPanel";
constexpr const char* kBootScene = "Loading";  // its loading screen draws over every panel

// Stays set while the page is hidden, so Open can show the same instance again; only OnDestroy
// clears it.
MyMusicPanel* gCurrent = nullptr;

// What the player reads while a stage runs.
std::string StageText(const std::string& stage) {
  if (stage == "reading") return "Reading the file";
  if (stage == "decoding") return "Decoding the song";
  if (stage == "analysing") return "Finding the beats";
  if (stage == "generating") return "Building the track";
  if (stage == "encoding") return "Encoding the song";
  if (stage == "writing") return "Saving the level";
  return "Importing";
}

// An empty result means there is nothing to report, as for an idle or running import; callers test
// for it before showing the text.
std::string FinishedText(const SongImports::Status& st) {
  if (st.state == "done") return "\"" + st.title + "\" is ready: it follows the six levels";
  if (st.state == "cancelled") return "Import cancelled";
  if (st.state == "failed") return st.error;  // often begins with the file name: kept as it is
  return {};
}

// A null transform is skipped, here and in SetSprite, so the result of Find can be passed in
// unchecked.
void SetText(eng::Transform* t, const std::string& value) {
  if (!t) return;
  if (auto* text = t->gameObject().GetComponent<eng::Text>()) text->text = value;
}

void SetSprite(eng::Transform* t, const std::string& sprite) {
  if (!t) return;
  if (auto* img = t->gameObject().GetComponent<eng::Image>()) img->sprite = sprite;
}

// A folder for the player's eyes: the home folder as "~".
std::string Shown(const std::filesystem::path& folder) {
  const char* home = std::getenv("HOME");
  std::string s = folder.string();
  // With a home of "/home/ann", "/home/ann/Music" becomes "~/Music"; a path elsewhere, or an unset
  // HOME, leaves the text whole.
  if (home && *home && s.rfind(home, 0) == 0) s = "~" + s.substr(std::string(home).size());
  return s;
}

// Hooks: a drop opens the page; an ended import shows a toast and refreshes the page.
const bool kHooked = [] {
  // These hooks are registered once, while kHooked is initialised, and look the page up when they
  // run, so they need no page to exist yet.
  SongImports::SetPageOpener([] { MyMusicPanel::Open(); });
  UIManager::AddBackKeyTaker([] {
    // The pointer is fetched before closing, because Current() gives null for a closed page and
    // the key press would then be reported as not taken.
    MyMusicPanel* page = MyMusicPanel::Current();
    if (page) page->onCloseClick();
    return page != nullptr;
  });
  SongImports::SetOnFinished([](const SongImports::Status& st) {
    const std::string text = FinishedText(st);
    if (!text.empty())
      if (TipsEff* tips = TipsEff::Instance()) tips->ShowTipsPanel(text);
    if (MyMusicPanel* page = MyMusicPanel::Current()) page->RefreshUI();
  });
  return true;
}();

}  // namespace

MyMusicPanel* MyMusicPanel::Open() {
  if (eng::SceneManager* scenes = eng::SceneManager::Current();
      scenes && scenes->activeSceneName() == kBootScene) {
    eng::log::Warn("my music: not while the game is starting");
    return nullptr;
  }
  if (!gCurrent) {
    UIManager* ui = UIManager::HasInstance() ? UIManager::Instance() : nullptr;
    if (!ui || !eng::Resources::Shared().Exists(kTemplate)) {
      eng::log::Warn("my music: no panel manager or no template {}", kTemplate);
      return nullptr;
    }
    eng::GameObject* tpl = eng::LoadPrefab(ui->world(), kTemplate);
    if (!tpl) return nullptr;
    eng::GameObject* copy = ui->world().Instantiate(*tpl, ui->transform());
    // Awake stores the same pointer, but cannot be relied on here since the copy is still
    // inactive.
    gCurrent = copy->GetComponent<MyMusicPanel>();  // the template starts inactive
    if (!gCurrent) {
      eng::log::Error("my music: {} carries no MyMusicPanel", kTemplate);
      ui->world().DestroyImmediate(copy);
      return nullptr;
    }
  }
  if (gCurrent) {
    // Runs for a reused page as well, so a drop on a page already open rescans and may switch its
    // tab.
    gCurrent->OnShow(true);
    // Moves the page to the last place among its siblings at once instead of waiting for the next
    // frame.
    gCurrent->LateUpdate();
  }
  return gCurrent;
}

// Null for a hidden page even though gCurrent still points to it, so callers treat hidden and
// absent alike.
MyMusicPanel* MyMusicPanel::Current() {
  return gCurrent && gCurrent->gameObject()->activeSelf() ? gCurrent : nullptr;
}

void MyMusicPanel::Fields(eng::FieldList& f) {
  UIBase::Fields(f);
  f("Folder", Folder)("List", List)("PageText", PageText)("Difficulty", Difficulty);
  f("ImportBtn", ImportBtn)("RemoveBtn", RemoveBtn)("Progress", Progress)("Status", Status);
}

void MyMusicPanel::Awake() {
  (void)kHooked;
  gCurrent = this;
  RegisterHandler("onRowClick", [this](std::string_view arg) {
    onRowClick(std::atoi(std::string(arg).c_str()));
  });
  RegisterHandler("onPageClick", [this](std::string_view arg) {
    onPageClick(std::atoi(std::string(arg).c_str()));
  });
  RegisterHandler("onFolderClick", [this](std::string_view arg) { onFolderClick(arg); });
  RegisterHandler("onDifficultyClick", [this](std::string_view arg) { onDifficultyClick(arg); });
  RegisterHandler("onImportClick", [this] { onImportClick(); });
  RegisterHandler("onCancelClick", [this] { onCancelClick(); });
  RegisterHandler("onRemoveClick", [this] { onRemoveClick(); });
  RegisterHandler("onCloseClick", [this] { onCloseClick(); });
  RegisterHandler("HidePanel", [this] { onCloseClick(); });
}

void MyMusicPanel::OnDestroy() {
  // The test keeps a page that is being destroyed from clearing the pointer to another one that
  // has since taken its place.
  if (gCurrent == this) gCurrent = nullptr;
}

void MyMusicPanel::OnShow(bool animation) {
  UIBase::OnShow(animation);
  // The chosen folder's tab when one was just chosen (a folder dropped), or when there is no
  // music folder.
  const std::filesystem::path chosen = SongImports::chosenFolder();
  // A folder picked since the last OnShow differs from lastChosen_ and opens its tab once. Shown
  // again with the same folder, the page starts on the music tab, unless MusicDir() is empty.
  chosenTab_ = !chosen.empty() && (chosen != lastChosen_ || eng::Paths::MusicDir().empty());
  importsTab_ = false;
  lastChosen_ = chosen;
  Rescan();
  SetStatus(SongImports::Running() ? "" : "Pick a song, or drop one on the window");
  Refresh();
}

void MyMusicPanel::RefreshUI() {
  // Rescan drops the selection and goes back to the first page, so the file tabs, whose list an
  // import does not add to, keep theirs.
  if (importsTab_) Rescan();  // an import ended: the list has it
  Refresh();
  const std::string text = FinishedText(SongImports::status());
  if (!text.empty() && !SongImports::Running()) SetStatus(text);
}

void MyMusicPanel::HidePanel() {
  onCloseClick();
}

void MyMusicPanel::LateUpdate() {
  eng::Transform& t = *transform();
  // The position is compared first so that the order is changed only when another sibling has come
  // after this one.
  if (eng::Transform* parent = t.parent();
      parent && t.GetSiblingIndex() != parent->childCount() - 1)
    t.SetSiblingIndex(parent->childCount() - 1);
}

void MyMusicPanel::Update() {
  const bool running = SongImports::Running();
  // The second test gives one more Refresh on the frame after an import stops. wasRunning_ must be
  // updated after it, because Refresh reads the old value to decide whether to write the closing
  // message.
  if (running || running != wasRunning_) Refresh();
  wasRunning_ = running;
}

// Fills either files_ or imports_ and empties the other, which lets one index serve both lists.
// importsTab_ wins over chosenTab_. The selection, the page and a pending removal refer to the old
// list, so they are reset.
void MyMusicPanel::Rescan() {
  const std::filesystem::path next =
      chosenTab_ ? SongImports::chosenFolder() : eng::Paths::MusicDir();
  folder_ = importsTab_ ? std::filesystem::path() : next;
  files_ = importsTab_ ? std::vector<std::filesystem::path>() : SongImports::ListSongs(folder_);
  imports_ = importsTab_ ? MySongs::Songs() : std::vector<ImportedSong>();
  selected_ = -1;
  page_ = 0;
  removeAsked_ = false;
}

std::string MyMusicPanel::statusText() const {
  eng::Transform* s = Status.get();
  auto* t = s ? s->gameObject().GetComponent<eng::Text>() : nullptr;
  return t ? t->text : std::string();
}

void MyMusicPanel::SetStatus(const std::string& text) {
  SetText(Status.get(), text);
}

// The order matches the index used by selected_: since one of the two lists is empty, entry i here
// is also entry i of the list that is filled.
std::vector<std::string> MyMusicPanel::rowTexts() const {
  std::vector<std::string> out;
  for (const auto& song : imports_) out.push_back(song.title + " (" + song.difficulty + ")");
  for (const auto& file : files_) {
    std::error_code ec;
    const std::filesystem::path rel = std::filesystem::relative(file, folder_, ec);
    // Songs in subfolders show their path below folder_; if that cannot be worked out, the bare
    // file name is used.
    out.push_back(ec || rel.empty() ? file.filename().string() : rel.string());
  }
  return out;
}

void MyMusicPanel::onRowClick(int row) {
  PanelKit::Tap();
  // Rows are numbered within the page: row 2 on page_ 1 is index kRows + 2. The row is checked as
  // well as the index, since a row past kRows would reach into the next page.
  const int index = page_ * kRows + row;
  const std::vector<std::string> rows = rowTexts();
  if (row < 0 || row >= kRows || index >= static_cast<int>(rows.size())) return;
  selected_ = index;
  // Picking a row withdraws a removal that was asked for but not confirmed, so the second press
  // cannot hit a different song.
  removeAsked_ = false;
  SetStatus(importsTab_ ? rows[static_cast<size_t>(index)]
                        : files_[static_cast<size_t>(index)].filename().string());
  Refresh();
}

void MyMusicPanel::onRemoveClick() {
  PanelKit::Tap();
  if (!importsTab_ || selected_ < 0 || selected_ >= static_cast<int>(imports_.size())) {
    SetStatus("Pick a song first");
    return;
  }
  const ImportedSong song = imports_[static_cast<size_t>(selected_)];
  // Built before the removal because the last message still needs it after Rescan has replaced
  // imports_.
  const std::string name = "\"" + song.title + "\" (" + song.difficulty + ")";
  // The first press only asks and the second removes. A new selection, a Rescan or a failed
  // removal makes the next press ask again.
  if (!removeAsked_) {
    removeAsked_ = true;
    SetStatus("Remove " + name + "? Press Remove again");
    return;
  }
  std::string error;
  const auto difficulty = ImportIndex::ParseDifficulty(song.difficulty);
  if (!difficulty || !SongImports::Remove(song.digest, *difficulty, error)) {
    // If the difficulty name does not parse, Remove is not called and error stays empty, hence the
    // fixed text.
    SetStatus(error.empty() ? "It could not be removed" : error);
    removeAsked_ = false;
    return;
  }
  Rescan();
  SetStatus(name + " removed; its best stays if you import it again");
  Refresh();
}

void MyMusicPanel::onPageClick(int step) {
  PanelKit::Tap();
  const int pages = std::max(1, (static_cast<int>(files_.size()) + kRows - 1) / kRows);
  page_ = std::clamp(page_ + (step < 0 ? -1 : 1), 0, pages - 1);
  Refresh();
}

// Any name other than "chosen" or "imports" selects the music tab. Rescan has to come before the
// messages, which depend on the lists and folder it loads.
void MyMusicPanel::onFolderClick(std::string_view which) {
  PanelKit::Tap();
  chosenTab_ = which == "chosen";
  importsTab_ = which == "imports";
  Rescan();
  if (importsTab_)
    SetStatus(imports_.empty() ? "No songs imported yet" : "Pick a song to remove it");
  else if (chosenTab_ && folder_.empty())
    SetStatus("Drop a folder on the window to choose it");
  else
    SetStatus(files_.empty() ? "" : "Pick a song, or drop one on the window");
  Refresh();
}

void MyMusicPanel::onDifficultyClick(std::string_view which) {
  PanelKit::Tap();
  // An unknown name leaves the difficulty as it was.
  if (auto d = ImportIndex::ParseDifficulty(which)) SongImports::SetDifficulty(*d);
  Refresh();
}

void MyMusicPanel::onImportClick() {
  PanelKit::Tap();
  // files_ is empty on the imports tab, so this also refuses an index that belongs to an imported
  // song.
  if (selected_ < 0 || selected_ >= static_cast<int>(files_.size())) {
    SetStatus("Pick a song first");
    return;
  }
  std::string error;
  if (!SongImports::Start(files_[static_cast<size_t>(selected_)], SongImports::difficulty(), error))
    SetStatus(error);
  else
    SetStatus("");
  Refresh();
}

void MyMusicPanel::onCancelClick() {
  PanelKit::Tap();
  // The page is not changed here; Update goes on redrawing it for as long as the import counts as
  // running.
  SongImports::Cancel();
}

// The page is deactivated, not destroyed, so Open finds it again through gCurrent.
void MyMusicPanel::onCloseClick() {
  PanelKit::Tap();
  // An import goes on behind the menu; its toast says when it is done.
  gameObject()->SetActive(false);
}

// Draws everything from the current state and loads no list itself, so it can run every frame
// during an import; call Rescan first when the tab or its contents changed.
void MyMusicPanel::Refresh() {
  const SongImports::Status& st = SongImports::status();
  const bool running = SongImports::Running();
  // The folder tabs and the path listed.
  if (eng::Transform* f = Folder.get()) {
    const bool music = !chosenTab_ && !importsTab_;
    SetSprite(f->Find("MusicTab"), music ? "UI/btn_blue" : "UI/btn_grey");
    SetSprite(f->Find("ChosenTab"), chosenTab_ && !importsTab_ ? "UI/btn_blue" : "UI/btn_grey");
    SetSprite(f->Find("ImportsTab"), importsTab_ ? "UI/btn_blue" : "UI/btn_grey");
    SetText(f->Find("Path"), importsTab_ ? "The levels made of your songs"
                             : folder_.empty()
                                 ? (chosenTab_ ? "No folder chosen" : "No music folder")
                                 : Shown(folder_));
  }
  // The rows of this page.
  const std::vector<std::string> rows = rowTexts();
  // Rounds up: if kRows were 8, 17 rows would give (17 + 7) / 8 = 3 pages. No rows give 0, raised
  // to 1 so that the clamp below has a valid range and the label reads "1/1".
  const int pages = std::max(1, (static_cast<int>(rows.size()) + kRows - 1) / kRows);
  page_ = std::clamp(page_, 0, pages - 1);
  if (eng::Transform* list = List.get()) {
    for (int r = 0; r < kRows; ++r) {
      eng::Transform* row = list->Find("Row" + std::to_string(r));
      // The last page may be partly filled; rows whose index is past the end are hidden and not
      // read from the list.
      const int index = page_ * kRows + r;
      const bool shown = index < static_cast<int>(rows.size());
      PanelKit::Show(row, shown);
      if (!shown || !row) continue;
      SetText(row->Find("Text"), rows[static_cast<size_t>(index)]);
      SetSprite(row, index == selected_ ? "UI/btn_orange" : "UI/btn_grey");
    }
    eng::Transform* empty = list->Find("Empty");
    PanelKit::Show(empty, rows.empty());
    if (rows.empty())
      SetText(empty, importsTab_       ? "No songs imported yet"
                     : folder_.empty() ? "Drop a song on the window to import it"
                                       : "No OGG, FLAC, WAV or MP3 files here");
    PanelKit::Show(list->Find("PrevBtn"), pages > 1);
    PanelKit::Show(list->Find("NextBtn"), pages > 1);
    PanelKit::Show(PageText.get(), pages > 1);
  }
  SetText(PageText.get(), std::to_string(page_ + 1) + "/" + std::to_string(pages));
  // The difficulty chosen.
  const std::string chosen(ImportIndex::DifficultyName(SongImports::difficulty()));
  if (eng::Transform* d = Difficulty.get())
    for (const char* name : {"easy", "normal", "hard"})
      SetSprite(d->Find(name), chosen == name ? "UI/btn_orange" : "UI/btn_grey");
  // The button, or the progress of the import running.
  PanelKit::Show(Difficulty.get(), !importsTab_);
  // At most one of the two buttons shows, picked by the tab, and a running import replaces both
  // with its progress.
  PanelKit::Show(ImportBtn.get(), !running && !importsTab_);
  PanelKit::Show(RemoveBtn.get(), !running && importsTab_);
  PanelKit::Show(Progress.get(), running);
  if (eng::Transform* p = Progress.get()) {
    if (eng::Transform* fill = p->Find("Bar/Fill"))
      if (auto* img = fill->gameObject().GetComponent<eng::Image>())
        img->fillAmount = std::clamp(st.progress, 0.0f, 1.0f);
    SetText(p->Find("Stage"), StageText(st.stage) + " " + st.file + " " +
                                  std::to_string(static_cast<int>(st.progress * 100)) + "%");
  }
  // wasRunning_ limits this to the redraw around the end of an import; without it, each later
  // Refresh would overwrite messages such as the name of the song just picked.
  if (!running && st.state != "idle" && st.state != "running" && wasRunning_)
    SetStatus(FinishedText(st));
}

}  // namespace vireon

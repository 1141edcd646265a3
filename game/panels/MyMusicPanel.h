#pragma once
// The My music page, opened from the menu's "My music" button (or by a song dropped on the
// window): the song files of the music folder or of the chosen folder, six to a page; the three
// difficulties; "Make the level", then the import's progress bar with its stage and Cancel; a
// line for tips and errors. A finished import's level joins the carousel after the six levels.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game/mymusic/ImportIndex.h"
#include "game/ui/UIBase.h"

namespace vireon {

class MyMusicPanel : public UIBase {
  ENG_COMPONENT(MyMusicPanel)
 public:
  static constexpr int kRows = 6;

  eng::Handle<eng::Transform> Folder;      ///< the two folder tabs and the listed path
  eng::Handle<eng::Transform> List;        ///< rows "Row0".."Row5", "Empty", the pager
  eng::Handle<eng::Transform> PageText;    ///< "2/5"
  eng::Handle<eng::Transform> Difficulty;  ///< buttons "easy", "normal", "hard"
  eng::Handle<eng::Transform> ImportBtn;   ///< "Make the level"
  eng::Handle<eng::Transform> RemoveBtn;   ///< the imported tab's "Remove" (asks first)
  eng::Handle<eng::Transform> Progress;    ///< "Bar/Fill", "Stage", "CancelBtn"
  eng::Handle<eng::Transform> Status;      ///< tips and errors

  /// Opens the page over the menu (made from "UIPanel/MyMusicPanel/MyMusicPanel" on first use,
  /// under the panel manager). Null without a panel manager or template, or while the game is
  /// still starting.
  static MyMusicPanel* Open();
  /// The open page, if any.
  static MyMusicPanel* Current();

  void Fields(eng::FieldList& f) override;
  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  /// Stays the last panel drawn while open.
  void LateUpdate() override;
  void OnShow(bool animation) override;
  /// After an import ended: the page again, the outcome on the status line.
  void RefreshUI() override;
  void HidePanel() override;

  void onRowClick(int row);
  void onPageClick(int step);
  void onFolderClick(std::string_view which);
  void onDifficultyClick(std::string_view which);
  void onImportClick();
  void onCancelClick();
  /// The imported tab: the first press asks, the second removes the chosen import.
  void onRemoveClick();
  void onCloseClick();

  /// The folder listed now and its files (`dump mymusic`).
  const std::filesystem::path& folder() const { return folder_; }
  const std::vector<std::filesystem::path>& files() const { return files_; }
  int selected() const { return selected_; }
  int page() const { return page_; }
  bool chosenTab() const { return chosenTab_; }
  bool importsTab() const { return importsTab_; }
  /// The rows' texts of the whole list (files, or imports as "Title (difficulty)").
  std::vector<std::string> rowTexts() const;
  /// The status line's text.
  std::string statusText() const;

 private:
  void Rescan();
  void Refresh();
  void SetStatus(const std::string& text);

  std::filesystem::path folder_;
  std::vector<std::filesystem::path> files_;
  int selected_ = -1;  ///< index into files_
  int page_ = 0;
  bool chosenTab_ = false;
  bool importsTab_ = false;
  std::vector<ImportedSong> imports_;  ///< the imported tab's list
  bool removeAsked_ = false;           ///< Remove was pressed once for the selected import
  bool wasRunning_ = false;
  std::filesystem::path lastChosen_;  ///< the chosen folder when the page last opened
};

}  // namespace vireon

/*
 * Fills a fixed grid of entries from the list of promoted apps and opens the store page of the one
 * tapped. RefreshUI writes each entry's list position into its button's click string, and the
 * handler set in Awake parses it back for OnEntry. Both read PromotedGames::List() afresh, so a
 * position only has meaning against that list.
 */
#include "game/panels/MoreGamePanel.h"

#include <charconv>

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/EventManager.h"
#include "game/core/GameEvents.h"
#include "game/panels/PanelKit.h"
#include "game/panels/PromotedGames.h"
#include "game/ui/UIManager.h"

namespace vireon {
namespace {
void SetText(eng::Transform& at, std::string_view path, const std::string& text) {
  if (eng::Transform* t = at.Find(path))
    if (auto* label = t->gameObject().GetComponent<eng::Text>()) label->text = text;
}
}  // namespace

void MoreGamePanel::Fields(eng::FieldList& f) {
  UIBase::Fields(f);
  f("grid", grid);
}

void MoreGamePanel::Awake() {
  RegisterHandler("HidePanel", [this] { OnHidePanel(); });
  RegisterHandler("onEntryClick", [this](std::string_view arg) {
    // from_chars leaves index untouched when the text is no number, so a bad argument stays -1 and
    // OnEntry ignores it.
    int index = -1;
    std::from_chars(arg.data(), arg.data() + arg.size(), index);
    OnEntry(index);
  });
}

void MoreGamePanel::Update() {
  PanelKit::DrawOnTop(*transform());
}

void MoreGamePanel::RefreshUI() {
  PanelKit::DrawOnTop(*transform());
  eng::Transform* list = grid.get();
  if (!list) return;
  const std::vector<PromotedGames::Game> games = PromotedGames::List();
  const int count = static_cast<int>(games.size());
  int i = 0;
  for (eng::Transform* entry : list->children()) {
    const bool shown = i < count;
    PanelKit::Show(entry, shown);
    if (shown) {
      SetText(*entry, "nameText", games[i].name);
      SetText(*entry, "descripText", games[i].description);
      PromotedGames::Paint(*entry, i);
      if (auto* button = entry->gameObject().GetComponent<eng::Button>())
        button->onClick = {"onEntryClick:" + std::to_string(i)};
    }
    // Counts hidden entries too, so i stays equal to the child's position: with 3 apps and 5
    // children, entries 0 to 2 are filled and 3 and 4 hidden.
    ++i;
  }
  PanelKit::Show(transform()->Find("root/Empty"), count == 0);
}

void MoreGamePanel::OnEntry(int index) {
  const std::vector<PromotedGames::Game> games = PromotedGames::List();
  // The position comes from a button's text and the list is fetched again, so the range is checked
  // before indexing.
  if (index < 0 || index >= static_cast<int>(games.size())) return;
  PanelKit::Tap();
  PanelKit::OpenStorePage(games[index].packageName);
}

void MoreGamePanel::OnHidePanel() {
  PanelKit::Tap();
  UIManager* m = UIManager::Instance();
  m->HidePanel(UIType::MOREGAMEPANEL, true);
  m->ShowPanel(UIType::USERDATAPANEL, true);
  EventManager<MainSceneEvent, bool>::PostNotification(MainSceneEvent::MainShow, this, false);
}

}  // namespace vireon

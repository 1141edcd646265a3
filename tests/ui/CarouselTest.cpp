// The paged level carousel: the snap curve, edge stops, taps, release inertia and the choice of
// page, and the page labels.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneFormat.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "game/ui/FScrollPage.h"
#include "game/ui/ScenePage.h"
#include "game/ui/UISession.h"
#include "tests/ui/UiTestWorld.h"

namespace vireon {

// An empty panel type that the fixture registers before it loads the prefab.
class TestCarouselPanel : public UIBase {
  ENG_COMPONENT(TestCarouselPanel)
};

namespace {

struct CarouselTest : ::testing::Test {
  CarouselTest() {
    eng::ComponentRegistry::Get().Register<TestCarouselPanel>();
    // The session is shared by the whole process, so it is reset before and after each test to
    // keep unlocks and the current level from leaking between them.
    UISession::Get() = UISession{};
    std::ifstream in(std::string(VIREON_UI_FIXTURES) + "/CarouselPanel.json");
    std::stringstream text;
    text << in.rdbuf();
    // The JSON is written as a resource first because LoadPrefab looks it up by that same resource
    // path.
    w.WriteResource("UIPanel/CarouselPanel", text.str());
    eng::GameObject* tpl = eng::LoadPrefab(w.world, "UIPanel/CarouselPanel");
    panel = w.world.Instantiate(*tpl, UIManager::Instance()->transform());
    page = panel->GetComponentInChildren<FScrollPage>();
    w.Run(0.5f);  // the first snap settles
  }
  ~CarouselTest() override { UISession::Get() = UISession{}; }

  eng::RectTransform* Page(int i) { return page->ScollList.at(i).rectTransform.get(); }
  float FirstX() { return Page(0)->anchoredPosition().x; }
  /// Puts the pages so that the first one stands at x.
  void PlaceFirst(float x) {
    for (size_t i = 0; i < page->ScollList.size(); ++i)
      Page(int(i))->SetAnchoredPosition({x + 720.0f * i, 0});
  }

  testing::UiTestWorld w;
  eng::GameObject* panel = nullptr;
  FScrollPage* page = nullptr;
};

// The values fit 1 + 2.70158 (t - 1)³ + 1.70158 (t - 1)²: at 0.5 that is 1 - 0.3377 + 0.4254 =
// 1.0877. Times outside 0 to 1 are held at the ends, so a late frame cannot carry a page away from
// its goal.
TEST(CarouselCurve, BackOutRisesPastOneAndSettles) {
  struct Case {
    float t, p;
  };
  for (Case c : {Case{-0.5f, 0.0f}, Case{0.0f, 0.0f}, Case{0.25f, 0.8174f}, Case{0.5f, 1.0877f},
                 Case{0.6f, 1.0994f}, Case{0.75f, 1.0641f}, Case{1.0f, 1.0f}, Case{1.7f, 1.0f}})
    EXPECT_NEAR(FScrollPage::BackOut(c.t), c.p, 1e-3) << c.t;
}

// The title height follows from the 1280 units of the carousel: 1280 / 4 = 320.
TEST_F(CarouselTest, BuildsPagesSideBySideWithTheCentredOneLarger) {
  ASSERT_EQ(page->ScollList.size(), 6u);
  EXPECT_EQ(page->NowItemID, 0);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(Page(i)->anchoredPosition().x, 720.0f * i, 1e-3) << i;
  EXPECT_NEAR(Page(0)->transform()->localScale().x, 1.12f, 1e-5);
  EXPECT_NEAR(Page(1)->transform()->localScale().x, 1.0f, 1e-5);
  // The title sits a quarter of the carousel's height up.
  EXPECT_NEAR(
      page->ScollList[0].levelName->GetComponent<eng::RectTransform>()->anchoredPosition().y,
      320.0f, 1e-3);
}

// The stop looks at the position before the step, and 20 itself still moves. A step may therefore
// end beyond the limit: from 15 with a dx of 4 the page goes to 15 + 4 * 2.5 * 1.2167 = 27.17, and
// only the next outward step is dropped. Inward steps pass even from beyond the edge.
TEST_F(CarouselTest, EdgeStopsDropStepsPastTheEnds) {
  struct Case {
    float firstX, dx;
    bool moves;
  };
  // With the first page here, the sixth stands at -20, the mirror image of the limit at the other
  // end.
  const float lastEdge = -20.0f - 720.0f * 5;
  // The frame time is part of the expected gain, so it is fixed before both the expectation and
  // ApplyStep use it.
  eng::Time::deltaTime = 1.0f / 60.0f;
  const float gain = 2.0f * (1.1f - 0.5f) + eng::Time::deltaTime;
  for (Case c :
       {Case{25, 4, false}, Case{25, -4, true}, Case{15, 4, true}, Case{20, 4, true},
        Case{lastEdge - 1, -4, false}, Case{lastEdge - 1, 4, true}, Case{lastEdge + 1, -4, true}}) {
    PlaceFirst(c.firstX);
    page->ApplyStep({c.dx, 0});
    const float expected = c.moves ? c.firstX + c.dx * 2.5f * gain : c.firstX;
    EXPECT_NEAR(FirstX(), expected, 1e-3) << c.firstX << " " << c.dx;
  }
  PlaceFirst(0);
  // 100 * 2.5 = 250 is cut to 60, which the gain turns into 73.
  page->ApplyStep({100, 0});  // clamped to 60 before the gain
  EXPECT_NEAR(FirstX(), 60.0f * gain, 1e-3);
}

/// Presses at `at` (pixels), moves by `moves` one per frame, releases.
void Swipe(testing::UiTestWorld& w, glm::vec2 at, const std::vector<glm::vec2>& moves) {
  w.input.Press(at);
  w.Frame();
  for (glm::vec2 m : moves) {
    at += m;
    w.input.MoveTo(at);
    // A frame after each move makes the carousel see it as a drag step of its own instead of one
    // summed jump.
    w.Frame();
  }
  w.input.Release();
  w.Frame();
}

// Two pixels still count as a tap, which picks the page under the finger. Three make a drag, which
// picks the page nearest the centre: page 0, about 220 away, against page 1, about 500 away.
TEST_F(CarouselTest, ATapWithinTwoPixelsCentresTheTappedPage) {
  struct Case {
    float move;
    int centred;
  };
  for (Case c : {Case{0, 1}, Case{2, 1}, Case{3, 0}}) {
    // Page 0 covers the left of the screen, page 1 the right from x = 500.
    PlaceFirst(-220);
    page->ScollList[0].lastpostion = page->ScollList[0].postion = {-220, 0};
    // PlaceFirst moves only the rectangles. The positions the carousel keeps for itself are set to
    // match, as if the pages had come to rest there.
    for (int i = 0; i < 6; ++i)
      page->ScollList[i].lastpostion = page->ScollList[i].postion = {-220 + 720.0f * i, 0};
    Swipe(w, {650, 640}, {{c.move, 0}});
    w.Run(0.5f);
    EXPECT_EQ(page->NowItemID, c.centred) << c.move;
    EXPECT_NEAR(Page(c.centred)->anchoredPosition().x, 0.0f, 1e-3) << c.move;
    EXPECT_EQ(UISession::Get().curLevelID(), c.centred) << c.move;
    // Reset to page 0 for the next case.
    page->MoveToItemID(0);
    // The snap back has to finish before the next case places the pages.
    w.Run(0.5f);
  }
}

// The finger travels 200 pixels, and the gain takes the page beyond 250 but short of 360, half the
// page pitch. Only the flight after release carries it over that midpoint. The page reached must
// also be stored as the player's current level.
TEST_F(CarouselTest, InertiaCarriesAFlickOnePageFurther) {
  glm::vec2 at{360, 640};
  w.input.Press(at);
  w.Frame();
  for (int i = 0; i < 5; ++i) {
    at.x -= 40;
    w.input.MoveTo(at);
    w.Frame();
  }
  const float dragged = FirstX();
  EXPECT_LT(dragged, -250.0f);
  EXPECT_GT(dragged, -360.0f);  // on its own the drag would snap back to page 0
  w.input.Release();
  w.Frame();
  const float released = FirstX();
  EXPECT_LT(released, dragged);
  w.Frame();
  EXPECT_LT(FirstX(), released);  // still flying
  w.Run(1.0f);
  EXPECT_EQ(page->NowItemID, 1);
  EXPECT_NEAR(FirstX(), -720.0f, 1e-3);
  EXPECT_EQ(PlayerLocalData::Record().CurrentLevel, 1);
}

// The creep adds up to 24 pixels, too far for a tap, but at 0.8 pixels a frame it is too slow to
// start a flight.
TEST_F(CarouselTest, ASlowReleaseSnapsAtOnce) {
  const std::vector<glm::vec2> creep(30, glm::vec2(-0.8f, 0));
  Swipe(w, {360, 640}, creep);
  const float atRelease = FirstX();
  EXPECT_LT(atRelease, -5.0f);
  w.Frame();
  EXPECT_GT(FirstX(), atRelease);  // heading back to page 0 at once, no inertia
  w.Run(0.5f);
  EXPECT_EQ(page->NowItemID, 0);
  EXPECT_NEAR(FirstX(), 0.0f, 1e-3);
}

// Swapping in levels 3 and 0 separates the two parts of a title: the number comes from the page's
// place, the name from its LevelId. The refresh is needed because the titles are not rewritten
// when LevelId changes.
TEST_F(CarouselTest, TitlesAreNumberedByPositionNotLevel) {
  page->ScollList[0].rectTransform->GetComponent<ScenePage>()->LevelId = 3;
  page->ScollList[1].rectTransform->GetComponent<ScenePage>()->LevelId = 0;
  page->ScrollFristRefresh();
  EXPECT_EQ(page->ScollList[0].levelName->text, "1.City");
  EXPECT_EQ(page->ScollList[1].levelName->text, "2.Minuet");
  EXPECT_EQ(page->ScollList[5].levelName->text, "6.Sailor Adventures");
}

// Progress is shown when a level is both unlocked and present, where present means built in or
// having its content file in the save folder. The six levels cover the combinations, including an
// unlock that exists only in the session.
TEST_F(CarouselTest, CrownsAndPercentageShowOnlyForUnlockedContentOnTheDevice) {
  eng::SceneManager scenes(w.world);
  scenes.SetBuiltInScenes({"Minuet"});
  PlayerLocalData::ModifUnlockLevel(1);
  PlayerLocalData::ModifUnlockLevel(2);
  PlayerLocalData::ModifLevelRate(1, 40);
  PlayerLocalData::ModifLevelCrown(1, 2);
  UISession::Get().UnlockLevels_ = {4};
  std::filesystem::create_directories(GameConfig::saveDataURL());
  // One character is enough, since the presence of the file is what counts here.
  for (int level : {2, 3, 4})
    std::ofstream(GameConfig::saveDataURL() + GameConfig::ContentFileName(level)) << "x";
  page->ScrollFristRefresh();
  struct Case {
    int level;
    bool shown;
  };
  // 0 built in; 1 unlocked but not downloaded; 2 unlocked and downloaded; 3 downloaded but
  // locked; 4 unlocked for this session and downloaded; 5 locked and missing.
  for (Case c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{3, false}, Case{4, true},
                 Case{5, false}}) {
    const FScollObject& o = page->ScollList[c.level];
    EXPECT_EQ(o.lvProgress->gameObject()->activeSelf(), c.shown) << c.level;
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(o.levelName->transform()->GetChild(j)->gameObject().activeSelf(), c.shown)
          << c.level;
  }
  // Once downloaded, level 1 shows 40% and two lit crowns.
  std::ofstream(GameConfig::saveDataURL() + GameConfig::ContentFileName(1)) << "x";
  // The refresh has to look at the folder again, since the file appeared after the first one.
  page->ScrollRefresh();
  const FScollObject& one = page->ScollList[1];
  EXPECT_TRUE(one.lvProgress->gameObject()->activeSelf());
  EXPECT_EQ(one.lvProgress->text, "40%");
  // The first three children of the title are the crowns, and a lit crown is an interactable
  // button.
  for (int j = 0; j < 3; ++j)
    EXPECT_EQ(one.levelName->transform()
                  ->GetChild(j)
                  ->gameObject()
                  .GetComponent<eng::Button>()
                  ->interactable,
              j < 2)
        << j;
}

}  // namespace
}  // namespace vireon

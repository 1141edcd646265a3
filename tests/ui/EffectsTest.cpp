// Reward fly-ins, the wait panel and the menu backdrop's field of view.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneFormat.h"
#include "engine/ui/Text.h"
#include "game/ui/FScrollPage.h"
#include "game/ui/ShowFPS.h"

#include "engine/core/SceneManager.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/CollectCoinsEff.h"
#include "game/ui/MainScene.h"
#include "game/ui/UISession.h"
#include "game/ui/WaitPanel.h"
#include "tests/ui/UiTestWorld.h"

namespace vireon {
namespace {

struct FlyInTest : ::testing::Test {
  FlyInTest() {
    // A fixed seed makes the random part of the flights repeat, so the landing times below can be
    // checked closely.
    CollectCoinsEff::Seed(7);
    parent = w.world.CreateObject("Panel", UIManager::Instance()->transform());
    parent->AddComponent<eng::RectTransform>();
    counter = w.world.CreateObject("Counter", &parent->transform());
    counter->AddComponent<eng::RectTransform>()->SetAnchoredPosition({200, 500});
    icon = w.world.CreateObject("Icon", &parent->transform());
    icon->AddComponent<eng::RectTransform>();
  }
  // The original counts too, so 1 means that every copy is gone. Copies marked as destroyed are
  // left out even if they are still listed as children.
  int Copies(const std::string& name) {
    int n = 0;
    for (eng::Transform* c : parent->transform().children())
      n += c->gameObject().name() == name && !c->gameObject().isDestroyed();
    return n;
  }
  testing::UiTestWorld w;
  eng::GameObject *parent, *counter, *icon;
};

// A landing is noticed as a drop in the number of copies. At most one pulse is counted per frame,
// so ten pulses for ten landings also prove that no two copies landed in the same frame.
TEST_F(FlyInTest, TenFlatCopiesLandOneByOneAndTheCounterPulsesForEach) {
  CollectCoinsEff::CollectCoin(*parent, {0, 0, 0}, counter->transform().localPosition(), *icon,
                               counter);
  EXPECT_EQ(Copies("Icon"), 11);  // the original and ten copies
  // Steps this fine keep neighbouring landings in separate frames and place the last one within
  // the 0.01 s tolerance.
  const float dt = 1.0f / 240.0f;
  int landed = 0, pulses = 0;
  double lastLanding = 0;
  while (eng::Time::time < 2.0) {
    const int before = Copies("Icon");
    w.Frame(dt);
    const int now = Copies("Icon");
    if (now < before) {
      landed += before - now;
      lastLanding = eng::Time::time;
      // The exact comparison works because the scale is read in the landing frame itself, before
      // the counter starts to grow back.
      pulses += counter->transform().localScale().x == 0.8f;
    }
  }
  EXPECT_EQ(landed, 10);
  EXPECT_EQ(pulses, 10);
  EXPECT_NEAR(lastLanding, 1.16, 0.01);
  EXPECT_NEAR(counter->transform().localScale().x, 1.0f, 1e-4);
}

// A null counter is allowed: the copies still fly to the given point and are removed, and no other
// object is scaled in its place.
TEST_F(FlyInTest, WithoutACounterNothingPulses) {
  CollectCoinsEff::CollectCoin(*parent, {0, 0, 0}, {200, 500, 0}, *icon, nullptr);
  w.Run(1.5f);
  EXPECT_EQ(Copies("Icon"), 1);
  EXPECT_EQ(counter->transform().localScale(), glm::vec3(1.0f));
}

// The effect finds the trail, the hit flash and the model by child name, so the gem built here
// needs exactly these names.
TEST_F(FlyInTest, FiveThreeDGemsFlyWithTrailAndFlash) {
  eng::GameObject* gem = w.world.CreateObject("Gem3D", &parent->transform());
  for (const char* child : {"ef_goldtuowei", "ef_goldtuowei_Hit"})
    w.world.CreateObject(child, &gem->transform())->SetActive(false);
  w.world.CreateObject("model", &gem->transform())->AddComponent<eng::MeshRenderer>();
  // The original stays inactive, which lets the loops below tell it from the flying copies by
  // activeSelf.
  gem->SetActive(false);
  CollectCoinsEff::CollectCoin3D(*parent, {0, -300, 0}, {200, 500, 0}, *gem);
  EXPECT_EQ(Copies("Gem3D"), 6);
  w.Run(0.5f);
  int trails = 0;
  for (eng::Transform* c : parent->transform().children())
    if (c->gameObject().name() == "Gem3D" && c->gameObject().activeSelf()) {
      trails += c->Find("ef_goldtuowei")->gameObject().activeSelf();
      EXPECT_NEAR(c->localPosition().z, -100.0f, 1e-3);
      EXPECT_GE(c->localScale().x, 35.0f);
    }
  // After 0.5 s all five copies are under way, each with its trail on.
  EXPECT_EQ(trails, 5);
  w.Run(1.1f);  // the last arrives at 0.2 + 1.15 s and flashes for 0.5 s
  int flashes = 0;
  for (eng::Transform* c : parent->transform().children())
    if (c->gameObject().name() == "Gem3D" && c->gameObject().activeSelf() &&
        !c->gameObject().isDestroyed()) {
      flashes += c->Find("ef_goldtuowei_Hit")->gameObject().activeSelf();
      EXPECT_FALSE(c->Find("model")->gameObject().GetComponent<eng::MeshRenderer>()->enabled());
    }
  // At 1.6 s the last gem, which arrived at 1.35 s, is still flashing until 1.85 s. Earlier ones
  // may already be gone, hence at least one and not five.
  EXPECT_GE(flashes, 1);
  w.Run(1.0f);
  EXPECT_EQ(Copies("Gem3D"), 1);
}

// t is a fraction of the distance, not a length: 0.25 of 10 is 2.5. It is not clamped, so 2 goes
// twice as far as b. Equal points must give that point back, which rules out dividing by their
// distance.
TEST(FlyIn, BetweenPoint) {
  struct Case {
    glm::vec3 a, b;
    float t;
    glm::vec3 expected;
  };
  for (Case c :
       {Case{{0, 0, 0}, {10, 0, 0}, 0.25f, {2.5f, 0, 0}},
        Case{{1, 2, 3}, {1, 2, 3}, 0.5f, {1, 2, 3}}, Case{{0, 0, 0}, {0, 4, 3}, 1.0f, {0, 4, 3}},
        Case{{0, 0, 0}, {0, 0, -2}, 2.0f, {0, 0, -4}}}) {
    const glm::vec3 p = CollectCoinsEff::BetweenPoint(c.a, c.b, c.t);
    EXPECT_NEAR(glm::length(p - c.expected), 0.0f, 1e-5);
  }
}

// The wait panel -------------------------------------------------------------------------------

/// A session whose scene load and package calls are watched.
struct WatchedSession : UISession {
  int opens = 0, closes = 0, releases = 0;
  std::shared_ptr<eng::SceneLoadOperation> op = std::make_shared<eng::SceneLoadOperation>();
  // The call is counted and then passed on, so the base class still keeps track of which package
  // is open.
  bool OpenPackage(const std::string& url, const std::string& name) override {
    ++opens;
    lastUrl = url;
    return UISession::OpenPackage(url, name);
  }
  void ClosePackage() override {
    ++closes;
    UISession::ClosePackage();
  }
  // Only level 0 uses this scene, so that level needs no package.
  bool IsSceneBuiltIn(const std::string& scene) const override { return scene == "Minuet"; }
  // Nothing advances the returned operation. Its progress stays where the test put it until the
  // test writes to op, which makes a lagging load repeatable. Each load gets a new operation, so
  // op has to be read after the panel is shown.
  std::shared_ptr<eng::SceneLoadOperation> LoadSceneAsync(const std::string& scene) override {
    op = std::make_shared<eng::SceneLoadOperation>();
    op->sceneName = scene;
    op->progress = progress;
    return op;
  }
  void ReleaseUnusedAssets() override { ++releases; }
  // 0.9 is the mark the panel waits for, so loads look ready at once unless a test lowers it.
  float progress = 0.9f;
  std::string lastUrl;
};

struct WaitPanelTest : ::testing::Test {
  WaitPanelTest() { UISession::Set(&session); }
  // Runs before the members are destroyed. The session goes before the world, which was declared
  // first, so it must no longer be installed while the world is torn down.
  ~WaitPanelTest() override { UISession::Set(nullptr); }
  WaitPanel* Show(int level) {
    // The level is set first because the panel picks its colour and package while it is being
    // shown.
    session.SetCurLevelID(level);
    return static_cast<WaitPanel*>(UIManager::Instance()->ShowPanel(UIType::WAITPANEL, true));
  }
  testing::UiTestWorld w;
  WatchedSession session;
};

// Levels 0 to 5 have a colour each, 6 shares the colour of 5, and 7 has none. Level 7 comes right
// after 1 to show that colour 1 stays. The pointer p is used throughout, so the panel must be
// hidden and shown again, not rebuilt.
TEST_F(WaitPanelTest, TheBackgroundTakesTheLevelsColour) {
  WaitPanel* p = Show(0);
  ASSERT_NE(p, nullptr);
  ASSERT_GE(p->Colors.size(), 6u);
  struct Case {
    int level, colour;  // -1: the previous showing's colour stays
  };
  int previous = 0;
  for (Case c : {Case{0, 0}, Case{3, 3}, Case{4, 4}, Case{5, 5}, Case{2, 2}, Case{6, 5}, Case{1, 1},
                 Case{7, -1}}) {
    UIManager::Instance()->HidePanel(UIType::WAITPANEL, true);
    Show(c.level);
    const int expected = c.colour < 0 ? previous : c.colour;
    EXPECT_EQ(p->_bgImage->color, p->Colors[expected]) << c.level;
    previous = expected;
  }
}

// Each run of 2 s outlasts the panel, which hides 1.5 s after the first release at 0.25 s, so
// every Show is a new showing. The package name survives the hiding and is what the next level is
// compared with.
TEST_F(WaitPanelTest, AnOpenPackageOfTheSameLevelIsKept) {
  Show(1);
  EXPECT_EQ(session.opens, 1);
  EXPECT_EQ(session.lastUrl, "file://" + GameConfig::saveDataURL() + "spring");
  w.Run(2.0f);
  EXPECT_FALSE(UIManager::Instance()->IsActive(UIType::WAITPANEL));
  Show(1);  // back to the same level
  EXPECT_EQ(session.opens, 1);
  EXPECT_EQ(session.closes, 0);
  EXPECT_EQ(session.openPackage(), "spring");
  w.Run(2.0f);
  Show(4);  // another level: the old package goes first
  EXPECT_EQ(session.closes, 1);
  EXPECT_EQ(session.opens, 2);
  EXPECT_EQ(session.openPackage(), "dragon quest");
  w.Run(2.0f);
  Show(0);  // built in: the package is closed, nothing opened
  EXPECT_EQ(session.closes, 2);
  EXPECT_EQ(session.opens, 2);
}

// Releases fall at 0.25, 0.5, 0.75 and 1.0 s, four by 1.01 s. The one at 1.25 s finds the progress
// at 0.9 and is the last. The first hide is due at 1.75 s, between the checks at 1.51 and 1.81 s,
// and the hide of the last release at 2.75 s falls within the final run.
TEST_F(WaitPanelTest, ReleaseRepeatsWhileLoadingLagsAndHidesOnce) {
  session.progress = 0.5f;
  Show(0);
  w.Run(0.26f);
  EXPECT_EQ(session.releases, 1);
  EXPECT_TRUE(session.op->allowSceneActivation);
  w.Run(0.75f);  // still below 0.9: every 0.25 s again
  EXPECT_EQ(session.releases, 4);
  session.op->progress = 0.9f;
  w.Run(0.25f);
  EXPECT_EQ(session.releases, 5);
  w.Run(0.25f);
  EXPECT_EQ(session.releases, 5);
  // The first scheduled hide (1.5 s after the first release) takes the panel away; the later
  // ones find it hidden and do nothing.
  EXPECT_TRUE(UIManager::Instance()->IsActive(UIType::WAITPANEL));
  w.Run(0.3f);
  EXPECT_FALSE(UIManager::Instance()->IsActive(UIType::WAITPANEL));
  w.Run(1.5f);
  EXPECT_FALSE(UIManager::Instance()->IsActive(UIType::WAITPANEL));
}

TEST_F(WaitPanelTest, ItStaysAboveTheUserDataBar) {
  // Without enough siblings, index 16 could simply be the end of the list. With twenty fillers the
  // panel must have been placed there.
  for (int i = 0; i < 20; ++i)
    w.world.CreateObject("Filler" + std::to_string(i), UIManager::Instance()->transform());
  WaitPanel* p = Show(0);
  w.Frame();
  EXPECT_EQ(p->transform()->GetSiblingIndex(), 16);
}

// As numbers the narrow shapes are 0.5625, 0.4615 and 0.4286. The change from 70 to 60 lies
// between 0.4615 and 0.5625, and that from 60 to 45 between 0.70 and 0.75. At 0.40 no band
// applies, and the second argument comes back unchanged.
TEST(MainSceneFov, FieldOfViewFollowsTheScreenShape) {
  struct Case {
    float aspect, fov;
  };
  for (Case c : {Case{9.0f / 16.0f, 60}, Case{9.0f / 19.5f, 70}, Case{9.0f / 21.0f, 70},
                 Case{3.0f / 4.0f, 45}, Case{1.0f, 45}, Case{0.70f, 60}, Case{0.40f, 33}})
    EXPECT_EQ(MainScene::FieldOfViewFor(c.aspect, 33.0f), c.fov) << c.aspect;
}

}  // namespace
}  // namespace vireon

namespace vireon {

// Must stay identical to the class of this name in CarouselTest.cpp: both have external linkage in
// the same namespace, and differing definitions in one program would break the one-definition
// rule.
class TestCarouselPanel : public UIBase {
  ENG_COMPONENT(TestCarouselPanel)
};

namespace {

TEST(MainMenuScene, SixItemsLoopAndTheBackdropFollowsTheCarousel) {
  testing::UiTestWorld w;
  UISession::Get() = UISession{};
  eng::ComponentRegistry::Get().Register<TestCarouselPanel>();
  eng::SceneManager scenes(w.world);
  scenes.SetBuiltInScenes({"Main"});
  ASSERT_TRUE(scenes.LoadScene("Main"));
  MainScene* scene = UISession::Get().mainScene();
  ASSERT_NE(scene, nullptr);
  eng::Transform* items = scene->sceneItems.get();
  ASSERT_EQ(items->childCount(), 6);
  for (eng::Transform* item : items->children()) {
    auto* anim = item->gameObject().GetComponent<eng::Animator>();
    ASSERT_NE(anim, nullptr) << item->gameObject().name();
    EXPECT_EQ(anim->currentState(), item->gameObject().name() + "_loop");
  }
  EXPECT_EQ(scene->MainCamera->fieldOfView, 60.0f);  // 720 × 1280 is 9:16

  std::ifstream in(std::string(VIREON_UI_FIXTURES) + "/CarouselPanel.json");
  std::stringstream text;
  text << in.rdbuf();
  w.WriteResource("UIPanel/CarouselPanel", text.str());
  // The panel is created after the Main scene is loaded, so the session already knows the scene
  // that the carousel drives.
  eng::GameObject* panel = w.world.Instantiate(*eng::LoadPrefab(w.world, "UIPanel/CarouselPanel"),
                                               UIManager::Instance()->transform());
  auto* carousel = panel->GetComponentInChildren<FScrollPage>();
  carousel->MoveToItemID(2);
  w.Run(1.0f);
  // Page 2 centred: the items slid two places left, item 2 sits full size in the middle.
  EXPECT_NEAR(items->localPosition().x, -50.0f, 1e-3);
  EXPECT_NEAR(items->GetChild(2)->localScale().x, 1.0f, 1e-4);
  EXPECT_NEAR(items->GetChild(1)->localScale().x, 0.75f, 1e-4);
  EXPECT_EQ(scene->MainCamera->backgroundColor, scene->BgColors[2]);
  EXPECT_EQ(UISession::Get().curLevelID(), 2);
  // The session outlives this test's world, so it is cleared before that world and its scene are
  // destroyed.
  UISession::Get() = UISession{};
}

TEST(FrameCounter, MeasuresOverItsIntervalAndCapsTheFrameRate) {
  testing::UiTestWorld w;
  int cap = 0;
  // The hook has to be in place before the component is added, because the component asks for its
  // cap of 30 straight away.
  ShowFPS::SetTargetFrameRate = [&](int fps) { cap = fps; };
  auto* fps = w.world.CreateObject("FPS")->AddComponent<ShowFPS>();
  EXPECT_EQ(cap, 30);
  // The measured rate comes from the 1/50 s steps and not from the cap, which is only passed to
  // the hook here.
  w.Run(2.1f, 1.0f / 50.0f);
  EXPECT_NEAR(fps->m_FPS, 50.0f, 1.0f);
  // The test creates no label, so finding one under this path shows that the component builds its
  // own.
  auto* label = fps->transform()->Find("FPSLabel/Text")->gameObject().GetComponent<eng::Text>();
  // Searching backwards from position 0 can match only at the start, so this is a test for the
  // prefix and leaves the number open.
  EXPECT_EQ(label->text.rfind("FPS: ", 0), 0u);
  EXPECT_EQ(label->color, glm::vec4(1.0f, 0.5f, 0.0f, 1.0f));
  // The hook holds a reference to the local cap and would dangle after the test.
  ShowFPS::SetTargetFrameRate = nullptr;
}

}  // namespace
}  // namespace vireon

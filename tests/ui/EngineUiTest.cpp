// The engine's user-interface controls, headless: layout, hit testing in drawing order,
// canvas groups, buttons, scroll views, fills and the CJK font.
#include <gtest/gtest.h>

#include <SDL2/SDL_ttf.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiHandlerHost.h"
#include "engine/ui/UiSystem.h"

namespace eng {
namespace {

// The screen has the canvas's reference size by default, so one unit is one pixel and the centre
// is at (360, 640). The scene is made active before the first object is created.
struct UiTest : ::testing::Test {
  UiTest() {
    RegisterUiComponents();
    UiSystem::SetScreenSize({720, 1280});
    world.SetActiveScene(world.CreateScene("T"));
    canvasObj = world.CreateObject("Canvas");
    canvasObj->AddComponent<RectTransform>();
    canvas = canvasObj->AddComponent<Canvas>();
  }
  // The screen size is static, so a test that changes it would otherwise affect the next one.
  ~UiTest() override { UiSystem::SetScreenSize({720, 1280}); }
  // A null parent means the canvas. With the default anchors the position is measured from the
  // parent's centre with y upwards, while pointer positions and ScreenRect run downwards from the
  // top left. The image makes the box visible and lets the pointer hit it.
  GameObject* Box(const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size) {
    GameObject* go = world.CreateObject(name, parent ? parent : &canvasObj->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    go->AddComponent<Image>();
    return go;
  }
  World world;
  UiSystem ui;
  GameObject* canvasObj;
  Canvas* canvas;
};

// Match 0 follows the width and 1 the height. Between them the two ratios are blended on a
// logarithmic scale: with 1440 / 720 = 2 and 1280 / 1280 = 1, half way is the square root of 2,
// where a plain average would give 1.5.
TEST_F(UiTest, CanvasScalesTheReferenceResolutionToTheScreen) {
  struct Case {
    glm::vec2 screen;
    float match, scale;
  };
  for (Case c : {Case{{720, 1280}, 0, 1}, Case{{1440, 2560}, 0, 2}, Case{{360, 640}, 1, 0.5f},
                 Case{{1080, 1280}, 0, 1.5f}, Case{{1080, 1280}, 1, 1},
                 Case{{1440, 1280}, 0.5f, std::sqrt(2.0f)}}) {
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->ScaleFactor(c.screen), c.scale, 1e-5) << c.screen.x << "x" << c.screen.y;
  }
}

// All values are doubled by the scale. The top box is 400 pixels wide, so it starts at (1440 -
// 400) / 2 = 520, and 50 units below the top is 100.
TEST_F(UiTest, AnchorsPivotAndSizePlaceRectanglesOnScreen) {
  UiSystem::SetScreenSize({1440, 2560});  // scale 2
  GameObject* top = Box("Top", nullptr, {0, -50}, {200, 100});
  auto* rt = top->GetComponent<RectTransform>();
  rt->SetAnchorMin({0.5f, 1});
  rt->SetAnchorMax({0.5f, 1});
  rt->SetPivot({0.5f, 1});
  rt->SetAnchoredPosition({0, -50});
  GameObject* bar = Box("Bar", nullptr, {0, 0}, {-40, 60});
  auto* brt = bar->GetComponent<RectTransform>();
  brt->SetAnchorMin({0, 0});
  brt->SetAnchorMax({1, 0});
  brt->SetPivot({0.5f, 0});
  // With anchors at both sides the width is an addition to the parent's, so -40 leaves 720 - 40 =
  // 680 units, or 1360 pixels with 40 on either side.
  brt->SetSizeDelta({-40, 60});
  brt->SetAnchoredPosition({0, 10});
  ui.Layout(world);
  glm::vec4 r = UiSystem::ScreenRect(*rt);
  EXPECT_NEAR(r.x, 520, 1e-3);
  EXPECT_NEAR(r.y, 100, 1e-3);
  EXPECT_NEAR(r.z, 400, 1e-3);
  EXPECT_NEAR(r.w, 200, 1e-3);
  r = UiSystem::ScreenRect(*brt);
  EXPECT_NEAR(r.x, 40, 1e-3);
  EXPECT_NEAR(r.z, 1360, 1e-3);
  EXPECT_NEAR(r.y, 2560 - 20 - 120, 1e-3);
  // A taller screen keeps the anchored distances: the top box stays 50 units under the top.
  UiSystem::SetScreenSize({1440, 3120});
  ui.Layout(world);
  EXPECT_NEAR(UiSystem::ScreenRect(*rt).y, 100, 1e-3);
  EXPECT_NEAR(rt->anchoredPosition().y, -50, 1e-3);
}

// The layout pass keeps its walk of the tree between frames: every kind of change must still
// reach the objects it moves.
TEST_F(UiTest, KeptLayoutFollowsEveryKindOfTreeChange) {
  // The two parents differ in place and size, so a corner still laid out against the wrong one
  // misses the checked edge.
  GameObject* left = Box("Left", nullptr, {-200, 0}, {200, 200});
  GameObject* right = Box("Right", nullptr, {200, 0}, {300, 300});
  GameObject* corner = Box("Corner", &left->transform(), {0, 0}, {20, 20});
  auto* crt = corner->GetComponent<RectTransform>();
  crt->SetAnchorMin({1, 1});
  crt->SetAnchorMax({1, 1});
  crt->SetPivot({1, 1});
  crt->SetAnchoredPosition({0, 0});
  // The corner's right edge sits on its parent's right edge, whatever changed since.
  auto check = [&](GameObject* parent, const char* after) {
    // Layout runs first, because ScreenRect is compared as of the latest pass.
    ui.Layout(world);
    const glm::vec4 p = UiSystem::ScreenRect(*parent->GetComponent<RectTransform>());
    const glm::vec4 c = UiSystem::ScreenRect(*crt);
    EXPECT_NEAR(c.x + c.z, p.x + p.z, 1e-3) << after;
    EXPECT_NEAR(c.y, p.y, 1e-3) << after;
  };
  check(left, "first layout");
  left->GetComponent<RectTransform>()->SetSizeDelta({260, 240});
  check(left, "the parent resized");
  corner->SetActive(false);
  // Layout also runs while the child is hidden, so the parent's new size has already been taken in
  // when the child returns and must still reach it.
  ui.Layout(world);
  left->GetComponent<RectTransform>()->SetSizeDelta({180, 160});
  ui.Layout(world);
  corner->SetActive(true);
  check(left, "resized while the child was hidden");
  // The false keeps the local placement, so the corner pins itself to the new parent instead of
  // staying where it was on screen.
  corner->transform().SetParent(&right->transform(), false);
  check(right, "moved to another parent");
  GameObject* extra = Box("Extra", &right->transform(), {0, 0}, {10, 10});
  world.Destroy(left);
  // Destruction is deferred. The flush carries it out before the next pass, which must not touch
  // the removed object through its kept walk.
  world.FlushDestroys();
  check(right, "a sibling destroyed");
  // Only the rectangle goes here. The object stays in the tree, now without one.
  world.Destroy(extra->GetComponent<RectTransform>());
  world.FlushDestroys();
  check(right, "a component removed");

  // Buttons keep the canvas groups above them the same way.
  auto* button = corner->AddComponent<Button>();
  EXPECT_TRUE(button->IsInteractable());
  // The button has already been asked once, so a group added afterwards shows whether its
  // remembered list of groups is renewed.
  auto* group = right->AddComponent<CanvasGroup>();
  group->interactable = false;
  EXPECT_FALSE(button->IsInteractable());
  group->interactable = true;
  EXPECT_TRUE(button->IsInteractable());
}

struct Clicks : Component, UiHandlerHost {
  ENG_COMPONENT(Clicks)
  std::vector<std::string> got;
  void Awake() override {
    // A button names its handler as text. What follows the colon is passed as the argument, so
    // "onLevel:3" ends up as "L3".
    RegisterHandler("onA", [this] { got.push_back("A"); });
    RegisterHandler("onLevel",
                    [this](std::string_view arg) { got.push_back("L" + std::string(arg)); });
  }
};

// The boxes cover x from 210 to 510 and from 310 to 410, so 460 hits only the larger one and 10
// misses both. A click needs press and release on the same button, and only the topmost one
// receives it.
TEST_F(UiTest, ThePointerHitsTheLastDrawnGraphicAndClicksItsButton) {
  auto* host = canvasObj->AddComponent<Clicks>();
  GameObject* under = Box("Under", nullptr, {0, 0}, {300, 300});
  under->AddComponent<Button>()->onClick = {"onA"};
  GameObject* over = Box("Over", nullptr, {0, 0}, {100, 100});
  // The second entry has no handler, and the first must run all the same.
  over->AddComponent<Button>()->onClick = {"onLevel:3", "onMissing"};
  ui.Layout(world);
  EXPECT_EQ(ui.Raycast(world, {360, 640}), over);
  EXPECT_EQ(ui.Raycast(world, {460, 640}), under);
  EXPECT_EQ(ui.Raycast(world, {10, 10}), nullptr);
  over->transform().SetAsFirstSibling();  // now drawn first, under the big one
  EXPECT_EQ(ui.Raycast(world, {360, 640}), under);
  over->transform().SetAsLastSibling();

  Input input;
  input.Press({360, 640});
  ui.ProcessInput(world, input);
  // Starting a new frame separates the press from the release, as in real play.
  input.BeginFrame();
  input.Release();
  ui.ProcessInput(world, input);
  EXPECT_EQ(host->got, (std::vector<std::string>{"L3"}));
  // Released elsewhere: no click.
  input.BeginFrame();
  input.Press({360, 640});
  ui.ProcessInput(world, input);
  input.BeginFrame();
  input.MoveTo({10, 10});
  input.Release();
  ui.ProcessInput(world, input);
  EXPECT_EQ(host->got.size(), 1u);

  std::string error;
  // Click goes to the object directly without a raycast, but it still respects the interactable
  // flag and gives the reason in error.
  EXPECT_TRUE(ui.Click(*under, error));
  EXPECT_EQ(host->got.back(), "A");
  under->GetComponent<Button>()->interactable = false;
  EXPECT_FALSE(ui.Click(*under, error));
  EXPECT_NE(error.find("not interactable"), std::string::npos);
}

TEST_F(UiTest, ButtonsTintTheirGraphicByState) {
  GameObject* go = Box("B", nullptr, {0, 0}, {100, 100});
  auto* b = go->AddComponent<Button>();
  auto* img = go->GetComponent<Image>();
  auto settle = [&] {
    // Ten frames last 0.167 s, longer than the 0.1 s fade, so the tint has arrived exactly.
    for (int i = 0; i < 10; ++i) {
      Time::Advance(1.0 / 60);
      world.Update();
    }
  };
  settle();
  EXPECT_EQ(img->tint, b->normalColor);
  PointerEventData e;
  b->OnPointerDown(e);
  Time::Advance(1.0 / 60);
  world.Update();
  EXPECT_NE(img->tint, b->pressedColor);  // fades over 0.1 s
  settle();
  EXPECT_EQ(img->tint, b->pressedColor);
  b->OnPointerUp(e);
  b->interactable = false;
  settle();
  EXPECT_EQ(img->tint, b->disabledColor);
}

TEST_F(UiTest, CanvasGroupsFadeGateAndLetPointersThrough) {
  GameObject* under = Box("Under", nullptr, {0, 0}, {300, 300});
  GameObject* group = Box("Group", nullptr, {0, 0}, {300, 300});
  // With the group's own image out of the way, a pointer that misses the child falls through to
  // the box below.
  group->GetComponent<Image>()->raycastTarget = false;
  GameObject* child = Box("Child", &group->transform(), {0, 0}, {100, 100});
  child->AddComponent<Button>();
  auto* g = group->AddComponent<CanvasGroup>();
  ui.Layout(world);
  EXPECT_EQ(ui.Raycast(world, {360, 640}), child);
  g->blocksRaycasts = false;
  EXPECT_EQ(ui.Raycast(world, {360, 640}), under);
  g->interactable = false;
  EXPECT_FALSE(child->GetComponent<Button>()->IsInteractable());
  g->alpha = 0.5f;
  child->GetComponent<Image>()->color = {1, 0, 0, 0.8f};
  DrawList list;
  ui.Draw(world, list);
  ASSERT_EQ(list.ui.size(), 3u);  // not a pointer target, the group's own image still draws
  // The child is drawn last, and its own 0.8 is multiplied by the group's 0.5 to give 0.4.
  EXPECT_NEAR(list.ui.back().color.a, 0.8f * 0.5f, 1e-4);
}

// The content is 1200 high in a view of 400, which leaves 800 units of travel, with 1 at the top.
// At 0.25 it is 600 from the top, so a drag of 30 meets no edge.
TEST_F(UiTest, ScrollViewNormalisedPositionAndStop) {
  GameObject* view = Box("View", nullptr, {0, 0}, {400, 400});
  GameObject* content = Box("Content", &view->transform(), {0, 0}, {400, 1200});
  auto* sr = view->AddComponent<ScrollRect>();
  sr->horizontal = false;
  sr->content = content->GetComponent<RectTransform>();
  ui.Layout(world);
  sr->SetVerticalNormalizedPosition(1.0f);
  EXPECT_NEAR(sr->verticalNormalizedPosition(), 1.0f, 1e-4);
  sr->SetVerticalNormalizedPosition(0.25f);
  EXPECT_NEAR(sr->verticalNormalizedPosition(), 0.25f, 1e-4);
  PointerEventData e;
  e.delta = {0, 30};  // finger moves down the screen: content follows down
  sr->OnBeginDrag(e);
  // No frame is advanced here, so the time step is set by hand before the drag.
  Time::unscaledDeltaTime = 1.0f / 60;
  const float y = content->transform().localPosition().y;
  sr->OnDrag(e);
  // The pointer's y grows downwards and the local y upwards, hence the minus sign.
  EXPECT_NEAR(content->transform().localPosition().y, y - 30, 1e-3);
  sr->OnEndDrag(e);
  EXPECT_GT(glm::length(sr->velocity()), 0.0f);
  sr->StopMovement();
  EXPECT_EQ(sr->velocity(), glm::vec2(0.0f));
}

// Row 0 is the top of the picture, so (1, 6) is at the lower left. The pixel (6, 6) lies in the
// last quarter, about 0.875 of the way round, and is covered at 0.99. Amount 0 covers no tested
// pixel, not even one beside the centre.
TEST(UiFill, RadialFillCoversFromTheOriginClockwise) {
  struct Case {
    int x, y;  // pixel of an 8×8 picture
    float amount;
    bool covered;
  };
  // From the bottom, clockwise: the lower-left quarter fills first, then upper-left.
  for (Case c : {Case{1, 6, 0.25f, true}, Case{6, 6, 0.25f, false}, Case{1, 1, 0.25f, false},
                 Case{1, 1, 0.5f, true}, Case{6, 1, 0.5f, false}, Case{6, 1, 0.75f, true},
                 Case{6, 6, 0.99f, true}, Case{3, 3, 0.0f, false}, Case{6, 6, 1.0f, true}})
    EXPECT_EQ(RadialFillCovers(c.x, c.y, 8, 8, c.amount, Image::Bottom, true), c.covered)
        << c.x << "," << c.y << " " << c.amount;
}

// A quarter of 200 is 50. The texture width shrinks by the same factor, so the picture is cut off
// and not squeezed.
TEST_F(UiTest, FilledImagesEmitThePartShown) {
  GameObject* bar = Box("Bar", nullptr, {0, 0}, {200, 20});
  auto* img = bar->GetComponent<Image>();
  img->type = Image::Filled;
  img->fillMethod = Image::Horizontal;
  img->fillAmount = 0.25f;
  DrawList list;
  ui.Draw(world, list);
  ASSERT_EQ(list.ui.size(), 1u);
  EXPECT_NEAR(list.ui[0].rect.z, 50.0f, 1e-3);
  EXPECT_NEAR(list.ui[0].uv.z, 0.25f, 1e-5);
}

TEST(UiFont, TheFontCoversTheChineseLabels) {
  TTF_Font* font = UiSystem::Fonts().Get(32);
  ASSERT_NE(font, nullptr) << UiSystem::Fonts().fontFile();
  for (char32_t ch : std::u32string(U"开启自动模式关闭显示"))
    EXPECT_TRUE(TTF_GlyphIsProvided32(font, ch)) << int(ch);
  int w = 0, h = 0;
  ASSERT_EQ(TTF_SizeUTF8(font, "开启自动模式", &w, &h), 0);
  // Six characters wider than 144 pixels at size 32 shows that they have roughly full-width
  // advances.
  EXPECT_GT(w, 6 * 24);
}

}  // namespace
}  // namespace eng

// The panel manager: creation once, the main panel's stack, the user-data bar on top, the
// canvas switch, the back key's rules in order, and toasts.
#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneManager.h"
#include "engine/io/Log.h"
#include "engine/ui/Text.h"
#include "game/core/EventManager.h"
#include "game/core/GameEvents.h"
#include "game/level/PanelRequests.h"
#include "game/ui/TipsEff.h"
#include "game/ui/UISession.h"
#include "tests/ui/UiTestWorld.h"

namespace vireon {
namespace {

/// A panel that writes down what happens to it.
class RecordingPanel : public UIBase {
  ENG_COMPONENT(RecordingPanel)
 public:
  // Names of the calls received, oldest first. Showing a panel already writes entries here, so a
  // test clears the list just before the step it wants to check.
  std::vector<std::string> calls;
  // Registers handlers under the four names that the back key cases expect to find in the log.
  // Three of them only record their name; "HidePanel" also hides the panel through the manager, as
  // a real panel's close button would.
  void Awake() override {
    // The lambdas below outlive this loop. They copy the pointer in name, which stays valid
    // because it points at a string literal.
    for (const char* name : {"HidePanel", "onBackBtnClick", "CloseUnlockNode", "CloseHandNode"})
      RegisterHandler(name, [this, name] {
        // Recorded before the hide below, so a panel that closes itself logs "HidePanel" and then
        // "OnHide". kOwnHide relies on that order.
        calls.push_back(name);
        // The conversion to std::string makes this a comparison of text; two const char pointers
        // would be compared by address.
        if (std::string(name) == "HidePanel") UIManager::Instance()->HidePanel(panelType, true);
      });
  }
  // Logs first and then runs the base behaviour, so anything the base call sets off is logged
  // after "OnShow". OnHide below works the same way.
  void OnShow(bool a) override {
    calls.push_back("OnShow");
    UIBase::OnShow(a);
  }
  void OnHide(bool a) override {
    calls.push_back("OnHide");
    UIBase::OnHide(a);
  }
  // Only recorded, without a call to the base class, and the same goes for RefreshUI. The tests
  // check when the manager makes these calls, not what they do.
  void OnResume() override { calls.push_back("OnResume"); }
  void RefreshUI() override { calls.push_back("RefreshUI"); }
};

// Shared setup: a fresh UI world with a recording template for the panel types, plus shortcuts to
// the manager and the session. The member w is declared first, so it exists before the constructor
// body writes templates into it, and it is destroyed after the destructor body has reset the
// session.
struct PanelTest : ::testing::Test {
  PanelTest() {
    // The templates below name their component by the string "RecordingPanel", so the type has to
    // be registered before the first panel is built from one.
    eng::ComponentRegistry::Get().Register<RecordingPanel>();
    // Every panel type gets a small template with named nodes some rules look for.
    for (int t = 0; t < kUITypeCount; ++t) {
      // UInames is indexed by the numeric value of UIType, and the same name serves as folder,
      // file and root object name: "DialPanel" gives UIPanel/DialPanel/DialPanel.
      const std::string name(UInames[t]);
      if (name == "RatePanel") continue;  // left missing on purpose
      // The component's "root":2 refers to the child with id 2. HandNode, moreNode and mapDraw
      // start inactive, so back key rules that depend on them stay out of play until a test
      // switches one on.
      w.WriteResource(
          "UIPanel/" + name + "/" + name,
          R"({"objects":[{"id":1,"name":")" + name +
              R"(","active":false,"components":[{"type":"RectTransform"},{"type":"RecordingPanel","root":2}],
                          "children":[{"id":2,"name":"root","components":[{"type":"RectTransform"}]},
                                      {"name":"HandNode","active":false},{"name":"moreNode","active":false},
                                      {"name":"mapDraw","active":false}]}]})");
    }
    // Fetched after the templates are written. The session is reset by assigning a fresh value to
    // the existing object, so the pointer kept here stays valid for the whole test.
    manager = UIManager::Instance();
    session = &UISession::Get();
    *session = UISession{};
  }
  // The session is reached through a global accessor, so dialing, unlocking or revive flags set by
  // one test would otherwise carry over into the next.
  ~PanelTest() override { *session = UISession{}; }
  // The unchecked cast holds only for panels built from this fixture's templates. RATEPANEL has
  // none here, so it must not go through this helper. A null result stays null through the cast.
  RecordingPanel* Show(UIType t) {
    return static_cast<RecordingPanel*>(manager->ShowPanel(t, false));
  }
  // Looks a panel up without creating it: the result is null for a type that has not been shown
  // yet.
  RecordingPanel* P(UIType t) { return static_cast<RecordingPanel*>(manager->Panel(t)); }

  testing::UiTestWorld w;
  UIManager* manager = nullptr;
  UISession* session = nullptr;
};

// The level runtime's requests reach the manager by identifier; a panel without a template
// stays a recorded request that counts as showing until hidden.
TEST_F(PanelTest, LevelPanelRequestsReachTheManager) {
  // The request list is static and outlives a single test. It is emptied here and again at the
  // end, so the exact comparison below sees just this test's requests.
  PanelRequests::Clear();
  ASSERT_EQ(PanelRequests::host(), manager);
  PanelRequests::Show(UIType::SUCCEDPANEL);
  ASSERT_NE(P(UIType::SUCCEDPANEL), nullptr);
  EXPECT_TRUE(manager->IsActive(UIType::SUCCEDPANEL));
  EXPECT_TRUE(PanelRequests::IsShowing(UIType::SUCCEDPANEL));
  // The hide goes straight to the manager and bypasses PanelRequests. IsShowing must still turn
  // false, so for a panel that exists it has to follow the manager's state and not just its own
  // record.
  manager->HidePanel(UIType::SUCCEDPANEL, false);  // closed by the panel itself
  EXPECT_FALSE(PanelRequests::IsShowing(UIType::SUCCEDPANEL));
  PanelRequests::Show(UIType::RATEPANEL);
  EXPECT_TRUE(PanelRequests::IsShowing(UIType::RATEPANEL));
  PanelRequests::Hide(UIType::RATEPANEL);
  EXPECT_FALSE(PanelRequests::IsShowing(UIType::RATEPANEL));
  // The list is a history: hiding a panel leaves its entry in place, and entries stay in the order
  // they were requested.
  EXPECT_EQ(PanelRequests::requests(), (std::vector{UIType::SUCCEDPANEL, UIType::RATEPANEL}));
  PanelRequests::Clear();
}

// Each show of the main panel pushes an entry, even when the panel is already on top. Two shows
// give a stack of two entries for one object, and one hide takes off one entry.
TEST_F(PanelTest, MainPanelStackShowTwiceHideOnceResumesTheSamePanel) {
  RecordingPanel* first = Show(UIType::MAINPANEL);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Show(UIType::MAINPANEL), first);  // created once
  // The fixture adds nothing under the manager, so one child after two shows proves that the
  // second show built no second object.
  EXPECT_EQ(manager->transform()->childCount(), 1);
  EXPECT_EQ(manager->panelStack.size(), 2u);
  first->calls.clear();
  manager->HidePanel(UIType::MAINPANEL, true);
  EXPECT_FALSE(manager->IsActive(UIType::MAINPANEL));
  // OnHide goes to the panel being closed and OnResume to the one now on top of the stack. Here
  // both are the same object, which ends up inactive although it was resumed.
  EXPECT_EQ(first->calls, (std::vector<std::string>{"OnHide", "OnResume"}));
  ASSERT_EQ(manager->panelStack.size(), 1u);
  EXPECT_EQ(manager->panelStack.back().get(), first);
}

// The main panel can be hidden only while the stack has an entry to take off. With the stack
// emptied by hand, the request is ignored and the panel stays active.
TEST_F(PanelTest, HidingTheMainPanelWithAnEmptyStackLeavesItOnScreen) {
  Show(UIType::MAINPANEL);
  manager->panelStack.clear();
  manager->HidePanel(UIType::MAINPANEL, true);
  EXPECT_TRUE(manager->IsActive(UIType::MAINPANEL));
}

// Covers two separate cases. Hiding a type that was never shown must not create it, so the lookup
// stays null; hiding a panel that is already hidden must not send a second OnHide.
TEST_F(PanelTest, HidingANeverShownOrHiddenPanelDoesNothing) {
  manager->HidePanel(UIType::SKINPANEL, true);
  EXPECT_EQ(manager->Panel(UIType::SKINPANEL), nullptr);
  RecordingPanel* p = Show(UIType::SKINPANEL);
  manager->HidePanel(UIType::SKINPANEL, true);
  p->calls.clear();
  manager->HidePanel(UIType::SKINPANEL, true);
  EXPECT_TRUE(p->calls.empty());
}

TEST_F(PanelTest, AMissingTemplateIsReportedOnceAndIgnored) {
  // Only the test's own templates: the shipped content has a rating panel.
  eng::Resources::Shared().ClearRoots();
  eng::Resources::Shared().AddRoot(w.dir / "content");
  // Remembers where the log stood, so the count below leaves out lines written before this point.
  const size_t before = eng::log::Recent().size();
  EXPECT_EQ(manager->ShowPanel(UIType::RATEPANEL, true), nullptr);
  // Asks again through the overload with three arguments. Both forms have to share the memory of
  // what was already reported, or the count below would be 2.
  EXPECT_EQ(manager->ShowPanel(UIType::RATEPANEL, false, UIType::MAINPANEL), nullptr);
  int lines = 0;
  const auto recent = eng::log::Recent();
  for (size_t i = before; i < recent.size(); ++i)
    if (recent[i].find("no panel template at UIPanel/RatePanel/RatePanel") != std::string::npos)
      ++lines;
  EXPECT_EQ(lines, 1);
}

// This overload takes a reset flag and the panel it was opened from. It calls RefreshUI before
// OnShow and leaves the two arguments in ResetGame and LastPanelType.
TEST_F(PanelTest, SecondFormRefreshesBeforeShowingAndStoresItsArguments) {
  auto* p =
      static_cast<RecordingPanel*>(manager->ShowPanel(UIType::POWERPANEL, true, UIType::SKINPANEL));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->calls, (std::vector<std::string>{"RefreshUI", "OnShow"}));
  EXPECT_TRUE(p->ResetGame);
  EXPECT_EQ(p->LastPanelType, UIType::SKINPANEL);
  EXPECT_EQ(manager->curType, UIType::POWERPANEL);
  bool logged = false;
  for (const auto& line : eng::log::Recent())
    logged |= line.find("显示:UIPanel/PowerPanel/PowerPanel") != std::string::npos;
  EXPECT_TRUE(logged);
}

// The bar is created first and so starts as the first child. Showing another panel must move it to
// index 15, or to the last index when there are too few children.
TEST_F(PanelTest, TheUserDataBarMovesToPosition15OrLast) {
  struct Case {
    // A running total, not a number to add: panels shown for an earlier case stay, and the next
    // case only tops them up.
    int othersAfter;
    int expected;
  };
  // Shown first, then `othersAfter` further panels: it sits at 15, or last when fewer.
  const UIType others[] = {UIType::MAINPANEL,     UIType::REVIVEPANEL,  UIType::WAITPANEL,
                           UIType::SKINPANEL,     UIType::DIALPANEL,    UIType::SUCCEDPANEL,
                           UIType::POWERPANEL,    UIType::DIAMONDPANEL, UIType::NORICEPANEL,
                           UIType::SIGNPANEL,     UIType::ACHIECEPANEL, UIType::SETPANEL,
                           UIType::EXITPANEL,     UIType::LIFEPANEL,    UIType::MOREGAMEPANEL,
                           UIType::CHECKNETPANEL, UIType::LoadingPanel, UIType::TIPSPANEL};
  RecordingPanel* bar = Show(UIType::USERDATAPANEL);
  int shown = 0;
  // With 3 others there are 4 children, so the bar's last index is 3. With 15 others the last
  // index is 15, which equals the limit. With 18 others the last index would be 18, but the bar
  // stops at 15.
  for (Case c : {Case{3, 3}, Case{10, 10}, Case{15, 15}, Case{18, 15}}) {
    for (; shown < c.othersAfter; ++shown) Show(others[shown]);
    // Spoils the scale on purpose, so that the check for 1 below proves the next show restores it.
    bar->transform()->SetLocalScale(glm::vec3(0.5f));
    // The main panel is the first entry of others, so it already exists. Showing it again adds no
    // child and just makes the manager place the bar once more.
    Show(UIType::MAINPANEL);
    EXPECT_EQ(bar->transform()->GetSiblingIndex(), c.expected) << c.othersAfter;
    EXPECT_EQ(bar->transform()->localScale(), glm::vec3(1.0f));
  }
}

TEST_F(PanelTest, CameraDrawnPanelsSwitchTheCanvas) {
  eng::GameObject* camObj = w.world.CreateObject("UICamera");
  auto* cam = camObj->AddComponent<eng::Camera>();
  // Replaces the fixture's template with one that has no child nodes. This must come before the
  // first show, because a panel is created once and then reused.
  w.WriteResource("UIPanel/DialPanel/DialPanel",
                  R"({"objects":[{"id":1,"name":"DialPanel","active":false,
      "components":[{"type":"RectTransform"},{"type":"RecordingPanel"}]}]})");
  // The first show is there to create the panel, since a camera can be set only on an existing
  // object. The panel is then hidden and shown again so that the manager sees the camera.
  RecordingPanel* dial = Show(UIType::DIALPANEL);
  ASSERT_NE(dial, nullptr);
  manager->HidePanel(UIType::DIALPANEL, true);
  dial->UICamera = cam;
  Show(UIType::DIALPANEL);
  EXPECT_EQ(manager->canvas()->renderMode, eng::Canvas::ScreenSpaceCamera);
  EXPECT_EQ(manager->canvas()->worldCamera.get(), cam);
  // Hiding the panel must give the canvas back to overlay mode, or the panels left on screen would
  // go on being drawn through this camera.
  manager->HidePanel(UIType::DIALPANEL, true);
  EXPECT_EQ(manager->canvas()->renderMode, eng::Canvas::ScreenSpaceOverlay);
}

// The back key ---------------------------------------------------------------------------------

struct BackCase {
  // Appears in failure messages and, with its punctuation replaced, in the test's name, so it must
  // stay unique after that replacement.
  const char* name;
  // Shown in this order. The first one receives node, and the last one is expected as the exit
  // panel's LastPanelType when the exit panel opens.
  std::vector<UIType> active;
  // The first three go into the session. The flag hand switches on HandNode in the main panel, so
  // such a case must list MAINPANEL in active. newPlayer is written to the player's record only
  // when it is false.
  bool dialing = false, unlocking = false, revive = false, hand = false, newPlayer = true;
  const char* node = nullptr;  // a named node shown on the first active panel
  // Expected: the panel whose calls change and the calls it gets.
  UIType who;
  // The complete log of who after the key press, compared exactly. An empty list means the panel
  // must not be touched.
  std::vector<std::string> calls;
  // Whether the exit panel is active afterwards, not whether it was opened: in "exit first" it
  // starts active and must end up closed.
  bool exitOpens = false;
  // Whether achieveHide is posted, exactly once and with the value false.
  bool achieveHide = false;
};

// Takes the setup from PanelTest, so every case starts with a new world and a cleared session.
class BackKeyTest : public PanelTest, public ::testing::WithParamInterface<BackCase> {};

// Sets up the panels and flags of one case, presses back once, and checks that a single rule
// acted: the named panel has the expected log, the other active panels have an empty one, and the
// exit panel and the event match.
TEST_P(BackKeyTest, TheFirstRuleThatAppliesIsCarriedOut) {
  const BackCase& c = GetParam();
  for (UIType t : c.active) Show(t);
  if (c.node) P(c.active.front())->Node(c.node)->SetActive(true);
  if (c.hand) P(UIType::MAINPANEL)->Node("HandNode")->SetActive(true);
  session->IsDialing_ = c.dialing;
  session->IsUnlockLeveling_ = c.unlocking;
  session->IsRevive_ = c.revive;
  if (!c.newPlayer) {
    PlayerLocalData::ModifNewPlayer(false);
  }
  // Counts 1 for a post with false and 100 for one with true. The total is 1 only after a single
  // post with false; two of them give 2, and one with true gives 100.
  int posts = 0;
  EventManager<MainSceneEvent, bool>::AddListener(
      MainSceneEvent::achieveHide, manager,
      [&](eng::Component*, bool flag) { posts += flag ? 100 : 1; });
  // Showing the panels has already filled their logs, so they are emptied last, right before the
  // key press.
  for (UIType t : c.active) P(t)->calls.clear();
  manager->OnBackKey();
  // The listener holds a reference to the local posts, so it has to be removed before this
  // function returns.
  EventManager<MainSceneEvent, bool>::RemoveListener(manager);

  RecordingPanel* who = P(c.who);
  if (who) EXPECT_EQ(who->calls, c.calls) << c.name;
  for (UIType t : c.active)
    if (t != c.who) EXPECT_TRUE(P(t)->calls.empty()) << c.name << " touched " << UInames[int(t)];
  EXPECT_EQ(manager->IsActive(UIType::EXITPANEL), c.exitOpens) << c.name;
  EXPECT_EQ(posts, c.achieveHide ? 1 : 0) << c.name;
  // When the wheel is spinning, active is the main panel followed by the wheel, so the exit panel
  // must name DIALPANEL as the panel it came from.
  if (c.exitOpens) EXPECT_EQ(P(UIType::EXITPANEL)->LastPanelType, c.active.back()) << c.name;
}

using U = UIType;
// The manager hides the panel directly, without going through the panel's own "HidePanel" handler.
const std::vector<std::string> kHidden{"OnHide"};
// The back key calls the panel's "HidePanel" handler, and that handler then asks the manager to
// hide it.
const std::vector<std::string> kOwnHide{"HidePanel", "OnHide"};
// The five flags in a row are dialing, unlocking, revive, hand and newPlayer; the optional last
// two are exitOpens and achieveHide. Cases with two competing panels fix which rule wins. The
// winner is sometimes listed first and sometimes last, so the order of showing cannot be what
// decides: gems win when shown after energy, lives win when shown before more games.
INSTANTIATE_TEST_SUITE_P(Rules, BackKeyTest,
                         ::testing::Values(BackCase{"exit first",
                                                    {U::MAINPANEL, U::DIAMONDPANEL, U::EXITPANEL},
                                                    false,
                                                    false,
                                                    false,
                                                    false,
                                                    true,
                                                    nullptr,
                                                    U::EXITPANEL,
                                                    kHidden},
                                           BackCase{"gems before energy",
                                                    {U::POWERPANEL, U::DIAMONDPANEL},
                                                    false,
                                                    false,
                                                    false,
                                                    false,
                                                    true,
                                                    nullptr,
                                                    U::DIAMONDPANEL,
                                                    kHidden},
                                           BackCase{"energy before lives",
                                                    {U::LIFEPANEL, U::POWERPANEL},
                                                    false,
                                                    false,
                                                    false,
                                                    false,
                                                    true,
                                                    nullptr,
                                                    U::POWERPANEL,
                                                    kHidden},
                                           BackCase{"lives",
                                                    {U::LIFEPANEL, U::MOREGAMEPANEL},
                                                    false,
                                                    false,
                                                    false,
                                                    false,
                                                    true,
                                                    nullptr,
                                                    U::LIFEPANEL,
                                                    kHidden},
                                           BackCase{"more games hides itself",
                                                    {U::MOREGAMEPANEL, U::ACHIECEPANEL},
                                                    false,
                                                    false,
                                                    false,
                                                    false,
                                                    true,
                                                    nullptr,
                                                    U::MOREGAMEPANEL,
                                                    kOwnHide},
                                           BackCase{"achievements map goes back",
                                                    {U::ACHIECEPANEL},
                                                    false,
                                                    false,
                                                    false,
                                                    false,
                                                    true,
                                                    "mapDraw",
                                                    U::ACHIECEPANEL,
                                                    {"onBackBtnClick"}},
                                           BackCase{"achievements hide",
                                                    {U::ACHIECEPANEL, U::DIALPANEL},
                                                    false,
                                                    false,
                                                    false,
                                                    false,
                                                    true,
                                                    nullptr,
                                                    U::ACHIECEPANEL,
                                                    kOwnHide},
                                           BackCase{"wheel closes",
                                                    {U::MAINPANEL, U::DIALPANEL},
                                                    false,
                                                    false,
                                                    false,
                                                    false,
                                                    true,
                                                    nullptr,
                                                    U::DIALPANEL,
                                                    kOwnHide,
                                                    false,
                                                    true},
                                           BackCase{"spinning wheel stays, exit opens behind",
                                                    {U::MAINPANEL, U::DIALPANEL},
                                                    true,
                                                    false,
                                                    false,
                                                    false,
                                                    true,
                                                    nullptr,
                                                    U::DIALPANEL,
                                                    {},
                                                    true},
                                           BackCase{"settings hide",
                                                    {U::SETPANEL, U::SKINPANEL},
                                                    false,
                                                    false,
                                                    false,
                                                    false,
                                                    true,
                                                    nullptr,
                                                    U::SETPANEL,
                                                    kOwnHide},
                                           BackCase{"settings sub-page back",
                                                    {U::SETPANEL},
                                                    false,
                                                    false,
                                                    false,
                                                    false,
                                                    true,
                                                    "moreNode",
                                                    U::SETPANEL,
                                                    {}},
                                           BackCase{"skins",
                                                    {U::MAINPANEL, U::SKINPANEL},
                                                    false,
                                                    false,
                                                    false,
                                                    false,
                                                    true,
                                                    nullptr,
                                                    U::SKINPANEL,
                                                    kOwnHide,
                                                    false,
                                                    true},
                                           BackCase{"unlock box closes",
                                                    {U::MAINPANEL},
                                                    false,
                                                    true,
                                                    false,
                                                    false,
                                                    true,
                                                    nullptr,
                                                    U::MAINPANEL,
                                                    {"CloseUnlockNode"}},
                                           BackCase{"sign-in blocks",
                                                    {U::MAINPANEL, U::SIGNPANEL},
                                                    false,
                                                    false,
                                                    false,
                                                    false,
                                                    true,
                                                    nullptr,
                                                    U::MAINPANEL,
                                                    {}},
                                           BackCase{"notice blocks",
                                                    {U::MAINPANEL, U::NORICEPANEL},
                                                    false,
                                                    false,
                                                    false,
                                                    false,
                                                    true,
                                                    nullptr,
                                                    U::MAINPANEL,
                                                    {}},
                                           BackCase{"no main panel",
                                                    {U::CHECKNETPANEL},
                                                    false,
                                                    false,
                                                    false,
                                                    false,
                                                    true,
                                                    nullptr,
                                                    U::CHECKNETPANEL,
                                                    {}},
                                           BackCase{"revival blocks",
                                                    {U::MAINPANEL},
                                                    false,
                                                    false,
                                                    true,
                                                    false,
                                                    true,
                                                    nullptr,
                                                    U::MAINPANEL,
                                                    {}},
                                           BackCase{"menu opens exit",
                                                    {U::MAINPANEL},
                                                    false,
                                                    false,
                                                    false,
                                                    false,
                                                    true,
                                                    nullptr,
                                                    U::MAINPANEL,
                                                    {},
                                                    true},
                                           BackCase{"waiting, old player leaves",
                                                    {U::MAINPANEL},
                                                    false,
                                                    false,
                                                    false,
                                                    true,
                                                    false,
                                                    nullptr,
                                                    U::MAINPANEL,
                                                    {"CloseHandNode"}},
                                           BackCase{"waiting, new player stays",
                                                    {U::MAINPANEL},
                                                    false,
                                                    false,
                                                    false,
                                                    true,
                                                    true,
                                                    nullptr,
                                                    U::MAINPANEL,
                                                    {}}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, and they must be unique. "sign-in blocks" becomes
                           // "sign_in_blocks".
                           std::string n = info.param.name;
                           // Goes by reference to change the copy in place. The cast below matters
                           // because isalnum is undefined for negative char values.
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// Completes the "settings sub-page back" case, which can only show that the panel received no
// calls. Here the nodes themselves are checked: back closes the sub-page, brings the main page
// back and leaves the panel open.
TEST_F(PanelTest, SettingsSubPageBackShowsTheMainPage) {
  RecordingPanel* set = Show(U::SETPANEL);
  set->Node("moreNode")->SetActive(true);
  // Sets by hand the state of an open sub-page, with the main page hidden. Without this line the
  // check that root is active again would pass even if back did nothing to it.
  set->root->gameObject().SetActive(false);
  manager->OnBackKey();
  EXPECT_FALSE(set->Node("moreNode")->activeSelf());
  EXPECT_TRUE(set->root->gameObject().activeSelf());
  EXPECT_TRUE(manager->IsActive(U::SETPANEL));
}

// Uses a bare world without the PanelTest fixture, because there the manager is fetched before any
// scene is loaded. Here it has to come from the object placed in the first scene.
TEST(PanelManagerScene, AManagerPlacedInASceneOutlivesSceneLoads) {
  testing::UiTestWorld w;
  w.WriteResource("Scenes/First", R"({"objects":[{"name":"UIManager","components":[
      {"type":"RectTransform"},{"type":"Canvas"},{"type":"UIManager"}]}]})");
  w.WriteResource("Scenes/Second", R"({"objects":[{"name":"Other"}]})");
  eng::SceneManager scenes(w.world);
  scenes.SetBuiltInScenes({"First", "Second"});
  ASSERT_TRUE(scenes.LoadScene("First"));
  UIManager* m = UIManager::Instance();
  ASSERT_NE(m, nullptr);
  // The second scene has no manager of its own, so the one found afterwards can only be the one
  // from the first scene.
  ASSERT_TRUE(scenes.LoadScene("Second"));
  EXPECT_EQ(UIManager::Instance(), m);
  // Comparing pointers alone would not show that the object is still in the world, so it is also
  // looked up by name.
  EXPECT_NE(w.world.Find("UIManager"), nullptr);
}

// Toasts -------------------------------------------------------------------------------------

TEST_F(PanelTest, AToastRequestedWhileOneShowsIsDropped) {
  // Follows one toast through its life: shown, a second request ignored while it is up, shrunk and
  // hidden, then the same object used for a new message.
  TipsEff* tips = TipsEff::Instance();
  tips->ShowTipsPanel("Lack of gems");
  ASSERT_NE(tips->Tips.get(), nullptr);
  eng::GameObject* toast = tips->Tips.get();
  EXPECT_EQ(toast->transform().parent(), manager->transform());
  // Half a second in, the toast is still in its 1.2 s of showing, so its scale must still be 1
  // when the second request arrives.
  w.Run(0.5f);
  tips->ShowTipsPanel("Lack of cube");
  auto* text = toast->transform().GetChild(0)->gameObject().GetComponent<eng::Text>();
  EXPECT_EQ(text->text, "Lack of gems");
  EXPECT_EQ(toast->transform().localScale(), glm::vec3(1.0f));
  // Together with the first 0.5 s this makes 1.6 s, just past the 1.5 s that showing and shrinking
  // take.
  w.Run(1.1f);  // 1.2 s of showing, then 0.3 s of shrinking
  EXPECT_FALSE(toast->activeSelf());
  tips->ShowTipsPanel("Please check the network!");
  EXPECT_EQ(tips->Tips.get(), toast);  // reused, not copied again
  EXPECT_EQ(text->text, "Please check the network!");
  // A reused toast must again be the last child of the manager, because later siblings are drawn
  // over earlier ones.
  EXPECT_EQ(toast->transform().GetSiblingIndex(), manager->transform()->childCount() - 1);
}

}  // namespace
}  // namespace vireon

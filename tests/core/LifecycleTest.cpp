/*
 * Drives a World by hand, phase by phase, and checks which component callbacks run, in what order,
 * and when objects and their handles go away. Recorder components report through a static pointer
 * to the fixture's journal, as strings such as "a.Awake", so a test can clear the journal, take
 * one step and compare what was added. Frame() runs the phases in a fixed order; tests that must
 * look between two phases call them one at a time.
 */
#include <gtest/gtest.h>

#include "Recorder.h"

using eng::GameObject;
using eng::Handle;
using eng::World;

// Queues its own object for destruction from inside its own Update, twice, so that a repeated
// request for the same object is covered as well.
struct SelfDestroyer : eng::Component {
  ENG_COMPONENT(SelfDestroyer)
  int updates = 0;
  void Update() override {
    ++updates;
    eng::Destroy(gameObject());
    eng::Destroy(gameObject());
  }
};

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { Recorder::journal = &journal; }
  // TearDown runs before the fixture's members are destroyed, so the static pointer is already
  // null when the world goes and never outlives the journal.
  void TearDown() override { Recorder::journal = nullptr; }
  void Frame() {
    world.Update();
    world.StepCoroutines();
    world.LateUpdate();
    // Last, so that an object queued in any earlier phase still exists until the frame is over.
    world.FlushDestroys();
  }
  // Declared before the world: members are destroyed in reverse order, so the journal outlives
  // every component in it.
  Journal journal;
  World world;
};

TEST_F(Lifecycle, AwakeEnableStartBeforeFirstUpdate) {
  GameObject* go = world.CreateObject("a");
  go->AddComponent<Recorder>();
  // Both calls come from AddComponent itself; Start waits for the first Update.
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  Frame();
  Frame();
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update",
                                                     "a.LateUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectIsAwokenOnlyWhenActivated) {
  GameObject* go = world.CreateObject("a");
  go->SetActive(false);
  go->AddComponent<Recorder>();
  Frame();
  EXPECT_TRUE(journal.calls.empty());
  go->SetActive(true);
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
}

TEST_F(Lifecycle, DeactivatingParentDisablesChildren) {
  GameObject* parent = world.CreateObject("p");
  GameObject* child = world.CreateObject("c", &parent->transform());
  child->AddComponent<Recorder>();
  Frame();
  journal.calls.clear();
  parent->SetActive(false);
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"c.OnDisable"}));
  // The child keeps its own flag and only the state derived from its parent changes, which is why
  // reactivating the parent is enough to enable it again.
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  Frame();
  EXPECT_EQ(journal.calls.size(), 1u);  // no Update while inactive
  parent->SetActive(true);
  EXPECT_EQ(journal.calls.back(), "c.OnEnable");  // Awake is not repeated
}

TEST_F(Lifecycle, DestroyTakesEffectAtEndOfFrameAndNothingRunsAfter) {
  GameObject* go = world.CreateObject("a");
  go->AddComponent<Recorder>();
  Handle<GameObject> h(go);
  Frame();
  journal.calls.clear();
  eng::Destroy(go);
  EXPECT_TRUE(h.get() != nullptr);  // still there until the frame ends
  // The phases are called singly here because Frame() would also flush, and the silence between
  // Destroy and the flush could not be seen.
  world.Update();
  world.LateUpdate();
  EXPECT_TRUE(journal.calls.empty());
  world.FlushDestroys();
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
  EXPECT_EQ(h.get(), nullptr);
  Frame();
  EXPECT_EQ(journal.calls.size(), 2u);
}

TEST_F(Lifecycle, HandlesReadEmptyAfterDestruction) {
  GameObject* go = world.CreateObject("a");
  GameObject* child = world.CreateObject("b", &go->transform());
  auto* rec = child->AddComponent<Recorder>();
  // One handle each to the root, its child, a component and a transform, plus a copy: destroying
  // the root must empty them all at once, without a flush.
  Handle<GameObject> hg(go), hc(child);
  Handle<Recorder> hr(rec);
  Handle<eng::Transform> ht(&child->transform());
  Handle<GameObject> copy = hc;
  world.DestroyImmediate(go);
  EXPECT_FALSE(hg);
  EXPECT_FALSE(hc);
  EXPECT_FALSE(copy);
  EXPECT_EQ(hr.get(), nullptr);
  EXPECT_EQ(ht.get(), nullptr);
  EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(Lifecycle, DestroyingSelfDuringUpdateIsSafe) {
  GameObject* go = world.CreateObject("a");
  auto* s = go->AddComponent<SelfDestroyer>();
  Handle<SelfDestroyer> h(s);
  world.Update();
  // The raw pointer may still be read because the destroy is only queued; after the flush only the
  // handle may be asked.
  EXPECT_EQ(s->updates, 1);
  world.FlushDestroys();
  EXPECT_FALSE(h);
}

TEST_F(Lifecycle, SiblingMovesKeepOrder) {
  GameObject* p = world.CreateObject("p");
  std::vector<GameObject*> kids;
  for (const char* n : {"a", "b", "c", "d"}) kids.push_back(world.CreateObject(n, &p->transform()));
  auto names = [&] {
    std::string s;
    for (auto* t : p->transform().children()) s += t->gameObject().name();
    return s;
  };
  kids[3]->transform().SetAsFirstSibling();
  EXPECT_EQ(names(), "dabc");
  // The index counts without the moved object: taking d out of "dabc" leaves "abc", and putting it
  // in at 2 gives "abdc".
  kids[3]->transform().SetSiblingIndex(2);
  EXPECT_EQ(names(), "abdc");
  kids[0]->transform().SetAsLastSibling();
  EXPECT_EQ(names(), "bdca");
  EXPECT_EQ(kids[2]->transform().GetSiblingIndex(), 2);
  kids[1]->transform().SetParent(nullptr);
  EXPECT_EQ(names(), "dca");
  EXPECT_EQ(p->transform().Find("c")->gameObject().name(), "c");
  EXPECT_EQ(world.Find("p/d"), kids[3]);
  EXPECT_EQ(world.Find("b"), kids[1]);
}

TEST_F(Lifecycle, KeptObjectsSurviveSceneUnload) {
  GameObject* kept = world.CreateObject("kept");
  world.DontDestroyOnLoad(kept);
  GameObject* gone = world.CreateObject("gone");
  Handle<GameObject> hk(kept), hg(gone);
  // The handles are checked straight after this call, with no FlushDestroys in between.
  world.UnloadScene(world.activeSceneId());
  EXPECT_TRUE(hk);
  EXPECT_FALSE(hg);
}

struct LateOnly : eng::Component {
  ENG_COMPONENT(LateOnly)
  int late = 0;
  void LateUpdate() override { ++late; }
};

TEST_F(Lifecycle, ComponentsWithoutUpdateStillGetLateUpdateAfterReenable) {
  auto* c = world.CreateObject("a")->AddComponent<LateOnly>();
  for (int i = 0; i < 3; ++i) Frame();
  c->SetEnabled(false);
  Frame();
  c->SetEnabled(true);
  for (int i = 0; i < 2; ++i) Frame();
  // Three frames before the disable, none during it and two after: 3 + 0 + 2. A component lost on
  // re-enabling would stop at 3.
  EXPECT_EQ(c->late, 5);
}

TEST_F(Lifecycle, QueuedDestroysOfThingsAlreadyGoneAreSkipped) {
  GameObject* parent = world.CreateObject("p");
  GameObject* child = world.CreateObject("c", &parent->transform());
  child->AddComponent<Recorder>();
  GameObject* other = world.CreateObject("o");
  auto* rec = other->AddComponent<Recorder>();
  eng::Destroy(child);  // queued, then its parent takes it along
  eng::Destroy(parent);
  eng::Destroy(rec);  // queued, then its object goes at once
  world.DestroyImmediate(other);
  // Drops the callbacks of the immediate destroy, so that only what the flush causes is compared.
  journal.calls.clear();
  world.FlushDestroys();
  EXPECT_EQ(world.objectCount(), 0u);
  // Each callback appears once, although the child is reached both by its own queue entry and
  // through its parent.
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"c.OnDisable", "c.OnDestroy"}));
}

// Start runs once, in the order components were (last) enabled; whatever is disabled before
// its turn waits for its next enabling, even when an earlier Start disables it.
struct StartDisabler : eng::Component {
  ENG_COMPONENT(StartDisabler)
  eng::Component* victim = nullptr;
  void Start() override { victim->SetEnabled(false); }
};

TEST_F(Lifecycle, StartListFollowsEnablesAndDisables) {
  auto* k = world.CreateObject("k")->AddComponent<StartDisabler>();  // starts first
  world.CreateObject("a")->AddComponent<Recorder>();
  auto* b = world.CreateObject("b")->AddComponent<Recorder>();
  auto* c = world.CreateObject("c")->AddComponent<Recorder>();
  auto* d = world.CreateObject("d")->AddComponent<Recorder>();
  k->victim = d;
  b->SetEnabled(false);
  b->SetEnabled(true);  // now after d
  c->SetEnabled(false);
  journal.calls.clear();
  // The waiting order is now k, a, d, b, with c disabled. Start of k disables d before its turn,
  // which leaves a and b.
  world.Update();
  // Picks out the Start entries and empties the journal, so each call reports only what happened
  // since the one before.
  auto starts = [&] {
    std::vector<std::string> s;
    for (const auto& call : journal.calls)
      if (call.ends_with(".Start")) s.push_back(call);
    journal.calls.clear();
    return s;
  };
  EXPECT_EQ(starts(), (std::vector<std::string>{"a.Start", "b.Start"}));
  c->SetEnabled(true);
  d->SetEnabled(true);
  world.Update();
  // A second Update shows that no Start is repeated.
  world.Update();
  EXPECT_EQ(starts(), (std::vector<std::string>{"c.Start", "d.Start"}));
}

/*
 * Checks that eng::Instantiate copies a whole tree with its components, and that the copy keeps
 * the template's active state. Recorder supplies both the declared fields to compare and the
 * journal that shows which lifecycle calls ran.
 */
#include <gtest/gtest.h>

#include "Recorder.h"

using eng::GameObject;

TEST(Instantiate, DeepCopiesAndRemapsInnerReferences) {
  eng::ComponentRegistry::Get().Register<Recorder>();
  eng::World world;
  GameObject* outside = world.CreateObject("outside");
  GameObject* tpl = world.CreateObject("tpl");
  tpl->SetTag("Wall");
  GameObject* child = world.CreateObject("child", &tpl->transform());
  child->transform().SetLocalPosition({1, 2, 3});
  auto* rootRec = tpl->AddComponent<Recorder>();
  auto* childRec = child->AddComponent<Recorder>();
  rootRec->target = child;     // inside: remapped
  rootRec->peer = childRec;    // inside component: remapped
  childRec->target = outside;  // outside: kept
  rootRec->speed = 7;
  rootRec->numbers = {1, 2, 3};

  GameObject* copy = eng::Instantiate(*tpl);
  ASSERT_NE(copy, tpl);
  EXPECT_EQ(copy->tag(), "Wall");
  GameObject* copyChild = &copy->transform().Find("child")->gameObject();
  ASSERT_NE(copyChild, child);
  EXPECT_EQ(copyChild->transform().localPosition(), glm::vec3(1, 2, 3));
  auto* r = copy->GetComponent<Recorder>();
  EXPECT_EQ(r->target.get(), copyChild);
  EXPECT_EQ(r->peer.get(), copyChild->GetComponent<Recorder>());
  EXPECT_EQ(copyChild->GetComponent<Recorder>()->target.get(), outside);
  EXPECT_EQ(r->speed, 7);
  EXPECT_EQ(r->numbers, (std::vector<int>{1, 2, 3}));
  // The copy is independent of its template.
  rootRec->speed = 1;
  EXPECT_EQ(r->speed, 7);
}

TEST(Instantiate, CopyOfInactiveTemplateStaysInactiveAndUnawoken) {
  eng::ComponentRegistry::Get().Register<Recorder>();
  Journal journal;
  Recorder::journal = &journal;
  eng::World world;
  GameObject* tpl = world.CreateObject("tpl");
  tpl->SetActive(false);
  tpl->AddComponent<Recorder>();
  // The parent is active, so only the copy's own inactive flag can hold back its Awake.
  GameObject* parent = world.CreateObject("parent");
  GameObject* copy = eng::Instantiate(*tpl, &parent->transform());
  EXPECT_FALSE(copy->activeSelf());
  EXPECT_TRUE(journal.calls.empty());
  copy->SetActive(true);
  // The copy has the template's name and an empty label, so its calls appear as "tpl"; the
  // template itself is never activated.
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"tpl.Awake", "tpl.OnEnable"}));
  // The journal is a local variable, so the static pointer must not outlive it. Clearing it here
  // also keeps the world's teardown out of the journal.
  Recorder::journal = nullptr;
}

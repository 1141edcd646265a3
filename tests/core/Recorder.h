/*
 * Lets a test compare the exact order of calls across objects, since all instances write to one
 * journal; the fields serve the loading and copying tests.
 */
#pragma once
// A component that writes every lifecycle call into a shared journal.
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

struct Journal {
  std::vector<std::string> calls;
  void Add(const std::string& who, const char* what) { calls.push_back(who + "." + what); }
};

class Recorder : public eng::Component {
  ENG_COMPONENT(Recorder)
 public:
  // Not owned: the test sets it and must clear it before its journal dies. While null, nothing is
  // recorded.
  static inline Journal* journal = nullptr;
  std::string label;
  eng::Handle<eng::GameObject> target;
  eng::Handle<Recorder> peer;
  float speed = 1;
  std::vector<int> numbers;

  // Loading, copying and dumping see only the fields listed here.
  void Fields(eng::FieldList& f) override {
    f("label", label)("target", target)("peer", peer)("speed", speed)("numbers", numbers);
  }
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void Update() override { Log("Update"); }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }

 private:
  // An entry reads like "a.Awake"; a label, if set, replaces the object's name.
  void Log(const char* what) {
    if (journal) journal->Add(label.empty() ? gameObject()->name() : label, what);
  }
};

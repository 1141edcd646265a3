#pragma once
#include "engine/core/GameObject.h"

namespace eng {

template <class I, class F>
GameObject* ExecuteHierarchy(GameObject* go, F&& call) {
  for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent()) {
    GameObject& obj = t->gameObject();
    bool any = false;
    // Copy: a handler may add or remove components.
    std::vector<Handle<Component>> targets;
    for (auto& c : obj.components())
      if (dynamic_cast<I*>(c.get()) && c->isActiveAndEnabled()) targets.emplace_back(c.get());
    for (auto& h : targets)
      if (Component* c = h.get(); c && c->isActiveAndEnabled()) {
        any = true;
        call(*dynamic_cast<I*>(c));
      }
    if (any) return &obj;
  }
  return nullptr;
}

}  // namespace eng

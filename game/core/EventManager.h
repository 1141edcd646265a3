#pragma once
// The typed event bus. Each instantiation is its own bus with its own registry:
//   EventManager<DataEvent>                 callbacks (sender)
//   EventManager<MainSceneEvent, bool>      callbacks (sender, flag)
// Registrations belong to an owning component held by a weak handle; a dead owner's callbacks
// are skipped, and the registry forgets them on every scene unload, so subscribers never
// unregister.
#include <cstddef>
#include <functional>
#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "game/core/SceneUnloadLink.h"

namespace vireon {
namespace detail {
/// The owner exists and has not been destroyed (nullptr counts as dead).
bool OwnerAlive(const eng::Component* owner);
}  // namespace detail

template <class Etype, class... Param>
class EventManager {
  static_assert(sizeof...(Param) <= 1, "the bus carries at most one value besides the sender");

 public:
  /// sender: the posting component, or nullptr; valid only during the call.
  using Action = std::function<void(eng::Component* sender, Param...)>;

  struct ListenerInfo {
    eng::Handle<eng::Component> owner;
    Action action;
  };

  /// Appends (owner, action) to the value's list; no duplicate check. The owner is not kept
  /// alive; with no owner the action is never called.
  static void AddListener(Etype value, const eng::Component* owner, Action action) {
    Instance().listeners[value].push_back({eng::Handle<eng::Component>(owner), std::move(action)});
  }

  /// Removes every registration of `owner` from every list; emptied lists stay.
  static void RemoveListener(const eng::Component* owner) {
    for (auto& [value, list] : Instance().listeners) EraseOwner(list, owner);
  }

  /// Removes the owner's registrations from one value's list. Throws std::out_of_range when the
  /// value never had a list: that is a caller error.
  static void RemoveCallback(Etype value, const eng::Component* owner) {
    EraseOwner(Instance().listeners.at(value), owner);
  }

  /// Drops registrations with dead owners, and the lists left empty.
  static void RemoveRedundancies() {
    std::map<Etype, std::vector<ListenerInfo>> kept;
    for (auto& [value, list] : Instance().listeners) {
      std::vector<ListenerInfo> live;
      for (auto& info : list)
        if (detail::OwnerAlive(info.owner.get())) live.push_back(std::move(info));
      if (!live.empty()) kept.emplace(value, std::move(live));
    }
    Instance().listeners = std::move(kept);
  }

  /// Calls every live registration of the value in registration order. An exception from a
  /// callback ends the post and reaches the caller.
  static void PostNotification(Etype value, eng::Component* sender, Param... param) {
    auto& listeners = Instance().listeners;
    auto it = listeners.find(value);
    if (it == listeners.end()) return;
    // Walk a copy: a callback that registers or sweeps must not pull the list from under us.
    const std::vector<ListenerInfo> list = it->second;
    for (const auto& info : list)
      if (detail::OwnerAlive(info.owner.get()) && info.action) info.action(sender, param...);
  }

  /// True when the value has a list (possibly empty).
  static bool HasList(Etype value) { return Instance().listeners.count(value) != 0; }
  /// Registrations in the value's list, dead owners included.
  static size_t ListenerCount(Etype value) {
    auto& listeners = Instance().listeners;
    auto it = listeners.find(value);
    return it == listeners.end() ? 0 : it->second.size();
  }

 private:
  EventManager() {
    OnSceneUnloaded([] { RemoveRedundancies(); });
  }

  static EventManager& Instance() {
    // Created on first use, never destroyed: services may still post while the process exits.
    static EventManager* m_instance = new EventManager();
    return *m_instance;
  }

  static void EraseOwner(std::vector<ListenerInfo>& list, const eng::Component* owner) {
    std::erase_if(list, [&](const ListenerInfo& info) { return info.owner.get() == owner; });
  }

  std::map<Etype, std::vector<ListenerInfo>> listeners;
};

}  // namespace vireon

#include "game/panels/CounterHold.h"

#include <algorithm>
#include <vector>

#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameEvents.h"

namespace vireon {
namespace {

struct Held {
  CounterHold::Currency currency;
  int amount;
  double until;  // eng::Time::time; a hold whose call was lost still ends
  int id;
};

std::vector<Held>& Holds() {
  static std::vector<Held> holds;
  return holds;
}

}  // namespace

int CounterHold::Hold(Currency currency, int amount, float seconds) {
  if (amount <= 0 || seconds <= 0) return 0;
  static int next = 0;
  const int id = ++next;
  // Ends a frame after the call at the latest, however the two clocks round.
  Holds().push_back({currency, amount, eng::Time::time + seconds + 0.1, id});
  eng::TweenManager::Default().DelayedCall(seconds, [id] {
    std::erase_if(Holds(), [id](const Held& h) { return h.id == id; });
    EventManager<DataEvent>::PostNotification(DataEvent::Refresh, nullptr);
  });
  return id;
}

void CounterHold::End(int id) {
  if (std::erase_if(Holds(), [id](const Held& h) { return h.id == id; }) > 0)
    EventManager<DataEvent>::PostNotification(DataEvent::Refresh, nullptr);
}

int CounterHold::Shown(Currency currency, int value) {
  auto& holds = Holds();
  // A game clock that went back (a new run of the frame clock) ends every hold.
  std::erase_if(holds, [](const Held& h) {
    return h.until <= eng::Time::time || h.until > eng::Time::time + 60.0;
  });
  int shown = value;
  for (const Held& h : holds)
    if (h.currency == currency) shown -= std::min(h.amount, shown);
  return std::max(shown, 0);
}

void CounterHold::Clear() {
  Holds().clear();
}

}  // namespace vireon

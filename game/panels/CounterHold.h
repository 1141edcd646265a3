#pragma once
// The currency counters catch up with the fly-ins. A good is saved at the press; while its icons
// are on their way the counters show the total without it, and the whole once they land.
// Display only: the record always holds the payment.
namespace vireon {

class CounterHold {
 public:
  enum class Currency { Power, Diamond, Heart };

  /// Every counter of `currency` shows `amount` less for the next `seconds` of game time (under
  /// 60), then the counters are redrawn (DataEvent::Refresh). Returns the hold's id (0: none).
  static int Hold(Currency currency, int amount, float seconds);
  /// Ends a hold before its time (an id of a hold that ended already does nothing).
  static void End(int id);
  /// What a counter of `currency` shows for a held `value`: never below 0.
  static int Shown(Currency currency, int value);
  /// Drops every hold (a new scene, tests).
  static void Clear();
};

}  // namespace vireon

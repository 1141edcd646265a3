#pragma once
// One player operation, one save. Every change made through PlayerLocalData while a transaction
// is open waits for Commit, which stores cost and good together in one durable save before any
// animation shows them. A transaction left without Commit (a refused cost, an exception) puts
// the record back as it found it. Main thread only; a transaction opened inside another joins it.
//
//   RecordTransaction tx;
//   if (!tx.Spend(&PlayerData::Diamond, kUnlockPrice)) return;  // too few: nothing changed
//   PlayerLocalData::ModifUnlockLevel(level);
//   tx.Commit();
#include "game/progress/PlayerData.h"

namespace vireon {

class RecordTransaction {
 public:
  RecordTransaction();
  ~RecordTransaction();
  RecordTransaction(const RecordTransaction&) = delete;
  RecordTransaction& operator=(const RecordTransaction&) = delete;

  /// Takes `amount` of a currency (gems, lives, energy); false, and nothing taken, when the
  /// record holds less.
  bool Spend(int PlayerData::*currency, int amount);
  /// Saves everything changed since the transaction began, once; later calls do nothing.
  void Commit();

 private:
  PlayerData before_;
  bool open_ = true;
};

}  // namespace vireon

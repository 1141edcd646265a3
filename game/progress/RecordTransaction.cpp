/*
 * Copies the record on entry and hands that copy back to PlayerLocalData on leaving unless Commit
 * ran first, so a scope ends either with one commit or with its changes undone.
 */
#include "game/progress/RecordTransaction.h"

#include "game/progress/PlayerLocalData.h"

namespace vireon {

RecordTransaction::RecordTransaction() : before_(PlayerLocalData::Record()) {
  PlayerLocalData::BeginTransaction();
}

RecordTransaction::~RecordTransaction() {
  if (open_) PlayerLocalData::EndTransaction(false, &before_);
}

bool RecordTransaction::Spend(int PlayerData::*currency, int amount) {
  // A negative amount is refused, because negating it below would add to the currency.
  if (amount < 0 || PlayerLocalData::Record().*currency < amount) return false;
  if (currency == &PlayerData::Diamond)
    PlayerLocalData::ModifDiamond(-amount);
  else if (currency == &PlayerData::Heart)
    PlayerLocalData::ModifHeart(-amount);
  else if (currency == &PlayerData::Power)
    PlayerLocalData::ModifPower(-amount);
  else
    return false;
  return true;
}

void RecordTransaction::Commit() {
  if (!open_) return;
  open_ = false;
  PlayerLocalData::EndTransaction(true, nullptr);
}

}  // namespace vireon

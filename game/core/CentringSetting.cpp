/*
 * Keeps one on/off switch in a function-local static: Attach reads it from the store, and Set
 * changes it and saves at once. Without a store it lives in memory and starts on.
 */
#include "game/core/CentringSetting.h"

#include "engine/io/Log.h"
#include "engine/io/PrefsStore.h"

namespace vireon {
namespace {

struct State {
  eng::PrefsStore* store = nullptr;
  bool on = true;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void CentringSetting::Attach(eng::PrefsStore* store) {
  State& s = state();
  s.store = store;
  s.on = !store || store->GetInt(kKey, 1) != 0;
}

bool CentringSetting::on() {
  return state().on;
}

void CentringSetting::Set(bool on) {
  State& s = state();
  s.on = on;
  if (s.store) {
    s.store->SetInt(kKey, on ? 1 : 0);
    s.store->Save();
  }
  eng::log::Info("line centring {}", on ? "on" : "off");
}

}  // namespace vireon

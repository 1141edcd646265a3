/*
 * Keeps two comfort flags in memory, filled by Attach from the preferences store; the getters read
 * only memory, while each setter changes its flag and then writes it through Save.
 */
#include "game/core/ComfortSettings.h"

#include <string>

#include "engine/io/Log.h"
#include "engine/io/PrefsStore.h"

namespace vireon {
namespace {

struct State {
  eng::PrefsStore* store = nullptr;
  bool flashes = false;
  bool motion = false;
};

State& state() {
  static State s;
  return s;
}

void Save(const char* key, bool on) {
  State& s = state();
  // Without a store the new value still holds in memory for this run.
  if (!s.store) return;
  s.store->SetInt(key, on ? 1 : 0);
  s.store->Save();
}

}  // namespace

void ComfortSettings::Attach(eng::PrefsStore* store) {
  State& s = state();
  s.store = store;
  // A null store turns both flags off, even after they were set; a stored value other than 0
  // counts as on.
  s.flashes = store && store->GetInt(kFlashesKey, 0) != 0;
  s.motion = store && store->GetInt(kMotionKey, 0) != 0;
}

bool ComfortSettings::reduceFlashes() {
  return state().flashes;
}

bool ComfortSettings::reduceMotion() {
  return state().motion;
}

void ComfortSettings::SetReduceFlashes(bool on) {
  state().flashes = on;
  Save(kFlashesKey, on);
  eng::log::Info("reduce flashes {}", on ? "on" : "off");
}

void ComfortSettings::SetReduceMotion(bool on) {
  state().motion = on;
  Save(kMotionKey, on);
  eng::log::Info("reduce camera motion {}", on ? "on" : "off");
}

std::string ComfortSettings::DumpJson() {
  const State& s = state();
  return std::string("{\"reduceFlashes\":") + (s.flashes ? "true" : "false") +
         ",\"reduceMotion\":" + (s.motion ? "true" : "false") + "}";
}

}  // namespace vireon

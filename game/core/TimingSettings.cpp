/*
 * Holds two timing offsets in process-wide state and mirrors them to an optional preferences
 * store. Attach fills the state from the store, the getters read only memory, and both setters go
 * through Store, which clamps, keeps, saves and logs. Until a store is attached, changes last only
 * as long as the process.
 */
#include "game/core/TimingSettings.h"

#include <algorithm>

#include "engine/io/Log.h"
#include "engine/io/PrefsStore.h"

namespace vireon {
namespace {

struct State {
  eng::PrefsStore* store = nullptr;
  int audioMs = 0;
  int visualMs = 0;
};

State& state() {
  static State s;
  return s;
}

int Clamped(int64_t ms, const char* what) {
  // An input of 450 becomes 300 and -450 becomes -300, so the cast back to int cannot overflow.
  const int64_t c =
      std::clamp<int64_t>(ms, -TimingSettings::kMaxOffsetMs, TimingSettings::kMaxOffsetMs);
  if (c != ms) eng::log::Warn("timing: {} offset {} ms out of range, using {} ms", what, ms, c);
  return static_cast<int>(c);
}

int Store(int& field, int ms, const char* key, const char* what) {
  field = Clamped(ms, what);
  if (eng::PrefsStore* store = state().store) {
    store->SetInt(key, field);
    store->Save();
  }
  eng::log::Info("timing: {} offset {} ms", what, field);
  return field;
}

}  // namespace

void TimingSettings::Attach(eng::PrefsStore* store) {
  State& s = state();
  s.store = store;
  // A stored value out of range is corrected in memory only; the store keeps the old number until
  // the next set.
  s.audioMs = store ? Clamped(store->GetInt(kAudioKey, 0), "audio") : 0;
  s.visualMs = store ? Clamped(store->GetInt(kVisualKey, 0), "visual") : 0;
}

int TimingSettings::audioOffsetMs() {
  return state().audioMs;
}
int TimingSettings::visualOffsetMs() {
  return state().visualMs;
}

int TimingSettings::SetAudioOffsetMs(int ms) {
  return Store(state().audioMs, ms, kAudioKey, "audio");
}

int TimingSettings::SetVisualOffsetMs(int ms) {
  return Store(state().visualMs, ms, kVisualKey, "visual");
}

void TimingSettings::Reset() {
  SetAudioOffsetMs(0);
  SetVisualOffsetMs(0);
}

}  // namespace vireon

/*
 * Stores the switches that steer simulated ad loads and showings, all behind one mutex so that
 * setters and backend threads can meet here. Fill settings persist until changed, while forced
 * failures and armed outcomes are used up by the Take methods; Peek reads an outcome without
 * consuming it.
 */
#include "engine/platform/DesktopAdControls.h"

namespace eng {

std::string_view AdOutcomeName(AdOutcome o) {
  switch (o) {
    case AdOutcome::None:
      return "none";
    case AdOutcome::Watched:
      return "ok";
    case AdOutcome::Skipped:
      return "skip";
    case AdOutcome::Failed:
      return "fail";
  }
  return "none";
}

DesktopAdControls& DesktopAdControls::Shared() {
  static auto* controls = new DesktopAdControls();  // outlives every backend thread
  return *controls;
}

// Joins both names into one map key, such as "video/rewarded"; spelling must match exactly between
// setter and reader.
std::string DesktopAdControls::Key(const std::string& network, const std::string& format) {
  return network + "/" + format;
}

void DesktopAdControls::SetFillAll(bool on) {
  std::lock_guard lock(mutex_);
  fillAll_ = on;
  // Earlier per-format choices are dropped, or they would still override the new general setting.
  fill_.clear();
}

void DesktopAdControls::SetFill(const std::string& network, const std::string& format, bool on) {
  std::lock_guard lock(mutex_);
  fill_[Key(network, format)] = on;
}

bool DesktopAdControls::Fill(const std::string& network, const std::string& format) const {
  std::lock_guard lock(mutex_);
  auto it = fill_.find(Key(network, format));
  // A specific entry beats the general one: after SetFillAll(false) and SetFill("video",
  // "rewarded", true), only that pair has fill.
  return it != fill_.end() ? it->second : fillAll_;
}

void DesktopAdControls::FailNextLoad(const std::string& network, const std::string& format) {
  std::lock_guard lock(mutex_);
  // A counter rather than a flag, so two calls fail two loads.
  ++failLoads_[Key(network, format)];
}

bool DesktopAdControls::TakeLoadFailure(const std::string& network, const std::string& format) {
  std::lock_guard lock(mutex_);
  auto it = failLoads_.find(Key(network, format));
  if (it == failLoads_.end() || it->second <= 0) return false;
  --it->second;
  return true;
}

void DesktopAdControls::SetLoadDelayMs(int ms) {
  std::lock_guard lock(mutex_);
  loadDelayMs_ = ms < 0 ? 0 : ms;
}

int DesktopAdControls::LoadDelayMs() const {
  std::lock_guard lock(mutex_);
  return loadDelayMs_;
}

void DesktopAdControls::ArmRewarded(AdOutcome o) {
  std::lock_guard lock(mutex_);
  rewarded_ = o;
}

void DesktopAdControls::ArmInterstitial(AdOutcome o) {
  std::lock_guard lock(mutex_);
  interstitial_ = o;
}

AdOutcome DesktopAdControls::TakeRewarded() {
  std::lock_guard lock(mutex_);
  // Read and cleared under one lock, so two showings cannot both take the same armed outcome.
  AdOutcome o = rewarded_;
  rewarded_ = AdOutcome::None;
  return o;
}

AdOutcome DesktopAdControls::TakeInterstitial() {
  std::lock_guard lock(mutex_);
  AdOutcome o = interstitial_;
  interstitial_ = AdOutcome::None;
  return o;
}

AdOutcome DesktopAdControls::PeekRewarded() const {
  std::lock_guard lock(mutex_);
  return rewarded_;
}

AdOutcome DesktopAdControls::PeekInterstitial() const {
  std::lock_guard lock(mutex_);
  return interstitial_;
}

void DesktopAdControls::Reset() {
  std::lock_guard lock(mutex_);
  fillAll_ = true;
  fill_.clear();
  failLoads_.clear();
  loadDelayMs_ = 0;
  rewarded_ = AdOutcome::None;
  interstitial_ = AdOutcome::None;
}

}  // namespace eng

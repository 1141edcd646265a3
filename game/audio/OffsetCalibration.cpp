#include "game/audio/OffsetCalibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vireon {

void OffsetCalibration::Start(double now, double heardDelay) {
  *this = OffsetCalibration{};
  running_ = true;
  start_ = now;
  delay_ = heardDelay;
}

bool OffsetCalibration::Update(double now) {
  if (!running_) return false;
  const int next = beatsPlayed();
  if (next < kBeats && now + 1e-9 >= start_ + kLeadIn + next * kInterval) {
    heard_.push_back(now + delay_);
    Match();
    return true;
  }
  // Half a beat after the last click, late taps have had their chance.
  if (next == kBeats && now >= heard_.back() + kInterval / 2) {
    running_ = false;
    finished_ = true;
  }
  return false;
}

void OffsetCalibration::Tap(double time) {
  if (!running_) return;
  taps_.push_back(time);
  Match();
}

double OffsetCalibration::HeardAt(int beat) const {
  // A click not started yet is expected on its schedule (a player may tap ahead of it).
  return beat < beatsPlayed() ? heard_[beat] : start_ + kLeadIn + beat * kInterval + delay_;
}

void OffsetCalibration::Match() {
  errors_.clear();
  std::vector<bool> used(kBeats, false);
  for (double t : taps_) {
    // The nearest beat, within 0.4 of a beat (a tap halfway between two is nobody's), each
    // beat matched once.
    const int beat = static_cast<int>(std::lround((t - delay_ - start_ - kLeadIn) / kInterval));
    if (beat < 0 || beat >= kBeats || used[beat]) continue;
    if (std::abs(t - HeardAt(beat)) > kInterval * 0.4) continue;
    used[beat] = true;
    errors_.push_back((t - HeardAt(beat)) * 1000.0);
  }
}

std::optional<double> OffsetCalibration::medianMs() const {
  if (!finished_ || static_cast<int>(errors_.size()) < kMinTaps) return std::nullopt;
  std::vector<double> e = errors_;
  std::sort(e.begin(), e.end());
  const size_t n = e.size();
  return n % 2 ? e[n / 2] : (e[n / 2 - 1] + e[n / 2]) / 2;
}

std::string OffsetCalibration::Status() const {
  char line[96];
  if (running_) {
    std::snprintf(line, sizeof line, "Tap along with the clicks: %d of %d", beatsPlayed(), kBeats);
  } else if (auto m = medianMs()) {
    std::snprintf(line, sizeof line, "Tap error %+.0f ms from %zu taps", *m, errors_.size());
  } else if (finished_) {
    std::snprintf(line, sizeof line, "Only %zu taps: try again", errors_.size());
  } else {
    std::snprintf(line, sizeof line, "Tap Start, then tap along with %d clicks", kBeats);
  }
  return line;
}

}  // namespace vireon

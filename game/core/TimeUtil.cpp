#include "game/core/TimeUtil.h"

#include <fmt/format.h>

#include "engine/time/Clock.h"

namespace vireon {
namespace {

// A leading "0" for anything up to 9, negatives included: "0-1" makes a negative countdown
// long enough to be dropped below.
std::string Part(int v) {
  return v <= 9 ? fmt::format("0{}", v) : fmt::format("{}", v);
}

}  // namespace

int64_t TimeUtil::GetCurrentTime() {
  return eng::WallClock::Current().NowMs();
}

int64_t TimeUtil::GetTomorrowBegin(int64_t time) {
  constexpr int64_t kDay = 86'400'000;
  constexpr int64_t kEightHours = 28'800'000;
  constexpr int64_t kSixteenHours = 57'600'000;
  // Floor division, so times before 1970 still land on their own day.
  int64_t shifted = time + kEightHours;
  int64_t days = shifted / kDay;
  if (shifted % kDay < 0) --days;
  return days * kDay + kSixteenHours;
}

std::string TimeUtil::FormatLongToTimeStr(int64_t ms) {
  // The countdown works on the low 32 bits as a signed count, like the rest of the energy code.
  const auto low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ms)));
  const int total = low / 1000;
  const int hours = total / 3600;
  const int minutes = (total / 60) % 60;
  const int seconds = total % 60;
  std::string text = Part(hours) + ":" + Part(minutes) + ":" + Part(seconds);
  if (text.size() >= 9) return {};
  return text;
}

}  // namespace vireon

#include "apps/vireon/PlayerBot.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/time/Time.h"
#include "game/audio/AudioManager.h"
#include "game/level/GameManager.h"
#include "game/level/LineController.h"
#include "game/level/TurnChart.h"

namespace vireon {
namespace {

using Status = LineController::LineStatus;

float Speed(const LineController& line) {
  return line.mainObjects.Speed * 5.0f;
}

}  // namespace

PlayerBot::PlayerBot(Settings settings) : settings_(settings), rng_(settings.seed) {}

void PlayerBot::Follow(LineController& line) {
  line_ = &line;
  chart_ = line.world().FindObjectOfType<TurnChart>();
  next_ = 0;
  errorDrawn_ = false;
  lastClock_ = -1;
  moving_ = false;
}

float PlayerBot::TapTime(const LineController& line, const TurnChart& chart, float now) {
  if (!errorDrawn_) {
    if (settings_.fixedError) {
      error_ = settings_.errorSeconds;
    } else if (settings_.gaussian) {
      std::normal_distribution<float> d(0.0f, settings_.errorSeconds);
      error_ = d(rng_);
    } else {
      std::uniform_real_distribution<float> d(-settings_.errorSeconds, settings_.errorSeconds);
      error_ = d(rng_);
    }
    errorDrawn_ = true;
  }
  if (settings_.kind == Kind::Ear) {
    // The song as heard runs a little apart from the line's clock; the ear follows the song.
    return chart.times[next_] + error_ + (settings_.heard ? now - heard_ : 0.0f);
  }
  // By eye: when the head's centre comes level with the corner, wherever it runs beside it.
  const eng::Transform& t = *line.transform();
  const float ahead = glm::dot(chart.corners[next_] - t.position(), t.forward());
  return now + ahead / Speed(line) + error_;
}

size_t PlayerBot::DeathTurn(const TurnChart& chart, float clock) {
  // The turn nearest in song time to where the line left the track: a tap too early or too
  // late at a corner sends it off just before or just after that corner's moment.
  const auto& t = chart.times;
  const auto it = std::lower_bound(t.begin(), t.end(), clock);
  if (it == t.begin()) return 0;
  if (it == t.end()) return t.size() - 1;
  const size_t i = static_cast<size_t>(it - t.begin());
  return clock - t[i - 1] <= t[i] - clock ? i - 1 : i;
}

void PlayerBot::Observe() {
  GameManager* gm = GameManager::Instance();
  LineController* line = gm ? gm->lineController.get() : nullptr;
  const TurnChart* chart = chart_.get();
  if (!line || line != line_.get() || !chart || chart->times.empty()) {
    moving_ = false;  // another level, or none: not a death
    return;
  }
  // The end stretch (Ending) plays itself to the goal: not a stop.
  const bool moving = line->lineStatus == Status::Move || line->lineStatus == Status::Fly ||
                      line->lineStatus == Status::Ending;
  if (moving_ && !moving && gm->gamePercent < 1)
    deaths_.push_back({DeathTurn(*chart, groundClock_), groundClock_});
  if (line->lineStatus == Status::Move) groundClock_ = line->timeCount;
  moving_ = moving;
}

void PlayerBot::OnFrame() {
  eng::Input& in = eng::Input::Main();
  if (releaseDue_) {
    in.Release(0);
    releaseDue_ = false;
  }
  GameManager* gm = GameManager::Instance();
  LineController* line = gm ? gm->lineController.get() : nullptr;
  if (!line) return;
  if (line != line_.get()) Follow(*line);
  const TurnChart* chart = chart_.get();
  if (!chart || chart->times.size() != chart->corners.size()) return;
  Observe();
  if (line->lineStatus != Status::Move && line->lineStatus != Status::Fly) return;
  const float now = line->timeCount;  // the line's clock as this frame begins
  AudioManager* audio = settings_.heard ? AudioManager::Instance() : nullptr;
  heard_ = audio ? audio->GetHeardTime() : now;
  if (line->lineStatus == Status::Move && now > 0.5f)
    worstHeardGap_ = std::max(worstHeardGap_, std::abs(now - heard_));
  // A start or a revive puts the clock back: carry on from the turn after it.
  if (now < lastClock_ || lastClock_ < 0) {
    next_ = chart->NextAfter(now);
    errorDrawn_ = false;
  }
  lastClock_ = now;
  // A tap in the air is lost (the line reads taps on the ground only), as a player's would be.
  if (next_ >= chart->times.size()) return;
  const float dt = eng::Time::deltaTime;
  const float at = TapTime(*line, *chart, now);
  if (at >= now + dt) return;
  const float offset = std::clamp(at - now, 0.0f, dt);
  // Where the head turns, against the corner, along its way: the sideways error of the
  // straight after it.
  const eng::Transform& t = *line->transform();
  const glm::vec3 turnPoint = t.position() + t.forward() * (Speed(*line) * offset);
  drift_.push_back(glm::dot(turnPoint - chart->corners[next_], t.forward()));
  const float aim = settings_.kind == Kind::Ear ? chart->times[next_] : at - error_;
  errorsMs_.push_back((now + offset - aim) * 1000.0f);
  in.Press(in.pointerPosition(), offset);
  if (offset + settings_.holdSeconds <= dt)
    in.Release(offset + settings_.holdSeconds);
  else
    releaseDue_ = true;
  ++taps_;
  ++next_;
  errorDrawn_ = false;
}

std::string PlayerBot::DumpJson() const {
  nlohmann::json j;
  j["kind"] = settings_.kind == Kind::Ear ? "ear" : "eye";
  if (!settings_.fixedError) j["seed"] = settings_.seed;
  j["fixed"] = settings_.fixedError;
  j["heard"] = settings_.heard;
  if (settings_.heard) j["maxHeardGapMs"] = worstHeardGap_ * 1000.0f;
  j["errorMs"] = settings_.errorSeconds * 1000.0f;
  j["gauss"] = settings_.gaussian;
  j["taps"] = taps_;
  const TurnChart* chart = chart_.get();
  j["turns"] = chart ? chart->times.size() : 0;
  j["windowMs"] = chart ? chart->windowMs : 0.0f;
  j["next"] = next_;
  float worstError = 0, worstDrift = 0;
  for (float e : errorsMs_) worstError = std::max(worstError, std::abs(e));
  for (float d : drift_) worstDrift = std::max(worstDrift, std::abs(d));
  j["maxErrorMs"] = worstError;
  j["maxDrift"] = worstDrift;
  j["drift"] = drift_;
  nlohmann::json deaths = nlohmann::json::array();
  for (const Death& d : deaths_) deaths.push_back({{"turn", d.turn}, {"clock", d.clock}});
  j["deaths"] = std::move(deaths);
  j["errors"] = errorsMs_;
  return j.dump();
}

}  // namespace vireon

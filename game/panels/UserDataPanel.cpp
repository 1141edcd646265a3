#include "game/panels/UserDataPanel.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "engine/io/Log.h"
#include "engine/ui/Text.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"
#include "game/core/GameEvents.h"
#include "game/core/TimeUtil.h"
#include "game/level/GameManager.h"
#include "game/panels/CounterHold.h"
#include "game/progress/PlayerLocalData.h"
#include "game/progress/RecordTransaction.h"
#include "game/ui/UIManager.h"

namespace vireon {
namespace {
eng::Text* TextOf(const eng::Handle<eng::Transform>& t) {
  return t.get() ? t->gameObject().GetComponent<eng::Text>() : nullptr;
}

int64_t Now() {
  return TimeUtil::GetCurrentTime();
}

// The regeneration clock's start. A start later than now means the device clock was set back:
// the interval starts over from now, so nothing is granted for time that did not pass and the
// countdown never reads more than 180 s.
int64_t ClockStart(int64_t now) {
  const int64_t t0 = PlayerLocalData::ModifReducePowerTime(0);
  if (t0 > now) {
    eng::log::Info("energy clock start {} is after now {}: restarted", t0, now);
    return PlayerLocalData::ResetReducePowerTime(now);
  }
  return t0;
}
}  // namespace

void UserDataPanel::Fields(eng::FieldList& f) {
  UIBase::Fields(f);
  f("power", power)("timeText", timeText)("infinite", infinite);
  f("InfinitePowerTime", InfinitePowerTime)("ReducePowerTime", ReducePowerTime);
  f("DownTimeing", DownTimeing)("PowerDownTimeing", PowerDownTimeing)("powerNum", powerNum);
}

void UserDataPanel::Awake() {
  RegisterHandler("onPowerBtnCiick", [this] { onPowerBtnCiick(); });
  BindLinstener();
}

void UserDataPanel::BindLinstener() {
  // Both Awake and OnEnable come here; the flag keeps the listener from being added twice.
  if (bound_) return;
  bound_ = true;
  WriteEnergy();
  EventManager<DataEvent>::AddListener(DataEvent::Refresh, this,
                                       [this](eng::Component*) { OnRecordRefresh(); });
}

void UserDataPanel::OnEnable() {
  BindLinstener();
  if (!PlayerLocalData::Loaded()) return;
  // Catch up for the time the bar was hidden: one point per full interval since the clock's
  // start, up to the cap. The start moves on by the intervals paid (stops at the cap), so a bar
  // shown again pays no interval twice.
  powerNum = PlayerLocalData::ModifPower(0);
  const int64_t now = Now();
  const int64_t t0 = ClockStart(now);
  WriteEnergy();
  // Every point due and the clock's new start are one save.
  const int missing = GameConfig::maxPower - powerNum;
  if (missing > 0 && now > t0) {
    const int64_t due = std::min<int64_t>(missing, (now - t0) / kInterval);
    if (due > 0) {
      RecordTransaction tx;
      const int energy = PlayerLocalData::ModifPower(static_cast<int>(due));
      PlayerLocalData::ResetReducePowerTime(energy >= GameConfig::maxPower ? 0
                                                                           : t0 + due * kInterval);
      tx.Commit();
    }
  }
  RefreshUI();
}

void UserDataPanel::OnDisable() {
  StopSequences();
}

void UserDataPanel::RefreshUI() {
  if (!PlayerLocalData::Loaded()) return;
  const int64_t now = Now();
  InfinitePowerTime = PlayerLocalData::ModifInfinitePowerTime(0);
  transform()->SetLocalScale(glm::vec3(1.0f));
  const int energy = PlayerLocalData::ModifPower(0);
  if (energy < GameConfig::maxPower) {
    ReducePowerTime = TimeUtil::AddSat(ClockStart(now), kInterval);
    ShowMark(false);
    ShowRow(true);
    SetLabel(TimeUtil::AddSat(ReducePowerTime, -now));
    StartRecover();
  } else {
    ShowMark(false);
    ShowRow(false);
    StopSequences();
  }
  if (now < InfinitePowerTime && energy <= GameConfig::maxPower - 1) {
    ShowMark(true);
    ShowRow(true);
    SetLabel(TimeUtil::AddSat(InfinitePowerTime, -now));
    StartInfinite();
  }
}

void UserDataPanel::OnRecordRefresh() {
  if (UIManager* m = UIManager::Instance())
    transform()->SetSiblingIndex(std::min(15, m->transform()->childCount() - 1));
  if (!gameObject()->activeInHierarchy() || !PlayerLocalData::Loaded()) return;
  WriteEnergy();
  const int energy = powerNum;
  InfinitePowerTime = PlayerLocalData::ModifInfinitePowerTime(0);
  const int64_t now = Now();
  ReducePowerTime = TimeUtil::AddSat(ClockStart(now), kInterval);
  ShowMark(false);
  if (energy < GameConfig::maxPower) {
    ShowRow(true);
    SetLabel(TimeUtil::AddSat(ReducePowerTime, -now));
    StartRecover();
  } else {
    ShowRow(false);
    StopSequences();
  }
  const bool infiniteRuns = now < InfinitePowerTime;
  if (infiniteRuns) {
    ShowMark(true);
    ShowRow(true);
    SetLabel(TimeUtil::AddSat(InfinitePowerTime, -now));
    StartInfinite();
  }
  if (energy > GameConfig::maxPower - 1 && !infiniteRuns) {
    ShowMark(false);
    ShowRow(false);
    if (eng::Text* t = TextOf(timeText)) t->text.clear();
    StopSequences();
  }
}

bool UserDataPanel::RecoverStep() {
  const int64_t now = Now();
  const int64_t d = TimeUtil::AddSat(ClockStart(now), kInterval);
  ReducePowerTime = d;
  const int64_t e = PlayerLocalData::ModifInfinitePowerTime(0);
  if (now >= d) {
    int energy = 0;
    {
      // The point and the clock's new start are one save: a kill between the two would leave
      // the old start to grant the same point again.
      RecordTransaction tx;
      energy = PlayerLocalData::ModifPower(1);
      PlayerLocalData::ResetReducePowerTime(energy >= GameConfig::maxPower ? 0 : now);
      tx.Commit();
    }
    if (energy >= GameConfig::maxPower) {
      if (now > e) ShowRow(false);
      return false;
    }
    if (now > e) {
      ShowRow(true);
      SetLabel(TimeUtil::AddSat(d, -now));
    }
    return true;
  }
  if (now >= e) {
    ShowRow(true);
    SetLabel(TimeUtil::AddSat(d, -now));
  }
  return true;
}

bool UserDataPanel::InfiniteStep() {
  const int64_t now = Now();
  InfinitePowerTime = PlayerLocalData::ModifInfinitePowerTime(0);
  if (now < InfinitePowerTime) {
    ShowRow(true);
    SetLabel(TimeUtil::AddSat(InfinitePowerTime, -now));
    return true;
  }
  // The regeneration sequence takes the row back on its next step.
  ShowRow(false);
  ShowMark(false);
  return false;
}

eng::Coroutine UserDataPanel::RecoverDownTime() {
  ++recoverRunning_;
  PowerDownTimeing = true;
  while (true) {
    // The wait comes first because the caller has already drawn the label. A late wake-up does not
    // make the countdown drift, as the step compares timestamps.
    co_await eng::WaitSeconds{1.0f};
    if (!RecoverStep()) break;
  }
  --recoverRunning_;
  PowerDownTimeing = recoverRunning_ > 0;
}

eng::Coroutine UserDataPanel::InfiniteDownTime() {
  ++infiniteRunning_;
  DownTimeing = true;
  while (true) {
    co_await eng::WaitSeconds{1.0f};
    if (!InfiniteStep()) break;
  }
  --infiniteRunning_;
  DownTimeing = infiniteRunning_ > 0;
}

// Every refresh asks for a sequence; one of each kind is enough, as each step re-reads the
// record, so a running one is kept rather than stacking a new one per save.
void UserDataPanel::StartRecover() {
  if (recoverRunning_ == 0 && gameObject()->activeInHierarchy()) StartCoroutine(RecoverDownTime());
}

void UserDataPanel::StartInfinite() {
  if (infiniteRunning_ == 0 && gameObject()->activeInHierarchy())
    StartCoroutine(InfiniteDownTime());
}

// A coroutine stopped during its wait never reaches the decrement after its loop. Without the
// reset here its count would stay at 1, and StartRecover or StartInfinite would refuse to start
// another.
void UserDataPanel::StopSequences() {
  StopAllCoroutines();
  recoverRunning_ = infiniteRunning_ = 0;
  DownTimeing = PowerDownTimeing = false;
}

void UserDataPanel::onPowerBtnCiick() {
  UIManager* m = UIManager::Instance();
  if (!m) return;
  for (UIType t : {UIType::POWERPANEL, UIType::REVIVEPANEL, UIType::SUCCEDPANEL, UIType::SIGNPANEL,
                   UIType::DIAMONDPANEL, UIType::DIALPANEL, UIType::LIFEPANEL})
    if (m->IsActive(t)) return;
  if (GameManager::Instance()->IsUnlockLeveling) return;
  m->ShowPanel(UIType::POWERPANEL, false, m->curType);
}

std::string UserDataPanel::EnergyText(int shown) {
  return fmt::format("{}/{}", shown, GameConfig::maxPower);
}

void UserDataPanel::WriteEnergy() {
  if (!PlayerLocalData::Loaded()) return;
  powerNum = PlayerLocalData::ModifPower(0);
  if (eng::Text* t = TextOf(power))
    t->text = EnergyText(CounterHold::Shown(CounterHold::Currency::Power, powerNum));
}

void UserDataPanel::ShowRow(bool on) {
  if (eng::Transform* t = timeText.get())
    if (eng::Transform* row = t->parent()) row->gameObject().SetActive(on);
}

// The clamp matters on the tick that grants a point: RecoverStep passes d - now with d already
// reached, say -600, and the label shows zero time.
void UserDataPanel::SetLabel(int64_t msLeft) {
  if (eng::Text* t = TextOf(timeText))
    t->text = TimeUtil::FormatLongToTimeStr(std::max<int64_t>(msLeft, 0));
}

void UserDataPanel::ShowMark(bool on) {
  if (eng::GameObject* g = infinite.get()) {
    g->SetActive(on);
    // The mark takes the bolt's place rather than covering it.
    if (eng::Transform* bar = g->transform().parent())
      if (eng::Transform* bolt = bar->Find("icon")) bolt->gameObject().SetActive(!on);
  }
}

std::string UserDataPanel::CountdownText() const {
  eng::Text* t = TextOf(timeText);
  return t && CountdownShown() ? t->text : std::string();
}

// Looks at the row's own flag, so it can be true while the bar as a whole is hidden.
bool UserDataPanel::CountdownShown() const {
  eng::Transform* t = timeText.get();
  return t && t->parent() && t->parent()->gameObject().activeSelf();
}

}  // namespace vireon

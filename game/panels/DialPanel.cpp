/*
 * Runs a prize wheel whose outcome is drawn and saved before anything moves. RefreshView decides
 * whether the next press is a free spin, a video spin or a refusal. onSpinBtnClic draws the prize
 * and stores it together with the spin's cost, then Spin animates the light and passes the prize
 * to Collect, which ends a map win itself and leaves the other prizes to Grant. spinning_ blocks
 * further presses until one of those two clears it and refreshes the view, or until a video fails.
 */
#include "game/panels/DialPanel.h"

#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <random>

#include "engine/anim/Animator.h"
#include "engine/io/Log.h"
#include "engine/io/SecureRandom.h"
#include "engine/time/Time.h"
#include "game/ads/OurGameAnalysis.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"
#include "game/core/GameEvents.h"
#include "game/core/TimeUtil.h"
#include "game/core/UiText.h"
#include "game/level/GameManager.h"
#include "game/panels/CounterHold.h"
#include "game/panels/PanelAds.h"
#include "game/panels/RewardPanelKit.h"
#include "game/progress/PlayerLocalData.h"
#include "game/progress/RecordTransaction.h"
#include "game/ui/UIManager.h"
#include "game/ui/UISession.h"

namespace vireon {
namespace {
using Kit = RewardPanelKit;

/// Which counter a prize flies to.
const char* CounterOf(int prize) {
  // These cases must agree with kGoods in GivePrize, or the icons would fly to a counter that does
  // not change.
  switch (prize) {
    case 0:
    case 3:
    case 6:
      return "power";
    case 1:
      return "heart";
    default:
      return "diamond";
  }
}

/// Ease-out over the run: the light starts quick and slows into the prize. Returns the
/// fraction of the run's time at which step `k` of `n` begins.
float StepStart(int k, int n) {
  // With n = 25, step 1 begins at about 0.02 of the run and step 24 at 1 - sqrt(0.04) = 0.8, so
  // the last light holds for a fifth of the time. k = n gives exactly 1, the end of the run.
  return 1.0f - std::sqrt(1.0f - static_cast<float>(k) / static_cast<float>(n));
}

/// The main panel redraws its wheel red dot by its own handler; without a main panel the
/// rule still runs for what it clears in memory.
void RefreshMainRedDot() {
  UIManager* m = UIManager::Instance();
  UIBase* main = m ? m->Panel(UIType::MAINPANEL) : nullptr;
  if (!main || !main->InvokeHandler("showDialRed", "")) DialPanel::showDialRed();
}
}  // namespace

void DialPanel::Fields(eng::FieldList& f) {
  UIBase::Fields(f);
  f("sequins", sequins)("tipsTxt", tipsTxt)("_mapDraw", _mapDraw)("spinBtn", spinBtn);
  f("closeBtn", closeBtn);
}

void DialPanel::Awake() {
  RegisterHandler("onSpinBtnClic", [this] { onSpinBtnClic(); });
  RegisterHandler("HidePanel", [this] { HidePanel(); });
  RegisterHandler("onBackBtnClick", [this] { onBackBtnClick(); });
  RegisterHandler("onPlayBtnClick", [this](std::string_view arg) {
    onPlayBtnClick(arg.empty() ? 0 : std::atoi(std::string(arg).c_str()));
  });
  Kit::RegisterCounterButtons(*this, false, false, true);
  Kit::WriteCounters(*this);
  EventManager<DataEvent>::AddListener(DataEvent::Refresh, this, [this](eng::Component*) {
    Kit::WriteCounters(*this);
    if (!PlayerLocalData::Loaded()) return;
    // The save behind this event may have come from elsewhere, so the local copy is read again; a
    // 0 also stops the countdown in Update.
    freeTime = PlayerLocalData::ModifFreeDialTime(0);
    if (freeTime == 0 && tipsTxt.get()) tipsTxt->text = UiText::Get("dial.free_once");
  });
}

// The weights add up to 125 and each entry counts one more in the draw, so the map segment has 6
// chances in 133, about 4.5%. Without it the total is 127.
std::vector<SpinRandomObject> DialPanel::PrizeTable(bool mapWon) {
  std::vector<SpinRandomObject> t = {{0, 10}, {1, 10}, {2, 15}, {3, 20},
                                     {4, 20}, {5, 5},  {6, 25}, {7, 20}};
  if (mapWon) std::erase_if(t, [](const SpinRandomObject& o) { return o.Type == kMapPrize; });
  return t;
}

// The result points either at the caller's list or at `out`, so both have to outlive its use.
const std::vector<SpinRandomObject>* DialPanel::GetRandomList(
    const std::vector<SpinRandomObject>* list, int count, std::vector<SpinRandomObject>& out) {
  if (!list) return nullptr;
  if (count <= 0 || count >= static_cast<int>(list->size())) return list;
  std::mt19937 gen(eng::SecureRandom::NextUInt32());
  // Drawing from a copy leaves the caller's list whole, while erasing from the copy keeps an entry
  // from coming up twice.
  std::vector<SpinRandomObject> left = *list;
  out.clear();
  // Each draw takes an entry with probability (Weight + 1) / the sum over what is left.
  for (int n = 0; n < count; ++n) {
    int64_t total = 0;
    // A negative weight counts as 0, so such an entry still has one chance. The 64-bit sum leaves
    // room for large weights.
    for (const SpinRandomObject& o : left) total += std::max(0, o.Weight) + 1;
    int64_t r = std::uniform_int_distribution<int64_t>(0, total - 1)(gen);
    size_t pick = 0;
    // Each entry takes its share off r until r falls below zero. With the full table, r = 25
    // leaves 14, then 3, then -13, so segment 2 is picked. Stopping at the last entry keeps the
    // index in range.
    for (; pick + 1 < left.size(); ++pick) {
      r -= std::max(0, left[pick].Weight) + 1;
      if (r < 0) break;
    }
    out.push_back(left[pick]);
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  return &out;
}

std::string DialPanel::formatLongToTimeStr(int64_t ms) {
  int32_t v = static_cast<int32_t>(ms);
  if (v < 0) v = 0;
  // For 3,725,000 ms this is 3725 seconds, which reads 01:02:05.
  const int32_t total = v / 1000;
  // Two digits at least: a leading "0" for 9 or less.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(total / 3600),
                static_cast<int>(total / 60 % 60), static_cast<int>(total % 60));
  return buf;
}

int64_t DialPanel::getTomorrowBegin(int64_t t) {
  // Midnight UTC+8, the day rule every daily counter shares (held at the ends of int64).
  return TimeUtil::GetTomorrowBegin(t);
}

bool DialPanel::showDialRed() {
  if (!PlayerLocalData::Loaded()) return false;
  // Remaining video spins answer first, so the free spin's time is cleared here only when they are
  // used up.
  if (PlayerLocalData::ModifVideoSpinCount(0) < kVideoSpins) return true;
  if (TimeUtil::GetCurrentTime() > getTomorrowBegin(PlayerLocalData::ModifFreeDialTime(0))) {
    PlayerLocalData::ResetFreeDialTime();
    return true;
  }
  return false;
}

void DialPanel::OnShow(bool animation) {
  UIBase::OnShow(animation);
  Kit::WriteCounters(*this);
  RefreshView();
}

void DialPanel::SetSpinInteractable(bool on) {
  Kit::SetInteractable(spinBtn.get(), on, true);
}

void DialPanel::SetLights(int on) {
  for (size_t i = 0; i < sequins.size(); ++i)
    if (eng::Image* img = sequins[i].get()) {
      // An index of -1 matches no segment and turns them all off. Alpha is put back to full
      // because the blinks in Spin change it.
      img->gameObject()->SetActive(static_cast<int>(i) == on);
      img->color.a = 1.0f;
    }
}

void DialPanel::RefreshView() {
  if (!PlayerLocalData::Loaded()) return;
  const bool mapWon = PlayerLocalData::ModifDialUnlockMap(false);
  // The table is rebuilt on every refresh, so a map won by the last spin is out of the draw before
  // the next one.
  SpinRandom = PrizeTable(mapWon);
  // Once City is won its segment can no longer come up: it shows so.
  if (eng::Transform* seg = root ? root->Find("wheel/seg5") : nullptr) {
    if (eng::Transform* icon = seg->Find("icon"))
      if (auto* img = icon->gameObject().GetComponent<eng::Image>())
        img->color.a = mapWon ? 0.3f : 1.0f;
    Kit::SetText(seg->Find("num") ? &seg->Find("num")->gameObject() : nullptr,
                 UiText::Get(mapWon ? "dial.won" : "dial.city"));
  }
  Kit::SetInteractable(closeBtn.get(), true);
  SetLights(-1);
  spent_ = false;
  videoSpinCount = PlayerLocalData::ModifVideoSpinCount(0);
  freeTime = PlayerLocalData::ModifFreeDialTime(0);
  eng::GameObject* btn = spinBtn.get() ? spinBtn->gameObject() : nullptr;
  eng::GameObject* freeLabel = Kit::Child(btn, 0);
  eng::GameObject* adLabel = Kit::Child(btn, 1);
  // A freeTime of 0 stands for a day in 1970, so a player who has no free spin on record lands
  // here too. The video count starts over along with the free spin.
  if (getTomorrowBegin(freeTime) < TimeUtil::GetCurrentTime()) {
    if (freeTime != 0) PlayerLocalData::ResetFreeDialTime();
    freeTime = 0;
    if (tipsTxt.get()) tipsTxt->text = UiText::Get("dial.free_once");
    SetSpinInteractable(true);
    Kit::SetActive(freeLabel, true);
    Kit::SetActive(adLabel, false);
    videoSpinCount = PlayerLocalData::ResetVideoSpinCount();
    IsVideoSpin = false;
  } else if (videoSpinCount < kVideoSpins) {
    SetSpinInteractable(true);
    Kit::SetActive(freeLabel, false);
    Kit::SetActive(adLabel, true);
    IsVideoSpin = true;
  } else {
    // Greyed, still pressable: the press says why the wheel does not turn.
    SetSpinInteractable(false);
    if (eng::Button* b = spinBtn.get()) b->interactable = true;
    spent_ = true;
    Kit::SetActive(freeLabel, true);
    Kit::SetActive(adLabel, false);
    IsVideoSpin = false;
  }
  // With 2 of the 5 video spins used, the label reads 3.
  Kit::SetText(Kit::Child(adLabel, 1), std::to_string(kVideoSpins - videoSpinCount));
}

void DialPanel::Update() {
  // Zero means the free spin is waiting, so there is nothing to count down to.
  if (freeTime <= 0) {
    freeTime = 0;
    return;
  }
  // This turns negative once midnight has passed. RefreshView then sets freeTime to 0, which ends
  // the countdown; a running spin puts that off until it is over. AddSat holds the difference at
  // the ends of int64 instead of overflowing.
  const int64_t left = TimeUtil::AddSat(getTomorrowBegin(freeTime), -TimeUtil::GetCurrentTime());
  if (tipsTxt.get()) tipsTxt->text = UiText::Format("dial.next_free", {formatLongToTimeStr(left)});
  // The day turned while the wheel is open: offer the free spin without a reopen.
  if (left < 0 && !spinning_) RefreshView();
}

void DialPanel::SetDialing(bool on) {
  if (GameManager* gm = GameManager::Instance()) gm->IsDialing = on;
  UISession::Get().IsDialing_ = on;
}

void DialPanel::onSpinBtnClic() {
  if (spinning_) return;
  if (spent_) return Kit::Tip(UiText::Get(kNoSpins));
  Kit::PlaySound("tap");
  // OnHide takes a disabled close button as the sign of a running spin, so it is switched off
  // before the draw or the video. RefreshView switches it on again at the end, and the callback
  // does so when the video fails.
  Kit::SetInteractable(closeBtn.get(), false);
  SetSpinInteractable(false);
  std::vector<SpinRandomObject> drawn;
  auto draw = [this, &drawn] {
    // Once a view has been drawn the table holds at least seven entries, so the pick lands in
    // `drawn`. An empty table comes back as it is and falls to segment 0.
    const auto* got = GetRandomList(&SpinRandom, 1, drawn);
    return got && !got->empty() ? got->front().Type : 0;
  };
  if (IsVideoSpin) {
    // Set before the video starts, so a second press while it plays does nothing.
    spinning_ = true;
    // The panel may be destroyed while the video plays; the handle then gives null and the
    // callback leaves without touching it.
    eng::Handle<DialPanel> self(this);
    PanelAds::ShowRewardAd(
        [self](bool ok) {
          DialPanel* p = self.get();
          if (!p) return;
          if (!ok) {
            p->spinning_ = false;
            Kit::SetInteractable(p->closeBtn.get(), true);
            p->SetSpinInteractable(true);
            return;
          }
          OurGameAnalysis::Event("video_get_dial_dialPanel");
          p->SetDialing(true);
          std::vector<SpinRandomObject> out;
          // The prize is drawn only after the video has been watched, so a failed one uses up
          // nothing.
          const auto* got = GetRandomList(&p->SpinRandom, 1, out);
          const int prize = got && !got->empty() ? got->front().Type : 0;
          {
            // The watched video, the used spin and the prize are one save, made before the light
            // runs, so closing the game during the animation cannot lose the prize.
            RecordTransaction tx;
            PlayerLocalData::ModifWatchVideoCount(1);
            PlayerLocalData::ModifVideoSpinCount(1);
            GivePrize(prize);
            tx.Commit();
          }
          ++p->videoSpinCount;
          p->StartSpin(prize);
        },
        "video_get_dial_dialPanel");
    return;
  }
  SetDialing(true);
  const int prize = draw();
  {
    // The day's free spin and its prize are one save, made before the light runs.
    RecordTransaction tx;
    // A time other than 0 is stored as the moment of the free spin, which makes the next one due
    // after the coming midnight.
    PlayerLocalData::ModifFreeDialTime(TimeUtil::GetCurrentTime());
    GivePrize(prize);
    tx.Commit();
  }
  // Reading the time back starts the countdown in Update at once, while the light is still
  // running.
  freeTime = PlayerLocalData::ModifFreeDialTime(0);
  StartSpin(prize);
}

// Commits nothing itself: the caller opens the transaction and commits it, so that the prize is
// saved with the spin that paid for it.
void DialPanel::GivePrize(int prize) {
  if (prize == kMapPrize) {
    // Won and unlocked together: no later step can lose the level.
    PlayerLocalData::ModifDialUnlockMap(true);
    const int city = GameConfig::LevelIdOf("City");
    if (city >= 0) PlayerLocalData::ModifUnlockLevel(city);
    return;
  }
  using C = CounterHold::Currency;
  struct Goods {
    C currency;
    int amount;
  };
  // By segment; the map segment is handled above.
  static constexpr Goods kGoods[] = {{C::Power, 10}, {C::Heart, 1},    {C::Diamond, 30},
                                     {C::Power, 15}, {C::Diamond, 40}, {C::Diamond, 0},
                                     {C::Power, 5},  {C::Diamond, 20}};
  // A segment outside the table pays nothing.
  if (prize < 0 || prize >= static_cast<int>(std::size(kGoods))) return;
  const Goods g = kGoods[prize];
  switch (g.currency) {
    case C::Power:
      PlayerLocalData::ModifPower(g.amount);
      break;
    case C::Heart:
      PlayerLocalData::ModifHeart(g.amount);
      break;
    case C::Diamond:
      PlayerLocalData::ModifDiamond(g.amount);
      break;
  }
  // The counters wait for the light's run, the blinks and the fly-in.
  const float shown =
      2.5f * static_cast<float>(prize + 25) / static_cast<float>(prize + 24) + 2.0f + 1.2f;
  // For prize 0 the light takes 2.5 * 25 / 24, about 2.6 s; four blinks of 0.5 s and the 1.2 s
  // fly-in make it 5.8 s. A change to the timing in Spin or Grant has to be made here too, or the
  // counters would show the prize too early or too late. The hold is placed before the caller
  // commits, as a save redraws the counters.
  CounterHold::Hold(g.currency, g.amount, shown);
}

void DialPanel::StartSpin(int prize) {
  spinning_ = true;
  eng::log::Info("DialPanel: prize {}", prize);
  StartCoroutine(Spin(prize));
}

eng::Coroutine DialPanel::Spin(int prize) {
  // Three full rounds of eight, then on to the prize: the last k is prize + 24, and its remainder
  // by 8 is the prize. For prize 3 there are 28 steps, and 27 % 8 = 3.
  const int steps = prize + 25;
  const float stepTime = 2.5f / static_cast<float>(prize + 24);
  // One step more than the divisor above, so a run lasts slightly over 2.5 s: about 2.59 s for
  // prize 3.
  const float run = stepTime * static_cast<float>(steps);
  // Waits aim at times from the start, so frame rounding does not add up over the steps.
  const double start = eng::Time::time;
  auto until = [&start](double at) {
    return eng::WaitSeconds{static_cast<float>(start + at - eng::Time::time)};
  };
  litSteps_ = 0;
  for (int k = 0; k < steps; ++k) {
    SetLights(k % 8);
    litLight_ = k % 8;
    ++litSteps_;
    // Waits until the next step is due. After the last step the target is the whole run, so the
    // winning light gets its full time before it blinks.
    co_await until(run * StepStart(k + 1, steps));
  }
  // Without a light for this segment the blinks are still timed, which keeps the run as long as
  // the counter hold expects.
  eng::Image* light = prize < static_cast<int>(sequins.size()) ? sequins[prize].get() : nullptr;
  double at = run;
  // Two fades out and back in, half a second each, ending at full alpha.
  for (float target : {0.0f, 1.0f, 0.0f, 1.0f}) {
    const float from = light ? light->color.a : 0.0f;
    const double end = at + 0.5;
    // The small margin keeps rounding from costing an extra frame at the end of a fade.
    while (eng::Time::time < start + end - 1e-6) {
      // The wait comes before the alpha is set, so each value belongs to the frame that draws it;
      // the clamp stops a late frame at the target.
      co_await eng::NextFrame{};
      const float t = static_cast<float>((eng::Time::time - start - at) / 0.5);
      if (light) light->color.a = from + (target - from) * std::clamp(t, 0.0f, 1.0f);
    }
    at = end;
  }
  SetLights(-1);
  Collect(prize);
}

void DialPanel::Collect(int prize) {
  // The map has no counter to fly to, so this branch shows its node and ends the spin here,
  // without Grant.
  if (prize == kMapPrize) {
    Kit::PlaySound("unlock");
    Kit::SetActive(_mapDraw.get(), true);
    Kit::SetInteractable(closeBtn.get(), true);
    SetDialing(false);
    spinning_ = false;
    RefreshView();
    if (eng::GameObject* anim = Kit::At(_mapDraw.get(), "anim"))
      if (auto* a = anim->GetComponent<eng::Animator>(); a && a->HasState("win")) a->Play("win");
    return;
  }
  Kit::PlaySound("reward");
  drawType = prize;
  // If the segment has no light, the icons start from the panel's origin.
  glm::vec3 from(0.0f);
  if (prize < static_cast<int>(sequins.size()) && sequins[prize].get())
    from = Kit::PanelPoint(*this, sequins[prize]->gameObject()->transform());
  Kit::FlyTo(*this, from, CounterOf(prize));
  StartCoroutine(Grant(prize));
}

// Keeps the wheel locked for the 1.2 s that GivePrize counted for the fly-in, then lets
// RefreshView decide what the next press does.
eng::Coroutine DialPanel::Grant(int) {
  // The prize was saved at the press; this only lets the fly-in land.
  co_await eng::WaitSeconds{1.2f};
  SetDialing(false);
  spinning_ = false;
  RefreshView();
}

void DialPanel::onBackBtnClick() {
  Kit::SetActive(_mapDraw.get(), false);
  EventManager<MainSceneEvent, bool>::PostNotification(MainSceneEvent::MainRefresh, this, false);
}

void DialPanel::onPlayBtnClick(int) {
  Kit::PlaySound("tap");
  // The map node has to be hidden first: HidePanel takes an active one as Back and would return
  // with the wheel still open.
  Kit::SetActive(_mapDraw.get(), false);
  const int city = GameConfig::LevelIdOf("City");
  if (city < 0) return;
  // The level is set in the manager, the session and the record before MainToLevel goes out, so
  // its listeners find the new choice.
  if (GameManager* gm = GameManager::Instance()) gm->curLevelID = city;
  UISession::Get().SetCurLevelID(city);
  PlayerLocalData::SetCurrentLevel(city);
  UISession::Get().SetMainPanelLevel(city);
  HidePanel();
  EventManager<MainSceneEvent, bool>::PostNotification(MainSceneEvent::MainToLevel, this, false);
}

void DialPanel::HidePanel() {
  // Leaving the map node any way but Play counts as Back: the won level is unlocked.
  if (_mapDraw.get() && _mapDraw->activeSelf()) {
    onBackBtnClick();
    return;
  }
  Kit::PlaySound("tap");
  if (UIManager* m = UIManager::Instance()) m->HidePanel(UIType::DIALPANEL, true);
  RefreshMainRedDot();
  EventManager<MainSceneEvent, bool>::PostNotification(MainSceneEvent::achieveHide, this, false);
  EventManager<MainSceneEvent, bool>::PostNotification(MainSceneEvent::MainShow, this, false);
}

void DialPanel::OnHide(bool) {
  Kit::PlaySound("tap");
  // As in HidePanel, the first close only dismisses the map node and leaves the wheel open.
  if (_mapDraw.get() && _mapDraw->activeSelf()) {
    onBackBtnClick();
    return;
  }
  // A running spin keeps the wheel open.
  if (closeBtn.get() && !closeBtn->interactable) return;
  gameObject()->SetActive(false);
  RefreshMainRedDot();
  EventManager<MainSceneEvent, bool>::PostNotification(MainSceneEvent::achieveHide, this, false);
}

}  // namespace vireon

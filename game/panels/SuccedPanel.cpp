/*
 * Shows the outcome of a run, pays its bonus and leads on to the next screen. OnEnable reads the
 * run from the GameManager and saves results and bonus in one transaction before anything moves.
 * The animations in PlayRewards follow at once or, when an interstitial was asked for, after
 * Update sees it gone. They only show amounts already saved, so leaving early loses nothing. The
 * exits share ClosePanel, which chooses the next panel and clears the run's counts. Callbacks of
 * ads and tweens hold handles, because the panel may be gone when they run.
 */
#include "game/panels/SuccedPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <fmt/format.h>

#include "engine/core/SceneManager.h"
#include "engine/io/Log.h"
#include "engine/time/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/AudioManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameConfig.h"
#include "game/core/GameEvents.h"
#include "game/core/TimeUtil.h"
#include "game/core/UiText.h"
#include "game/level/GameManager.h"
#include "game/mymusic/MySongs.h"
#include "game/panels/CounterHold.h"
#include "game/panels/PanelAds.h"
#include "game/progress/PlayerLocalData.h"
#include "game/progress/RecordTransaction.h"
#include "game/ui/CollectCoinsEff.h"
#include "game/ui/TipsEff.h"
#include "game/ui/UIManager.h"

namespace vireon {
namespace {
constexpr float kBarSpan = 546;  // the bar fill's width: local X -546 is empty, 0 full
constexpr float kOffX = 720;     // cards and groups wait this far off their resting place
constexpr int64_t kRateSpacingMs = 172800000;  // 48 h between rating offers
const glm::vec4 kWatchAvailable{204 / 255.0f, 132 / 255.0f, 30 / 255.0f, 1};
const glm::vec4 kWatchUsed{136 / 255.0f, 130 / 255.0f, 122 / 255.0f, 1};

// Dereferenced without a check, so the panel may only run while a GameManager exists.
GameManager& Session() {
  return *GameManager::Instance();
}

void Sound(const char* name) {
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(name);
}

void SetText(const eng::Handle<eng::Text>& t, const std::string& value) {
  if (eng::Text* text = t.get()) text->text = value;
}

void SetX(eng::Transform* t, float x) {
  if (!t) return;
  glm::vec3 p = t->localPosition();
  p.x = x;
  t->SetLocalPosition(p);
}

// The result bar's fill grows from the track's left end (its rounded ends stay inside the
// track's): `share` 0 to 1 of kBarSpan wide.
void SetFill(eng::Transform* bar, float share) {
  auto* rt = bar ? bar->gameObject().GetComponent<eng::RectTransform>() : nullptr;
  if (!rt) return;
  // With the pivot on the left edge, a wider bar grows to the right only. A share of 0.25 is 136.5
  // wide, starting at x -273.
  rt->SetPivot({0.0f, 0.5f});
  rt->SetAnchoredPosition({-kBarSpan * 0.5f, rt->anchoredPosition().y});
  rt->SetSizeDelta({kBarSpan * std::clamp(share, 0.0f, 1.0f), rt->sizeDelta().y});
  // Narrower than its two round ends the fill is not drawn at all.
  bar->gameObject().SetActive(share * kBarSpan >= rt->sizeDelta().y);
}

// A missing transform yields an empty delay of the same length, so the sequences built from these
// moves keep their timing.
eng::Tween MoveX(eng::Transform* t, float x, float seconds) {
  if (!t) return eng::TweenManager::Default().DelayedCall(seconds, [] {});
  return eng::DOLocalMoveX(*t, x, seconds);
}

bool InUnlockLevels(int id) {
  const auto& u = Session().UnlockLevels;
  return std::find(u.begin(), u.end(), id) != u.end();
}
}  // namespace

// Two crowns give 6 gems. A count outside 0 to 3 gives none instead of reading past the table.
int SuccedPanel::CrownBonus(int crowns) {
  static constexpr int kTable[4] = {0, 3, 6, 10};
  return crowns >= 0 && crowns <= 3 ? kTable[crowns] : 0;
}

// The number has at least two digits: 3 becomes "Level03" and 12 becomes "Level12".
std::string SuccedPanel::LevelLabel(int levelId) {
  return fmt::format("Level{:02d}", levelId);
}

// A last time of 0 means no offer yet, which passes at once. Otherwise exactly 48 hours is enough,
// while 47 hours (169200000 ms) is not. The caller passes in the record's values and the time, so
// the rule itself reads no state.
bool SuccedPanel::ShouldOfferRating(bool success, bool isRate, int64_t lastRateTime, int64_t now) {
  return success && !isRate && (lastRateTime == 0 || now - lastRateTime >= kRateSpacingMs);
}

void SuccedPanel::Fields(eng::FieldList& f) {
  UIBase::Fields(f);
  f("LevelName", LevelName)("percent", percent)("tips", tips)("scrollbar", scrollbar);
  f("crowns", crowns)("CrownCount", CrownCount)("CrownDraw", CrownDraw);
  f("DiamondCount", DiamondCount)("DiamondDraw", DiamondDraw)("DiamondPercent", DiamondPercent);
  f("Draw1", Draw1)("Draw2", Draw2)("HomeBtn", HomeBtn)("NextBtn", NextBtn)("ClaimBtn", ClaimBtn);
  f("RetryBtn", RetryBtn)("CloseBtn", CloseBtn)("more", more)("watch", watch);
  f("threeDModel", threeDModel)("GemsTemplate", GemsTemplate);
  f("CrownDrawNum", CrownDrawNum)("DiamondDrawNum", DiamondDrawNum)("isWatch", isWatch);
}

// The names, odd spellings included, are the keys the handlers are registered under, so they have
// to match whatever refers to them.
void SuccedPanel::Awake() {
  RegisterHandler("onClaimBtnClick", [this] { onClaimBtnClick(); });
  RegisterHandler("onWatchGetGemsCiick", [this] { onWatchGetGemsCiick(); });
  RegisterHandler("onNextBtnClick", [this] { onNextBtnClick(); });
  RegisterHandler("onHomeBtnClick",
                  [this](std::string_view arg) { onHomeBtnClick(arg == "true" || arg == "1"); });
  RegisterHandler("onRestartBtnClick", [this] { onRestartBtnClick(); });
  RegisterHandler("onPowerBtnCiick", [this] { onPowerBtnCiick(); });
  RegisterHandler("onDiamondBtnCiick", [this] { onDiamondBtnCiick(); });
  RegisterHandler("onLifeBtnCiick", [this] { onLifeBtnCiick(); });
  BindLinstener();
}

// Called from both Awake and OnEnable; the flag keeps the counters from being bound twice.
void SuccedPanel::BindLinstener() {
  if (bound_) return;
  bound_ = true;
  counters_.Bind(*this);
}

// Starts each showing afresh. The order matters: old state is cleared, the results are saved and
// committed, the texts are filled, and only then is the ad asked for or the animation started.
void SuccedPanel::OnEnable() {
  BindLinstener();
  counters_.Write();
  GameManager& gm = Session();
  const int level = gm.curLevelID;
  // An id outside the shipped names leaves the name empty, which matches neither unlock rule
  // below.
  const std::string name = level >= 0 && level < GameConfig::LevelCount()
                               ? std::string(GameConfig::LevelNames[level])
                               : std::string();
  // An imported song keeps its best under its digest, not in the six levels' lists.
  const ImportedSong* song = MySongs::Of(level);
  const bool loaded = PlayerLocalData::Loaded();
  // the interstitial once the terms are accepted; the bar over the panel.
  const bool askAd = loaded && PlayerLocalData::ModifIsProtocol(false);
  if (askAd) eng::log::Info(">>>>>>>>>>>>>>Succed Panel onEnable<<<<<<<<<<");
  if (UIManager* m = UIManager::Instance()) m->ShowPanel(UIType::USERDATAPANEL, false);
  // per-showing state.
  isWatch = false;
  watching_ = false;
  SetWatchButton(true);
  // Moves the cards and groups off to the side; PlayRewards slides them in to x 0.
  for (eng::Transform* t : {Draw1.get(), Draw2.get(), more.get(), watch.get()})
    if (t) SetX(t, t->localPosition().x + kOffX);
  gm.RevivedCount = 0;
  gm.DiamondRevivedCount = 0;
  // The failure path never sets the crown bonus, so a value from the last showing would be paid
  // again without this reset.
  CrownDrawNum = 0;
  DiamondDrawNum = 0;
  // gamePercent is a fraction in which 1 is the whole song.
  const bool success = gm.gamePercent >= 1;
  const bool newPlayer = loaded && PlayerLocalData::ModifNewPlayer(true);
  // Where the run ended, on the result events and on one of our own that every run sends (a
  // new player's first run sends no result event).
  const RunPoint at{gm.endTime, std::min(gm.gamePercent, 1.0f) * 100};
  // The cast cuts off decimals: 0.876 is reported as 87.
  const std::string shown = std::to_string(static_cast<int>(gm.gamePercent * 100));
  OurGameAnalysis::Event("RunEnd", LevelLabel(level), success ? "win" : "fail", at);
  // The run's results and its plain bonus are one save, made before any card moves; the
  // fly-ins only show what is already kept.
  RecordTransaction results;
  // the outcome.
  if (success) {
    Sound("complete");
    if (loaded) {
      // Winning one of these two levels opens the next in the chain: Minuet opens Spring, and
      // Spring opens Love Story.
      if (name == "Minuet")
        PlayerLocalData::ModifUnlockLevel(GameConfig::LevelIdOf("Spring"));
      else if (name == "Spring")
        PlayerLocalData::ModifUnlockLevel(GameConfig::LevelIdOf("Love Story"));
    }
    if (!newPlayer) PanelAds::Event("SucceedLevel", LevelLabel(level), shown, at);
    // A win without crowns writes nothing to the level's crowns.
    if (gm.crownCount > 0 && loaded && !song)
      PlayerLocalData::ModifLevelCrown(level, gm.crownCount);
    SetText(CrownCount, fmt::format("x{}", gm.crownCount));
    CrownDrawNum = CrownBonus(gm.crownCount);
    SetText(CrownDraw, fmt::format("+{}", CrownDrawNum));
  } else {
    Sound("fail");
    if (!newPlayer) PanelAds::Event("FailLevel", LevelLabel(level), shown, at);
  }
  // gems, counted on failures too.
  SetText(DiamondPercent, fmt::format("{}/{}", gm.diaCount, level == 0 ? 3 : 5));
  if (gm.diaCount > 0 && loaded) PlayerLocalData::ModifCollectDiamond(gm.diaCount);
  SetText(DiamondCount, fmt::format("x{}", gm.diaCount));
  DiamondDrawNum = DiamondBonus(gm.diaCount);
  SetText(DiamondDraw, fmt::format("+{}", DiamondDrawNum));
  // the result buttons wait for the slide-in.
  SetButtons(false, true);
  // the share of the song, rounded down, and the best of it.
  const int p = static_cast<int>(gm.gamePercent * 100);
  SetText(percent, fmt::format("{}%", p));
  bool record = false;
  if (loaded && song) {
    const int slot = MySongs::DifficultySlot(*song);
    // The old best is compared before ModifSongBest gets the new result; afterwards there might be
    // nothing left to beat.
    record = PlayerLocalData::SongBestOf(song->digest).rate[size_t(slot)] < p;
    PlayerLocalData::ModifSongBest(song->digest, slot, p, success ? gm.crownCount : 0);
  } else if (loaded && level >= 0) {
    // Passing 0 serves to read the list here. It can be shorter than the level's id, in which case
    // the best counts as 0.
    const auto& rates = PlayerLocalData::ModifLevelRate(level, 0);
    const int best = level < static_cast<int>(rates.size()) ? rates[level] : 0;
    // Only a higher share is a record: repeating a best of 80 with another 80 shows no record
    // mark.
    if (best < p) {
      PlayerLocalData::ModifLevelRate(level, p);
      record = true;
    }
  }
  // Pays the plain bonus on failures too, where the crown part is 0 and only the gem part remains.
  if (loaded) PlayerLocalData::ModifDiamond(CrownDrawNum + DiamondDrawNum);
  // Saved before the ad and the animations, so neither can cost the player the result.
  results.Commit();
  tripleClaimed_ = false;
  // Tripling is offered only after a win that earned something.
  SetTripleButton(success && CrownDrawNum + DiamondDrawNum > 0);
  if (eng::Text* t = tips.get()) t->gameObject()->SetActive(record);
  // "3.Love Story".
  const auto item = gm.ItemIdx.find(name);
  // The list position is used for the number shown, with the id as fallback when the name is not
  // in ItemIdx. Position 2 is written as 3.
  const int position = item == gm.ItemIdx.end() ? level : item->second;
  SetText(LevelName,
          fmt::format("{}.{}", position + 1, song ? MySongs::DisplayTitle(*song) : name));
  // Crowns collected in a failed run earn nothing, so they are shown as none.
  if (!success) {
    SetText(CrownCount, "x0");
    SetText(CrownDraw, "+0");
  }
  // The rewards play where the player sees them: after an interstitial has left the screen.
  rewardsPlayed_ = false;
  // Reset before the ad is asked for. The answer sets this flag, and clearing it afterwards could
  // lose an answer already given.
  adAnswered_ = false;
  adWait_ = 0;
  if (askAd) {
    waitingForAd_ = true;
    // The bonus is already in the record, so it is held off the counter while the ad covers the
    // panel.
    adHold_ = CounterHold::Hold(CounterHold::Currency::Diamond, CrownDrawNum + DiamondDrawNum,
                                kAdHoldSeconds);
    eng::Handle<SuccedPanel> waiting(this);
    PanelAds::ShowInterstitialAd([waiting] {
      if (SuccedPanel* s = waiting.get()) s->adAnswered_ = true;
    });
  } else {
    waitingForAd_ = false;
    PlayRewards();
  }
}

// Idle unless an ad is awaited. It then starts the rewards once.
void SuccedPanel::Update() {
  if (!waitingForAd_ || rewardsPlayed_) return;
  // Real seconds: a paused game clock must not keep the rewards waiting.
  adWait_ += eng::Time::unscaledDeltaTime;
  // The wait goes on counting while the ad is showing, but nothing starts until it has left the
  // screen.
  if (PanelAds::AdOnScreen()) return;
  // The facade's answer comes a frame after the showing began; one that never comes gives way
  // after a few seconds with nothing on screen.
  if (adAnswered_ || adWait_ > kAdAnswerSeconds) PlayRewards();
}

// Closing during the ad ends the wait and releases the held amount, so the counter does not stay
// behind the record.
void SuccedPanel::OnDisable() {
  waitingForAd_ = false;
  CounterHold::End(adHold_);
  adHold_ = 0;
}

// Runs once per showing, and plays several timelines side by side. With a bonus, the cards arrive
// by 1.5 s, crown gems fly at 1.5 s and diamond gems at 2 s, and the payout step comes at 3.2 s.
// The cards leave between 2 and 3 s, and the two groups are in place at 4 s, when the result
// buttons appear. Without a bonus the groups are in place at 1.5 s.
void SuccedPanel::PlayRewards() {
  rewardsPlayed_ = true;
  waitingForAd_ = false;
  GameManager& gm = Session();
  const int level = gm.curLevelID;
  const bool success = gm.gamePercent >= 1;
  const int p = static_cast<int>(gm.gamePercent * 100);
  // The counter takes the bonus when its gems land, after the cards (3.2 s); the new hold
  // starts before the one kept while the ad showed ends, so the counter never jumps ahead.
  CounterHold::Hold(CounterHold::Currency::Diamond, CrownDrawNum + DiamondDrawNum, 3.2f);
  CounterHold::End(adHold_);
  adHold_ = 0;
  // the bar.
  if (eng::Transform* bar = scrollbar.get()) {
    // Stops a bar tween left from an earlier showing, which would fight the new one over the
    // width.
    eng::TweenManager::Default().Kill(bar);
    SetFill(bar, 0);
    eng::Handle<eng::Transform> h(bar);
    const float share = std::clamp(gm.gamePercent, 0.0f, 1.0f);
    // Shared by the getter and the setter, which outlive this call; a plain local would be gone by
    // the first tick.
    auto fill = std::make_shared<float>(0.0f);
    eng::TweenManager::Default()
        .To([fill] { return *fill; },
            [fill, h](float v) {
              *fill = v;
              SetFill(h.get(), v);
            },
            share, 1.0f)
        .SetTarget(bar);
  }
  // crowns.
  if (eng::Animator* a = crowns.get())
    a->Play(success ? "Crown" + std::to_string(std::clamp(gm.crownCount, 0, 3)) : "Crown0");
  // the bonus cards and their fly-ins; the plain payout at 3.2 s.
  eng::Handle<SuccedPanel> self(this);
  auto& tweens = eng::TweenManager::Default();
  const bool bonus = CrownDrawNum + DiamondDrawNum > 0;
  if (bonus) {
    // Half a second of waiting and two slides of half a second end at 1.5 s, when the crown gems
    // set off from the first card.
    eng::Sequence a = tweens.NewSequence();
    a.AppendInterval(0.5f);
    a.Append(MoveX(Draw1.get(), 0, 0.5f));
    a.Append(MoveX(Draw2.get(), 0, 0.5f));
    a.OnComplete([self] {
      SuccedPanel* s = self.get();
      if (!s || s->CrownDrawNum <= 0) return;
      Sound("reward");
      s->FlyGems(s->Draw1.get());
    });
    // Runs 2 seconds in, whether the first card exists to carry the tween or a plain delay
    // replaces it.
    auto afterB = [self] {
      SuccedPanel* s = self.get();
      if (!s) return;
      if (s->DiamondDrawNum > 0) {
        Sound("reward");
        s->FlyGems(s->Draw2.get());
      }
      // 2 s plus 1.2 s is 3.2 s, the length of the counter's hold above. Changing one of them
      // means changing the others.
      eng::TweenManager::Default().DelayedCall(1.2f, [self] {
        if (SuccedPanel* s2 = self.get()) s2->CollectCoin();
      });
    };
    if (eng::Transform* d1 = Draw1.get())
      eng::DOScale(*d1, 1.0f, 2.0f).OnComplete(afterB);
    else
      tweens.DelayedCall(2.0f, afterB);
  }
  // the cards leave, the claim and watch groups come in, then the buttons.
  eng::Sequence c = tweens.NewSequence();
  if (bonus) {
    c.AppendInterval(2.0f);
    c.Append(MoveX(Draw1.get(), -kOffX, 0.5f));
    c.Append(MoveX(Draw2.get(), -kOffX, 0.5f));
  } else {
    // Without cards there is nothing to wait for but a short pause.
    c.AppendInterval(0.5f);
  }
  c.Append(MoveX(more.get(), 0, 0.5f));
  c.Append(MoveX(watch.get(), 0, 0.5f));
  // Share and level are captured at the start, because a claimed triple may have advanced
  // curLevelID before the buttons appear.
  c.OnComplete([self, p, level] {
    SuccedPanel* s = self.get();
    if (!s) return;
    auto show = [](const eng::Handle<eng::GameObject>& h, bool on) {
      if (eng::GameObject* g = h.get()) g->SetActive(on);
    };
    show(s->HomeBtn, true);
    // An unfinished song offers a retry and a finished one the next level.
    if (p < 100) {
      show(s->RetryBtn, true);
      show(s->NextBtn, false);
    } else {
      const auto it = Session().ItemIdx.find(level >= 0 && level < GameConfig::LevelCount()
                                                 ? std::string(GameConfig::LevelNames[level])
                                                 : std::string());
      const int pos = it == Session().ItemIdx.end() ? level : it->second;
      // The last entry has no next level: with 7 levels, position 6 fails because 7 < 7 is false.
      show(s->NextBtn, pos + 1 < MySongs::AllLevelCount());
    }
  });
  if (eng::GameObject* close = CloseBtn.get()) close->SetActive(false);
  // The close button comes at 3 s, before the slides of the groups have finished.
  tweens.DelayedCall(3.0f, [self] {
    if (SuccedPanel* s = self.get()) s->ShowCloseBtn();
  });
}

void SuccedPanel::ShowCloseBtn() {
  if (eng::GameObject* close = CloseBtn.get()) close->SetActive(true);
}

void SuccedPanel::CollectCoin() {
  // The bonus was saved as the panel opened; its fly-in has landed.
  if (CrownDrawNum + DiamondDrawNum <= 0) return;
  SetInteractable(true);
}

// The buttons are made usable again before closing, since the same panel object can be shown
// again.
void SuccedPanel::CollectCoin3() {
  SetInteractable(true);
  ClosePanel();
}

void SuccedPanel::onClaimBtnClick() {
  // Offered only with a bonus to triple, and taken once per showing.
  const int bonus = CrownDrawNum + DiamondDrawNum;
  if (tripleClaimed_ || bonus <= 0 || Session().gamePercent < 1) return;
  // Set before the ad is requested, so further presses during the video do nothing. A refusal or
  // failure clears it and offers the triple again.
  tripleClaimed_ = true;
  SetTripleButton(false);
  SetInteractable(false);
  eng::Handle<SuccedPanel> self(this);
  PanelAds::ShowRewardAd(
      [self, bonus](bool ok) {
        SuccedPanel* s = self.get();
        if (!s) return;
        if (!ok) {
          s->tripleClaimed_ = false;
          s->SetTripleButton(true);
          s->SetInteractable(true);
          return;
        }
        s->isWatch = true;
        GameManager& gm = Session();
        gm.OpenGuide = false;
        Sound("reward");
        {
          RecordTransaction tx;
          PlayerLocalData::ModifWatchVideoCount(1);
          // Comes on top of the plain bonus saved when the panel opened: a bonus of 10 adds 30
          // more here.
          PlayerLocalData::ModifDiamond(3 * bonus);
          CounterHold::Hold(CounterHold::Currency::Diamond, 3 * bonus, 1.2f);
          // Moving on belongs to the same transaction as the reward.
          s->AdvanceLevel();
          tx.Commit();
        }
        // Waits as long as the counter's hold, then closes the panel.
        eng::TweenManager::Default().DelayedCall(1.2f, [self] {
          if (SuccedPanel* s2 = self.get()) s2->CollectCoin3();
        });
        gm.IsRevive = false;
        gm.IsRestart = false;
      },
      "video_get_triple_succeedPanel");
}

// Can pay once per showing: watching_ stays set after a success and is cleared by a refusal or the
// next OnEnable.
void SuccedPanel::onWatchGetGemsCiick() {
  Sound("tap");
  if (watching_) return;
  watching_ = true;
  SetWatchButton(false);
  eng::Handle<SuccedPanel> self(this);
  PanelAds::ShowRewardAd(
      [self](bool ok) {
        SuccedPanel* s = self.get();
        if (!s) return;
        if (!ok) {
          s->watching_ = false;
          s->SetWatchButton(true);
          return;
        }
        s->isWatch = true;
        Sound("reward");
        {
          RecordTransaction tx;
          PlayerLocalData::ModifWatchVideoCount(1);
          s->AddCoin();
          // Has to equal the amount AddCoin pays, or the counter would hold back too much or too
          // little.
          CounterHold::Hold(CounterHold::Currency::Diamond, 50, 1.2f);
          tx.Commit();
        }
        eng::Transform* btn = s->watch.get() ? s->watch->Find("watchBtn") : nullptr;
        s->FlyGems(btn);
      },
      "video_get_Diamond_SucceedPanel");
}

// Moves the session to the following level, but stays on the last one: of 7 levels, id 5 becomes 6
// and 6 stays 6. The new id enters UnlockLevels only if it is not there yet.
void SuccedPanel::AdvanceLevel() {
  GameManager& gm = Session();
  if (gm.curLevelID < MySongs::AllLevelCount() - 1) gm.curLevelID += 1;
  if (!InUnlockLevels(gm.curLevelID)) gm.UnlockLevels.push_back(gm.curLevelID);
  // The record's current level names a shipped level; an import's id is this run's.
  if (!MySongs::IsImported(gm.curLevelID)) PlayerLocalData::SetCurrentLevel(gm.curLevelID);
}

void SuccedPanel::onNextBtnClick() {
  GameManager& gm = Session();
  // Removes the finished level, so it has to come before AdvanceLevel changes curLevelID.
  std::erase(gm.UnlockLevels, gm.curLevelID);
  SetInteractable(false);
  gm.OpenGuide = false;
  AdvanceLevel();
  gm.IsRevive = false;
  gm.IsRestart = false;
  Sound("tap");
  ClosePanel();
}

// With next set, the current level stays in UnlockLevels; otherwise it is taken out.
void SuccedPanel::onHomeBtnClick(bool next) {
  GameManager& gm = Session();
  if (!next) std::erase(gm.UnlockLevels, gm.curLevelID);
  SetInteractable(false);
  gm.OpenGuide = false;
  Sound("reward");
  ClosePanel();
  Sound("tap");
  // Sent after ClosePanel has asked for the following panel and before the menu scene starts to
  // load.
  EventManager<MainSceneEvent, bool>::PostNotification(MainSceneEvent::MainRefresh, this, false);
  LoadMainScene();
}

// Three outcomes: a running unlimited period restarts for free, an empty energy balance shows a
// tip and leads to the menu, and otherwise one unit is spent. IsRestart carries the decision to
// the scene choice below.
void SuccedPanel::onRestartBtnClick() {
  GameManager& gm = Session();
  SetInteractable(false);
  const int level = gm.curLevelID;
  const int64_t now = TimeUtil::GetCurrentTime();
  if (now < PlayerLocalData::ModifInfinitePowerTime(0)) {
    gm.IsRestart = true;
    PanelAds::Event("StartLevel", LevelLabel(level));
  } else if (PlayerLocalData::ModifPower(0) <= 0) {
    if (TipsEff* t = TipsEff::Instance()) t->ShowTipsPanel(UiText::Get("tip.lack_of_cube"));
    gm.IsRestart = false;
  } else {
    PanelAds::Event("StartLevel", LevelLabel(level));
    RecordTransaction tx;
    // The case before this one has ruled out an empty balance. The spending and its time are saved
    // together.
    tx.Spend(&PlayerData::Power, 1);
    PlayerLocalData::ModifReducePowerTime(now);
    tx.Commit();
    gm.IsRestart = true;
  }
  // A refused retry goes to the menu over its own backdrop, not over a reloaded track.
  if (!gm.IsRestart)
    LoadMainScene();
  else if (const std::string scene = MySongs::SceneName(level); !scene.empty())
    gm.PreloadLoadingScene(scene);
  Sound("reward");
  ClosePanel();
  Sound("tap");
}

// The common way out. Whether to offer a rating is decided from this run's result, and the rating
// panel then takes the main panel's place.
void SuccedPanel::ClosePanel() {
  ++closes_;
  const int64_t now = TimeUtil::GetCurrentTime();
  hidePanel();
  GameManager& gm = Session();
  gm.IsRevive = false;
  const bool rate = PlayerLocalData::Loaded() &&
                    ShouldOfferRating(gm.gamePercent >= 1, PlayerLocalData::ModifIsRate(false),
                                      PlayerLocalData::ModifLastRateTime(0), now);
  if (UIManager* m = UIManager::Instance()) {
    m->ShowPanel(rate ? UIType::RATEPANEL : UIType::MAINPANEL, true, UIType::MAINPANEL);
    m->HidePanel(UIType::SUCCEDPANEL, true);
  }
  // The counts go last, so the next run starts from zero.
  gm.crownCount = 0;
  gm.diaCount = 0;
  gm.tempDiaCount = 0;
}

// Differs from HidePanel by its first letter and does not close anything: it only empties the bar
// and moves the cards and buttons out of sight for the next showing.
void SuccedPanel::hidePanel() {  // NOLINT(bugprone-virtual-near-miss): as declared
  SetFill(scrollbar.get(), 0);
  SetX(Draw1.get(), kOffX);
  SetX(Draw2.get(), kOffX);
  for (auto* h : {&HomeBtn, &NextBtn, &ClaimBtn})
    if (eng::GameObject* g = h->get()) g->SetActive(false);
}

void SuccedPanel::AddCoin() {
  PlayerLocalData::ModifDiamond(50);
}

void SuccedPanel::LoadMainScene() {
  eng::SceneManager* scenes = eng::SceneManager::Current();
  if (!scenes) {
    eng::log::Error("SuccedPanel: no scene manager to load Main");
    return;
  }
  // Loads in the background and lets the scene take over as soon as it is ready. Without an
  // operation there is nothing to activate.
  if (auto op = scenes->LoadSceneAsync("Main")) op->allowSceneActivation = true;
}

void SuccedPanel::onPowerBtnCiick() {
  Sound("tap");
  if (UIManager* m = UIManager::Instance())
    m->ShowPanel(UIType::POWERPANEL, false, UIType::SKINPANEL);
}

void SuccedPanel::onDiamondBtnCiick() {
  Sound("tap");
  // A panel that is already open is not shown a second time.
  if (UIManager* m = UIManager::Instance(); m && !m->IsActive(UIType::DIAMONDPANEL))
    m->ShowPanel(UIType::DIAMONDPANEL, false, UIType::SKINPANEL);
}

void SuccedPanel::onLifeBtnCiick() {
  Sound("tap");
  if (UIManager* m = UIManager::Instance(); m && !m->IsActive(UIType::LIFEPANEL))
    m->ShowPanel(UIType::LIFEPANEL, false, UIType::ACHIECEPANEL);
}

glm::vec3 SuccedPanel::World2ToUI(glm::vec3 position) const {
  // The panel layer is drawn with world x, y in framebuffer pixels, camera or not.
  return transform()->InverseTransformPoint(position);
}

// Both ends are converted to the panel's own coordinates. The flight starts at the source's "icon"
// child or, without one, at the source itself. A missing template, source or counter icon only
// drops the animation, since the gems are already saved.
void SuccedPanel::FlyGems(eng::Transform* from) {
  eng::GameObject* gem = GemsTemplate.get();
  eng::Transform* to = counters_.DiamondIcon();
  if (!gem || !from || !to) return;
  eng::Transform* icon = from->Find("icon");
  const glm::vec3 start = World2ToUI((icon ? icon : from)->position());
  CollectCoinsEff::CollectCoin3D(*gameObject(), start, World2ToUI(to->position()), *gem);
}

void SuccedPanel::SetButtons(bool shown, bool interactable) {
  for (auto* h : {&HomeBtn, &NextBtn, &ClaimBtn, &RetryBtn})
    if (eng::GameObject* g = h->get()) g->SetActive(shown);
  SetInteractable(interactable);
}

// Changes whether the buttons react, not whether they show. Each one's Button is looked up among
// its children.
void SuccedPanel::SetInteractable(bool interactable) {
  for (auto* h : {&HomeBtn, &NextBtn, &ClaimBtn, &RetryBtn})
    if (eng::GameObject* g = h->get())
      if (auto* b = g->GetComponentInChildren<eng::Button>(true)) b->interactable = interactable;
}

void SuccedPanel::SetTripleButton(bool offered) {
  eng::Transform* btn = more.get() ? more->Find("TripleBtn") : nullptr;
  if (!btn) return;
  btn->gameObject().SetActive(offered);
  if (auto* b = btn->gameObject().GetComponent<eng::Button>()) b->interactable = offered;
}

// A used offer stays visible but no longer reacts, and its label changes colour to show it.
void SuccedPanel::SetWatchButton(bool available) {
  eng::Transform* btn = watch.get() ? watch->Find("watchBtn") : nullptr;
  if (!btn) return;
  if (auto* b = btn->gameObject().GetComponent<eng::Button>()) b->interactable = available;
  if (eng::Transform* label = btn->Find("Text"))
    if (auto* t = label->gameObject().GetComponent<eng::Text>())
      t->color = available ? kWatchAvailable : kWatchUsed;
}

}  // namespace vireon

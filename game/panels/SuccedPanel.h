#pragma once
// The result of a run, won or lost: title, share of the song with its bar and new-record tip,
// crowns and gems with their bonuses. Stores the results with the bonus in one save as it opens
// (the fly-ins follow), three times more once after a video, and leads on: Next, Home or Retry
// (which costs energy like Start), then the main panel or the rating offer.
#include <cstdint>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/ui/Text.h"
#include "game/panels/CurrencyCounters.h"
#include "game/ui/UIBase.h"

namespace vireon {

class SuccedPanel : public UIBase {
  ENG_COMPONENT(SuccedPanel)
 public:
  eng::Handle<eng::Text> LevelName;       ///< "3.Love Story"
  eng::Handle<eng::Text> percent;         ///< "42%"
  eng::Handle<eng::Text> tips;            ///< new-record tip, shown for a better run only
  eng::Handle<eng::Transform> scrollbar;  ///< bar fill; local X -546 (empty) to 0 (full)
  eng::Handle<eng::Animator> crowns;      ///< states "Crown0" to "Crown3"
  eng::Handle<eng::Text> CrownCount;      ///< "x3"
  eng::Handle<eng::Text> CrownDraw;       ///< "+10"
  eng::Handle<eng::Text> DiamondCount;    ///< "x5"
  eng::Handle<eng::Text> DiamondDraw;     ///< "+10"
  eng::Handle<eng::Text> DiamondPercent;  ///< "5/5" ("/3" on level 0)
  eng::Handle<eng::Transform> Draw1;      ///< crown-bonus card, child "icon"
  eng::Handle<eng::Transform> Draw2;      ///< gem-bonus card, child "icon"
  eng::Handle<eng::GameObject> HomeBtn, NextBtn, ClaimBtn, RetryBtn;
  eng::Handle<eng::GameObject> CloseBtn;  ///< shown 3 s after opening
  eng::Handle<eng::Transform> more;       ///< the claim controls; slide in after the cards
  eng::Handle<eng::Transform> watch;      ///< holds "watchBtn" (label child "Text")
  eng::Handle<eng::GameObject> threeDModel;
  eng::Handle<eng::GameObject> GemsTemplate;  ///< one gem of the fly-in
  int CrownDrawNum = 0;                       ///< crown bonus of this run, gems
  int DiamondDrawNum = 0;                     ///< gem bonus of this run, gems
  bool isWatch = false;                       ///< a video of this showing paid out

  /// Gems for 0 to 3 crowns; other counts give none.
  static int CrownBonus(int crowns);
  /// 2 gems per gem picked up.
  static int DiamondBonus(int gems) { return 2 * gems; }
  /// "Level05": the analytics label of a level id.
  static std::string LevelLabel(int levelId);
  /// The rating offer follows a success when the player has not rated and was last asked 48 h
  /// or more before `now` (ms), or never.
  static bool ShouldOfferRating(bool success, bool isRate, int64_t lastRateTime, int64_t now);

  void Fields(eng::FieldList& f) override;
  void Awake() override;
  void OnEnable() override;
  /// Holds the rewards while an interstitial asked at the opening covers the panel.
  void Update() override;
  /// A panel closed while it waited gives the counters back at once.
  void OnDisable() override;

  void BindLinstener();
  void ShowCloseBtn();
  void CollectCoin();
  void CollectCoin3();
  void onClaimBtnClick();
  void onWatchGetGemsCiick();
  void onNextBtnClick();
  void onHomeBtnClick(bool next);
  void onRestartBtnClick();
  void onPowerBtnCiick();
  void onDiamondBtnCiick();
  void onLifeBtnCiick();
  void ClosePanel();
  void hidePanel();  // NOLINT(bugprone-virtual-near-miss): the system's own two names
  void AddCoin();
  void LoadMainScene();
  /// A world position as a local point of this panel (the fly-ins' space).
  glm::vec3 World2ToUI(glm::vec3 position) const;

  const CurrencyCounters& counters() const { return counters_; }
  /// Times ClosePanel ran (tests of the single hand-over).
  int closeCount() const { return closes_; }

 private:
  void SetButtons(bool shown, bool interactable);
  void SetInteractable(bool interactable);
  void FlyGems(eng::Transform* from);
  void AdvanceLevel();
  void SetWatchButton(bool available);
  /// The triple claim ("more/TripleBtn"): shown and pressable only with a bonus to triple.
  void SetTripleButton(bool offered);

  /// The bar, the crowns, the bonus cards with their gem fly-ins and the buttons' entry.
  void PlayRewards();

  static constexpr float kAdHoldSeconds = 50;   ///< longest hold of the counter behind an ad
  static constexpr float kAdAnswerSeconds = 3;  ///< wait for the facade's answer, real seconds

  CurrencyCounters counters_;
  bool waitingForAd_ = false;  ///< the rewards wait for the interstitial to leave the screen
  bool adAnswered_ = false;    ///< the facade answered the interstitial request
  bool rewardsPlayed_ = false;
  float adWait_ = 0;  ///< real seconds waited for the interstitial
  int adHold_ = 0;    ///< the counter's hold while the ad shows
  bool bound_ = false;
  int closes_ = 0;
  bool tripleClaimed_ = false;  ///< the triple claim of this showing was pressed
  bool watching_ = false;       ///< the gem video of this showing was pressed
};

}  // namespace vireon

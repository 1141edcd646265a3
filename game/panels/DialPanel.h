#pragma once
// The lucky wheel: one free spin a day (days at midnight UTC+8), then up to five spins a day
// paid by rewarded videos. A spin draws one of eight prizes by weight, runs a light around the
// eight segments so that it stops on the prize, blinks it, flies the prize to its counter and
// grants it. The map prize (the level "City") is offered until it has been won once.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/UIBase.h"

namespace vireon {

/// One prize entry.
struct SpinRandomObject {
  int32_t Type = 0;    ///< segment index 0 to 7
  int32_t Weight = 0;  ///< draw weight (each entry draws with Weight + 1)
};

class DialPanel : public UIBase {
  ENG_COMPONENT(DialPanel)
 public:
  /// The tip of a press on the wheel once today's free and video spins are used.
  static constexpr const char* kNoSpins = "tip.no_spins";  ///< a UiText key
  static constexpr int kMapPrize = 5;
  static constexpr int kVideoSpins = 5;  ///< video spins a day after the free one

  std::vector<eng::Handle<eng::Image>> sequins;  ///< the eight segment lights, by Type
  eng::Handle<eng::Text> tipsTxt;                ///< status line
  eng::Handle<eng::GameObject> _mapDraw;         ///< map prize node (named "mapDraw")
  eng::Handle<eng::Button> spinBtn;
  eng::Handle<eng::Button> closeBtn;

  std::vector<SpinRandomObject> SpinRandom;  ///< the prize list of the current view
  int64_t freeTime = 0;                      ///< copy of FreeDialTime (ms since 1970)
  int drawType = -1;                         ///< prize being granted
  int videoSpinCount = 0;
  bool IsVideoSpin = false;  ///< the next spin is a video spin

  void Fields(eng::FieldList& f) override;
  void Awake() override;
  void OnShow(bool animation) override;
  void OnHide(bool animation) override;
  void Update() override;
  void HidePanel() override;

  void onSpinBtnClic();
  void onBackBtnClick();
  void onPlayBtnClick(int levelNum);

  /// The prize table in draw order; without the map prize once it has been won.
  static std::vector<SpinRandomObject> PrizeTable(bool mapWon);
  /// `count` entries drawn by weight (Weight + 1 each) without replacement, in draw order,
  /// from a generator seeded with 4 bytes of the cryptographic source. Null gives null; a
  /// count of 0 or less, or not below the list's size, gives the list itself.
  static const std::vector<SpinRandomObject>* GetRandomList(
      const std::vector<SpinRandomObject>* list, int count, std::vector<SpinRandomObject>& out);
  /// HH:MM:SS of a duration in ms, cut to 32 bits; a negative duration reads 00:00:00.
  static std::string formatLongToTimeStr(int64_t ms);
  /// The boundary after which the next free spin is due: the first midnight UTC+8 after `t`.
  static int64_t getTomorrowBegin(int64_t t);
  /// The main panel's wheel red dot: a video spin left today, or a new day since the last
  /// free spin (then FreeDialTime is cleared in memory, not saved).
  static bool showDialRed();

  /// Observed by tests and the driver: lit steps of the last run and the light lit last.
  int litSteps() const { return litSteps_; }
  int litLight() const { return litLight_; }
  bool spinning() const { return spinning_; }

 private:
  void RefreshView();
  void SetSpinInteractable(bool on);
  void SetLights(int on);
  void StartSpin(int prize);
  eng::Coroutine Spin(int prize);
  void Collect(int prize);
  /// Adds a prize to the record (inside the spin's transaction).
  static void GivePrize(int prize);
  eng::Coroutine Grant(int prize);
  void SetDialing(bool on);

  int litSteps_ = 0;
  int litLight_ = -1;
  bool spinning_ = false;
  bool spent_ = false;  // no free spin and no video spin left today: a press says so
};

}  // namespace vireon

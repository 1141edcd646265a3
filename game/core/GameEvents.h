#pragma once
// The four event enumerations of the bus. The numbers are stable; nothing renumbers them.

namespace vireon {

enum class DataEvent : int {
  Favorite = 0,
  Refresh = 1,  ///< posted after every save of the player record
  OPENGEMSPANEL = 2,
  RefreshSkin = 3,  ///< the skin in use was set
};

enum class MainSceneEvent : int {
  GamePlay = 0,
  GameRevive = 1,
  RefreshCoinLife = 2,
  ReScene = 3,
  Preview = 4,
  DailyRedRefresh = 5,
  TaskRedRefresh = 6,
  downloadError = 7,
  achieveHide = 8,
  MainRefresh = 9,
  MainFristRefresh = 10,
  StartBtnShow = 11,
  StartBtnHide = 12,
  MainToLevel = 13,
  HideSkin = 14,
  MainShow = 15,
};

enum class GameSceneEvent : int {
  GameStart = 0,
  GamePause = 1,
  GameResume = 2,
  NoteCreate = 3,
  NoteTrigger = 4,
  NoteMiss = 5,
  NotePerfect = 6,
  NoteCool = 7,
  Immune = 8,
  Resurrect = 9,
  Death = 10,
  AddStar = 11,
  Restart = 12,
  ResumeTouch = 13,
  OverGame = 14,
  GetCoin = 15,
  GetFeverEnergy = 16,
  StepOnBroken = 17,
  MapCut = 18,
};

enum class GameEventForAds : int {
  OnEnterGame = 0,
  OnGameFinished = 1,
  BannerHide = 2,
};

template <class Etype, class... Param>
class EventManager;
/// The one bus of the ad-mode events: posters and the ad facade both name it, so they cannot
/// end up on two buses of different shapes.
using AdEventBus = EventManager<GameEventForAds>;

}  // namespace vireon

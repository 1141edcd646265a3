#pragma once
// The house ad player: our own full-screen video promoting one app, in two modes. VIDEO (in
// place of a rewarded video): a countdown to the end, a skip button after 5 s (asks first),
// the close button and end picture at the end; it pays only when closed at its end. INTER (in
// place of an interstitial): the close button after 5 s; it counts as shown whenever closed.
// Persistent, hidden between ads; built by code under its own canvas. Created at start-up, it
// decodes its clip on a thread of its own then, so no showing waits for a decode.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "game/ads/PictureFrames.h"

namespace eng {
class DesktopAdWorker;
class GameObject;
class Image;
class Text;
}  // namespace eng

namespace vireon {

class AdsPanel : public eng::Component {
  ENG_COMPONENT(AdsPanel)
 public:
  enum class AdType { INTER = 0, VIDEO = 1 };

  eng::GameObject* closeBtn = nullptr;
  eng::GameObject* skipBtn = nullptr;
  eng::GameObject* banner = nullptr;
  eng::GameObject* endPic = nullptr;
  eng::GameObject* tip = nullptr;
  eng::Image* video = nullptr;  ///< the player's picture
  eng::Text* textTime = nullptr;
  eng::Image* imageTime = nullptr;
  AdType adType = AdType::VIDEO;
  std::function<void(bool)> ShowVideoRewardFun;
  bool pause = false;
  std::string pkgName;  ///< store id of the promoted app

  /// The player, created hidden on first use (null without a world).
  static AdsPanel* Create();

  AdsPanel();
  ~AdsPanel() override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  /// Starts a showing in `type` mode; `callback` gets the outcome once.
  void RefreshPanel(AdType type, std::function<void(bool)> callback);
  void OnSkipBtn();
  void OnContinueBtn();
  void OnCloseBtn();
  void LinkApp();

  /// The clip's frames arrived from the decoding thread.
  bool clipReady() const { return clip_.frameCount() > 0; }
  /// The clip's length, seconds.
  float length() const { return length_; }
  float time() const { return time_; }
  bool showing() const;
  /// House ads put on screen so far.
  int presented() const { return presented_; }
  /// Driver: jump to the end (watch), give up (skip).
  void WatchToEnd();
  void GiveUp();
  std::string DumpJson() const;

 private:
  int presented_ = 0;
  void Build();
  void LoadClip();
  void SlideBannerIn();
  void FitPictures(float bottom);           // canvas units kept free at the bottom
  static constexpr float kBannerTop = 200;  ///< the banner's top edge over the bottom
  bool Ended() const { return time_ >= length_ - 0.1f; }

  PictureFrames clip_;
  float length_ = 15;
  float time_ = 0;
  bool clipLoaded_ = false;
  bool clipMissing_ = false;  // unreadable or undecodable: only the end picture can show
  std::unique_ptr<eng::DesktopAdWorker> decoder_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);  // results after OnDestroy are dropped
  int autoOutcome_ = 0;  // eng::AdOutcome of the driver, taken at the start
};

}  // namespace vireon

#pragma once
// What the desktop ad networks show, drawn by the game: a full-screen showing with the
// creative, a countdown and a close control, and the banner strip at the bottom of the window.
// A rewarded video pays only when it played to its end with the window focused: its clock
// stops while the focus is away, and its close control before the end first asks whether to
// give up the reward (the clock stops while it asks). One persistent object with a canvas
// above every panel; it is the desktop backends' presenter.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/platform/AdPresenter.h"
#include "game/ads/PictureFrames.h"

namespace eng {
class Canvas;
class GameObject;
class Image;
class Text;
}  // namespace eng

namespace vireon {

class AdOverlay : public eng::Component, public eng::AdPresenter {
  ENG_COMPONENT(AdOverlay)
 public:
  /// The overlay, created on first use (null without a world).
  static AdOverlay* Instance();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  bool Present(std::shared_ptr<eng::AdShowing> showing) override;
  void SetBanner(int heightPx, const eng::AdCreative* creative,
                 std::function<void()> onClick) override;

  bool IsShowing() const { return showing_ != nullptr; }
  /// Showings put on screen so far (a request that ends without one showed nothing).
  int presented() const { return presented_; }
  /// Driver: play to the end and close / close now / press the close control.
  bool Watch();
  bool Skip();
  bool Close();
  /// Driver: the early-close question is up / answer it with "keep watching".
  bool asking() const { return asking_; }
  bool Resume();
  /// Canvas units the banner takes at the bottom of the screen (0 when hidden).
  float bannerHeightUnits() const;
  int bannerHeightPx() const { return bannerPx_; }
  /// The showing and the banner as a JSON object text.
  std::string DumpJson() const;

  static constexpr float kInterstitialCloseAfter = 5;  ///< seconds before it can be closed

 private:
  void Build();
  void End(bool completed);
  void Layout();
  float Length() const;
  bool CanClose() const;

  std::shared_ptr<eng::AdShowing> showing_;
  float elapsed_ = 0;
  bool autoDone_ = false;
  bool focused_ = true;  // the window has the focus (the clock runs only then)
  bool asking_ = false;  // the early-close question is up
  PictureFrames creative_;
  PictureFrames bannerCreative_;
  std::function<void()> bannerClick_;
  int bannerPx_ = 0;
  int serial_ = 0;
  int presented_ = 0;
  eng::Canvas* canvas_ = nullptr;
  eng::GameObject* root_ = nullptr;  // the full-screen showing
  eng::Image* picture_ = nullptr;
  eng::Text* title_ = nullptr;
  eng::Text* countdown_ = nullptr;
  eng::GameObject* closeBtn_ = nullptr;
  eng::GameObject* question_ = nullptr;
  eng::GameObject* banner_ = nullptr;
  eng::Image* bannerPicture_ = nullptr;
  eng::Text* bannerTitle_ = nullptr;
};

}  // namespace vireon

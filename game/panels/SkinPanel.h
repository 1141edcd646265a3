#pragma once
// The skin panel: the skins on two pages (normal, special), putting on an owned skin,
// previewing a locked one on the demonstration line, buying a random locked skin for 300 gems
// and 30 gems for a rewarded video. The demonstration line runs in a small scene of its own
// ("Skin/SkinPreview") seen through the panel's window by the preview camera, which is the
// camera drawing while the panel shows.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "game/level/LineActing.h"
#include "game/panels/SkinInfo.h"
#include "game/ui/UIBase.h"

namespace vireon {

class SkinPanel : public UIBase {
  ENG_COMPONENT(SkinPanel)
 public:
  static constexpr int kPrice = 300;     ///< gems for a random skin
  static constexpr int kVideoGems = 30;  ///< gems for a watched video
  /// Skins the random purchase can give.
  static constexpr int kPurchasable[9] = {0, 1, 2, 3, 6, 7, 9, 11, 12};
  /// Skins something gives (the purchase, the sign-in's Panda, the achievements' Cloud, Fish
  /// and Plane): the others are listed only once owned.
  static constexpr int kGranted[13] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  static constexpr const char* kPreviewScene = "Skin/SkinPreview";
  /// The window's view of the demonstration line, magnified (small models fill it better).
  static constexpr float kPreviewZoom = 3.5f;

  eng::Handle<eng::Animator> page;  ///< page switch: "normal", "special", "hideAnim"
  eng::Handle<eng::Image> normalTitle;
  eng::Handle<eng::Image> specialTitle;
  std::vector<std::string> titleImgs;  ///< 0: the active tab's sprite, 1: the inactive one
  eng::Handle<eng::ScrollRect> normalScroll;
  eng::Handle<eng::ScrollRect> specialScroll;
  std::vector<eng::Handle<SkinInfo>> normalItem;
  std::vector<eng::Handle<SkinInfo>> specialItem;
  eng::Handle<LineActing> lineActing;   ///< set when the preview scene is made
  eng::Handle<eng::Button> unlockMask;  ///< the buy button
  eng::Handle<eng::Button> closeBtn;
  eng::Handle<eng::GameObject> rawImage;  ///< the window the demonstration line shows in

  int pageNum = 0;     ///< 0 normal, 1 special
  int previewId = -1;  ///< skin previewed, -1 for none

  void Fields(eng::FieldList& f) override;
  void Awake() override;
  void OnShow(bool animation) override;
  void OnHide(bool animation) override;
  void OnDestroy() override;
  void Update() override;
  void RefreshUI() override;
  void HidePanel() override;

  void onSelectBtnClick(int skinId);
  void onPageToggleClick(int pagen);
  void onBuyBtnClick();
  void onWatchBtnClick();

  /// The preview's root object (made on first show); null before.
  eng::GameObject* previewRoot() const { return preview_.get(); }

 private:
  void EnsurePreview();
  void ShowPreview(bool on);
  void ScrollTo(eng::ScrollRect* scroll, eng::GameObject& item);
  eng::Coroutine CloseLater();

  eng::Handle<eng::GameObject> preview_;
  eng::Handle<eng::Camera> previewCamera_;
  std::vector<eng::Handle<eng::Camera>> pausedCameras_;
  struct Veiled {
    eng::Handle<eng::GameObject> panel;
    float alpha;
    bool blocks;
  };
  std::vector<Veiled> veiled_;  // panels under this one, made invisible while it shows
};

}  // namespace vireon

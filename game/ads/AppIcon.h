#pragma once
// A widget showing one promoted app: its icon (cross-fading with its animated icon), its name,
// an ad badge and a badge for apps not opened yet; a tap opens the app's store page. Placed in
// the more-games, settings and exit panels.
#include <string>

#include "engine/core/Component.h"
#include "game/ads/AppData.h"
#include "game/ads/PictureFrames.h"

namespace eng {
class GameObject;
class Image;
class Text;
}  // namespace eng

namespace vireon {

class AppIcon : public eng::Component {
  ENG_COMPONENT(AppIcon)
 public:
  eng::Handle<eng::Text> nameText;
  eng::Handle<eng::GameObject> adImage;       ///< the advertisement badge
  eng::Handle<eng::GameObject> newIconImage;  ///< the badge of an app not opened yet
  eng::Handle<eng::Image> gifImage;           ///< where the animated icon plays
  eng::Handle<eng::Image> iconImage;
  bool isDefault = true;  ///< take the next app of the rotation (else the app at `index`)
  bool isBanner = false;  ///< also show the app's banner picture on the parent (the entry)
  bool isShowName = true;
  bool isShowGif = true;
  bool isShowAD = true;
  bool isShowNewIcon = true;
  bool isInitData = true;
  int index = 0;
  AppData curApp;  ///< the app shown (empty package name: none)

  void Fields(eng::FieldList& f) override;
  void OnEnable() override;
  void Update() override;

  void RereshData();
  void LinkToAppStore();
  /// The app was opened from its entry: no longer new, the badge goes.
  void MarkSeen();
  /// The widget's transparency (0 to 1).
  float alpha() const;

 private:
  void Request();
  void RefreshIcon();
  void RefreshGif();
  void RefreshBanner();
  bool Current();  // makes the app at `index` current; false when outside the list or hidden
  void SetAlpha(float a);
  // Decodes a cached picture off the main thread, then hands its frames to `use`.
  void Decode(const std::string& path, bool animated,
              void (*use)(AppIcon&, std::vector<eng::DecodedPicture>));

  bool enabledOnce_ = false;
  PictureFrames icon_, gif_, banner_;
  bool gifPlaying_ = false;
  int touchListener_ = 0;  // our listener on the banner's "touchArea" button
  float fadeClock_ = 0;    // the icon / animated-icon cycle, unscaled seconds
};

}  // namespace vireon

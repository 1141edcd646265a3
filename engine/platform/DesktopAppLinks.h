#pragma once
// Links on the desktop: store pages become web addresses opened with SDL_OpenURL; headless
// runs record them instead of opening anything. Quit hands over to a quit action (the app's).
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/AppLinks.h"

namespace eng {

class DesktopAppLinks : public AppLinks {
 public:
  /// `open`: really open links (a window run); `quit`: what Quit does.
  DesktopAppLinks(bool open, std::function<void()> quit);
  void OpenStorePage(const std::string& package, const std::string& storePackage) override;
  void OpenUrl(const std::string& url) override;
  void Quit() override;

  /// Every address asked for in this run, in order (opened or only recorded).
  const std::vector<std::string>& opened() const { return opened_; }
  bool quitRequested() const { return quit_; }
  /// The web address of a store page: "market://details?id=" + package + the referrer.
  static std::string StoreAddress(const std::string& package);

 private:
  bool open_;
  std::function<void()> onQuit_;
  std::vector<std::string> opened_;
  bool quit_ = false;
};

}  // namespace eng

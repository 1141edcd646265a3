#pragma once
// Links on the desktop: store pages and web addresses go through SystemLinks (opened with the
// window's URL handler, recorded in headless runs); Quit hands over to a quit action.
#include <functional>
#include <string>

#include "engine/platform/AppLinks.h"

namespace eng {

class DesktopAppLinks : public AppLinks {
 public:
  explicit DesktopAppLinks(std::function<void()> quit);
  bool OpenStorePage(const std::string& package, const std::string& storePackage) override;
  bool OpenUrl(const std::string& url) override;
  void Quit() override;
  bool quitRequested() const { return quit_; }

 private:
  std::function<void()> onQuit_;
  bool quit_ = false;
};

}  // namespace eng

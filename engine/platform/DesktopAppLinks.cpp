#include "engine/platform/DesktopAppLinks.h"

#include <cctype>

#include "engine/io/Log.h"
#include "engine/platform/SystemLinks.h"

namespace eng {
namespace {

// A store address carries the package name as a query value: keep it to the characters
// package names have, so nothing else can ride along in the address.
bool PlainPackage(const std::string& p) {
  if (p.empty() || p.size() > 255) return false;
  for (unsigned char c : p)
    if (!(std::isalnum(c) || c == '.' || c == '_')) return false;
  return true;
}

}  // namespace

DesktopAppLinks::DesktopAppLinks(std::function<void()> quit) : onQuit_(std::move(quit)) {}

bool DesktopAppLinks::OpenStorePage(const std::string& package, const std::string& storePackage) {
  if (!PlainPackage(package)) {
    log::Warn("store link refused: '{}' is not a package name", package);
    return false;
  }
  if (!SystemLinks::OpenStorePage(package, storePackage)) {
    log::Info("store page of {} could not be opened", package);
    return false;
  }
  return true;
}

bool DesktopAppLinks::OpenUrl(const std::string& url) {
  if (!SystemLinks::OpenURL(url)) {
    log::Info("link {} could not be opened", url);
    return false;
  }
  return true;
}

void DesktopAppLinks::Quit() {
  if (quit_) return;
  quit_ = true;
  log::Info("quit requested");
  if (onQuit_) onQuit_();
}

}  // namespace eng

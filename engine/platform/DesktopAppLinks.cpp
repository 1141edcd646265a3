#include "engine/platform/DesktopAppLinks.h"

#include <SDL.h>

#include "engine/io/Log.h"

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

bool WebAddress(const std::string& url) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0 &&
      url.rfind("market://", 0) != 0)
    return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace

DesktopAppLinks::DesktopAppLinks(bool open, std::function<void()> quit)
    : open_(open), onQuit_(std::move(quit)) {}

std::string DesktopAppLinks::StoreAddress(const std::string& package) {
  return "market://details?id=" + package + "&referrer=refer_from_vireon2";
}

void DesktopAppLinks::OpenStorePage(const std::string& package, const std::string& storePackage) {
  if (!PlainPackage(package)) {
    log::Warn("store link refused: '{}' is not a package name", package);
    return;
  }
  log::Info("store page of {} in {}", package, storePackage);
  OpenUrl(StoreAddress(package));
}

void DesktopAppLinks::OpenUrl(const std::string& url) {
  if (!WebAddress(url)) {
    log::Warn("link refused: '{}' is not a web or store address", url);
    return;
  }
  opened_.push_back(url);
  if (!open_) {
    log::Info("link recorded (headless): {}", url);
    return;
  }
  if (SDL_OpenURL(url.c_str()) != 0)
    log::Warn("link {} could not be opened: {}", url, SDL_GetError());
}

void DesktopAppLinks::Quit() {
  if (quit_) return;
  quit_ = true;
  log::Info("quit requested");
  if (onQuit_) onQuit_();
}

}  // namespace eng

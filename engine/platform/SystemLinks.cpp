/*
 * Checks addresses, records the accepted ones and passes them to an installed opener.
 * OpenStorePage builds a market address and goes through OpenURL too, so both share one scheme
 * check and one record. Opener, referrer and record live in one static state without a lock, which
 * ties the calls to one thread.
 */
#include "engine/platform/SystemLinks.h"

#include <cctype>

#include "engine/io/Log.h"

namespace eng {
namespace {

struct LinkState {
  SystemLinks::Opener opener;
  std::string referrer;
  std::vector<std::string> opened;
};
LinkState& State() {
  static LinkState s;
  return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  // substr stops at the end of s, so a text shorter than the prefix just compares unequal.
  return s.substr(0, prefix.size()) == prefix;
}

// Package names are letters, digits, '_' and '.'; anything else would change the address.
bool IsPackageName(std::string_view id) {
  if (id.empty()) return false;
  // The cast is needed because isalnum is undefined for negative char values. An id such as "a&b"
  // fails here, as the '&' would start another parameter.
  for (char c : id)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) return false;
  return true;
}

}  // namespace

bool SystemLinks::OpenURL(const std::string& url) {
  if (!StartsWith(url, "http://") && !StartsWith(url, "https://") &&
      !StartsWith(url, "market://")) {
    log::Warn("SystemLinks: not opening '{}' (only web and store addresses)", url);
    return false;
  }
  LinkState& s = State();
  // Recorded before the opener runs, so an address the system fails to open is still listed; a
  // refused scheme is not.
  s.opened.push_back(url);
  log::Info("SystemLinks: open {}", url);
  if (!s.opener) return true;  // headless: recorded only
  const bool ok = s.opener(url);
  if (!ok) log::Warn("SystemLinks: the system could not open {}", url);
  return ok;
}

std::string SystemLinks::StoreAddress(std::string_view appId) {
  std::string url = "market://details?id=" + std::string(appId);
  if (!State().referrer.empty()) url += "&referrer=" + State().referrer;
  return url;
}

bool SystemLinks::OpenStorePage(std::string_view appId, std::string_view storeApp) {
  if (!IsPackageName(appId)) {
    log::Warn("SystemLinks: '{}' is not an app identifier", appId);
    return false;
  }
  log::Info("SystemLinks: store page of {} in {}", appId, storeApp);
  return OpenURL(StoreAddress(appId));
}

std::string SystemLinks::DesktopAddress(const std::string& url) {
  constexpr std::string_view market = "market://details?id=";
  if (!StartsWith(url, market)) return url;
  return "https://play.google.com/store/apps/details?id=" + url.substr(market.size());
}

void SystemLinks::SetOpener(Opener opener) {
  State().opener = std::move(opener);
}

void SystemLinks::SetReferrer(std::string referrer) {
  State().referrer = std::move(referrer);
}

const std::vector<std::string>& SystemLinks::Opened() {
  return State().opened;
}

void SystemLinks::ClearOpened() {
  State().opened.clear();
}

}  // namespace eng

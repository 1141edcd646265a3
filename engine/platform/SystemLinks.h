#pragma once
// Links the game hands to the operating system: web pages in the system browser and app pages
// in a store app. The desktop opens web addresses with the window's URL handler and turns a
// store link into the store's web page; headless runs only record what was asked for.
// Every link is recorded (the driver's `dump links`). Main thread only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class SystemLinks {
 public:
  /// Opens one address; returns whether the platform took it.
  using Opener = std::function<bool(const std::string& url)>;

  /// Opens `url` in the system browser (recorded; opened when an opener is installed).
  /// Only http, https and market addresses are passed on.
  static bool OpenURL(const std::string& url);
  /// Opens the page of `appId` in the store app `storeApp` ("com.android.vending"): the
  /// address "market://details?id=" + appId (+ "&referrer=" + the referrer, when set).
  static bool OpenStorePage(std::string_view appId, std::string_view storeApp);
  /// The address OpenStorePage uses for an app.
  static std::string StoreAddress(std::string_view appId);
  /// What a desktop browser can open for a store address: the store's web page for market
  /// addresses, the address itself otherwise.
  static std::string DesktopAddress(const std::string& url);

  /// Installs the platform's opener (null: record only, as headless runs do).
  static void SetOpener(Opener opener);
  /// The referrer appended to store links (none by default).
  static void SetReferrer(std::string referrer);

  /// Every address asked for so far, in order (store links as their market address).
  static const std::vector<std::string>& Opened();
  static void ClearOpened();
};

}  // namespace eng

#pragma once
// Store pages, web links and quitting, as the platform offers them. Main thread.
#include <string>

namespace eng {

class AppLinks {
 public:
  virtual ~AppLinks() = default;
  /// Opens an app's page in a store app; false (logged) when it was refused or failed, so a
  /// click is counted only when a page really opened.
  virtual bool OpenStorePage(const std::string& package, const std::string& storePackage) = 0;
  /// Opens a web address in the browser; false (logged) when it failed.
  virtual bool OpenUrl(const std::string& url) = 0;
  /// Ends the application cleanly (after the current frame).
  virtual void Quit() = 0;
};

}  // namespace eng

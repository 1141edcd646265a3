/*
 * Keeps the document host and answers two connectivity questions: what the platform reports,
 * without traffic, and whether a document on that host can be fetched. The fetch result is stored
 * in a shared flag and passed to the caller.
 */
#include "game/net/NetworkTool.h"

#include "engine/io/Log.h"
#include "engine/net/NetReachability.h"

namespace vireon {

std::string& NetworkTool::host() {
  static std::string h = "http://127.0.0.1:8080";
  return h;
}

void NetworkTool::Init(std::string documentHost) {
  while (!documentHost.empty() && documentHost.back() == '/') documentHost.pop_back();
  host() = std::move(documentHost);
}

const std::string& NetworkTool::documentHost() {
  return host();
}

std::string NetworkTool::TermsUrl() {
  return host() + "/protocol/tos.txt";
}

bool NetworkTool::IsNetworkReachability() {
  switch (eng::NetReachability::Get()) {
    case eng::Reachability::ViaCarrierDataNetwork:
      eng::log::Info("当前使用的是移动网络");
      return true;
    case eng::Reachability::ViaLocalAreaNetwork:
      eng::log::Info("当前使用的是：WiFi");
      return true;
    case eng::Reachability::NotReachable:
      break;
  }
  eng::log::Info("当前没有联网，请您先联网后再进行操作！");
  return false;
}

std::unique_ptr<eng::WebRequest> NetworkTool::CheckInternetConnection(
    eng::WebRequests& web, std::function<void(bool)> done) {
  eng::HttpRequest req;
  req.url = TermsUrl();
  eng::WebRequestCallbacks cb;
  // Only the outcome matters here, so the text is not kept.
  cb.discardBody = true;
  cb.onDone = [done = std::move(done)](const eng::HttpResponse& r) {
    // Set before the callback runs, so code called from it reads the new value.
    INTERNET_CONNECTION = r.ok();
    if (done) done(INTERNET_CONNECTION);
  };
  return web.Send(std::move(req), std::move(cb));
}

}  // namespace vireon

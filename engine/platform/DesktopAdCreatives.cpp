/*
 * Turns a load request into a creative by passing it through a fixed series of gates: forced
 * failure, configured host, manifest, fill, matching entry, download. The first gate that fails
 * sets the error text and ends the load. The manifest is kept after its first good read, so later
 * loads cost one request each.
 */
#include "engine/platform/DesktopAdCreatives.h"

#include <nlohmann/json.hpp>

#include "engine/io/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/DesktopAdControls.h"

namespace eng {
namespace {

// A creative path from the manifest: relative, no "..", no scheme, nothing odd.
bool SafeRelativePath(const std::string& p) {
  // The path is appended to the host's base URL, so these tests keep it a plain path below that
  // base. "clips/a.bin" passes; "a/../b" and even "a..b" do not.
  if (p.empty() || p.size() > 256 || p[0] == '/' || p.find("..") != std::string::npos ||
      p.find(':') != std::string::npos || p.find('\\') != std::string::npos)
    return false;
  // The question mark, hash and percent sign have meaning in a URL and would change which file is
  // requested. Unsigned bytes keep values above 0x7f from looking negative and failing the first
  // test.
  for (unsigned char c : p)
    if (c < 0x20 || c == 0x7f || c == '?' || c == '#' || c == '%') return false;
  return true;
}

}  // namespace

const char* AdFormatName(AdFormat f) {
  switch (f) {
    case AdFormat::Banner:
      return "banner";
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::Rewarded:
      return "rewarded";
    case AdFormat::AppOpen:
      return "appopen";
  }
  return "banner";
}

DesktopAdCreatives::DesktopAdCreatives(std::string network, DesktopAdSettings settings)
    : network_(std::move(network)),
      settings_(std::move(settings)),
      rng_(settings_.seed ? settings_.seed : std::random_device{}()) {}

AdCreative DesktopAdCreatives::BuiltIn(AdFormat format, std::string_view network) {
  AdCreative c;
  c.kind = "picture";
  c.name = std::string("built-in ") + std::string(network) + " " + AdFormatName(format);
  // An empty string rather than a null pointer, so readers can dereference bytes.
  c.bytes = std::make_shared<const std::string>();
  c.lengthSeconds = format == AdFormat::Rewarded ? 15.0f : 5.0f;
  c.title = "Sample ad";
  return c;
}

bool DesktopAdCreatives::LoadManifest(const std::atomic<bool>& cancel, std::string& error) {
  // Set only after a successful parse, so a failed attempt is repeated by the next load.
  if (haveManifest_) return true;
  HttpRequest req;
  req.url = settings_.hostBase + settings_.manifestPath;
  req.totalTimeoutMs = settings_.timeoutMs;
  req.maxBodyBytes = 1u << 20;
  const HttpResponse r = HttpClient::Perform(req, {}, &cancel);
  if (!r.ok()) {
    error = "ad manifest " + req.url + ": " +
            (r.error.empty() ? "status " + std::to_string(r.status) : r.error);
    return false;
  }
  // With exceptions off, malformed JSON yields a discarded value, which then fails the is_object
  // test below.
  const nlohmann::json doc = nlohmann::json::parse(r.body, nullptr, false);
  if (!doc.is_object() || !doc.contains("creatives") || !doc["creatives"].is_array()) {
    error = "ad manifest " + req.url + " is not {\"creatives\": [...]}";
    return false;
  }
  entries_.clear();
  for (const auto& c : doc["creatives"]) {
    if (!c.is_object() || c.value("network", "") != network_) continue;
    Entry e;
    e.format = c.value("format", "");
    e.kind = c.value("kind", "picture");
    e.file = c.value("file", "");
    e.title = c.value("title", "");
    e.length = c.value("length", 5.0f);
    // Both length limits are exclusive: 0 and 120 are refused. One bad entry is skipped without
    // losing the others.
    if (!SafeRelativePath(e.file) || (e.kind != "picture" && e.kind != "clip") ||
        !(e.length > 0 && e.length < 120)) {
      log::Warn("ad manifest: creative '{}' skipped (bad file, kind or length)", e.file);
      continue;
    }
    entries_.push_back(std::move(e));
  }
  haveManifest_ = true;
  return true;
}

bool DesktopAdCreatives::Fetch(AdFormat format, const std::atomic<bool>& cancel, AdCreative& out,
                               std::string& error) {
  ++fetches_;
  auto& controls = DesktopAdControls::Shared();
  const char* formatName = AdFormatName(format);
  if (controls.TakeLoadFailure(network_, formatName)) {
    error = "network error (forced by the driver)";
    return false;
  }
  if (settings_.hostBase.empty()) {
    error = "no ad host configured";
    return false;
  }
  if (!LoadManifest(cancel, error)) return false;
  std::uniform_real_distribution<double> draw(0.0, 1.0);
  // Draws start at 0 and stay below 1, so a rate of 0 refuses each load and 0.25 lets about a
  // quarter through. When fill is switched off no number is drawn, and the random sequence does
  // not advance.
  if (!controls.Fill(network_, formatName) || draw(rng_) >= settings_.fillRate) {
    error = "No fill.";
    return false;
  }
  std::vector<const Entry*> matches;
  for (const auto& e : entries_)
    if (e.format == formatName) matches.push_back(&e);
  if (matches.empty()) {
    error = "No fill.";
    return false;
  }
  // Takes matches in turn: three of them give 0, 1, 2, 0. The counter is shared by all formats, so
  // loads of another format also move it on.
  const Entry& e = *matches[next_++ % matches.size()];
  HttpRequest req;
  req.url = settings_.hostBase + e.file;
  req.totalTimeoutMs = settings_.timeoutMs;
  req.maxBodyBytes = 8u << 20;
  HttpResponse r = HttpClient::Perform(req, {}, &cancel);
  if (!r.ok()) {
    error = "creative " + req.url + ": " +
            (r.error.empty() ? "status " + std::to_string(r.status) : r.error);
    return false;
  }
  // The output is filled only here, so a failed load leaves the caller's creative as it was.
  out.kind = e.kind;
  out.name = e.file;
  out.bytes = std::make_shared<const std::string>(std::move(r.body));
  out.lengthSeconds = e.length;
  out.title = e.title;
  return true;
}

}  // namespace eng

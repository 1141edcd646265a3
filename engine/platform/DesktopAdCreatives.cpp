/*
 * Fetches a desktop ad from a configured host: a JSON manifest first, then one creative, decoded
 * before it is handed out. Fetch turns exceptions into a failed load and leaves the steps to
 * FetchOnce, which passes the driver's controls, LoadManifest, the fill draw, the choice of an
 * entry, the download and the decoding in that order. The manifest is kept after its first
 * success, so later loads request only the creative. Nothing here locks the entries or the random
 * generator, so calls on one object must not overlap. BuiltIn stands apart and needs no host.
 */
#include "engine/platform/DesktopAdCreatives.h"

#include <nlohmann/json.hpp>

#include "engine/io/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/DesktopAdControls.h"
#include "engine/ui/PictureDecoder.h"

namespace eng {
namespace {

// A creative path from the manifest: relative, no "..", no scheme, nothing odd.
bool SafeRelativePath(const std::string& p) {
  // The path is appended to the host base as it is. The test for ".." is by text, so a name such
  // as "a..b.png" is refused too.
  if (p.empty() || p.size() > 256 || p[0] == '/' || p.find("..") != std::string::npos ||
      p.find(':') != std::string::npos || p.find('\\') != std::string::npos)
    return false;
  // Unsigned, so bytes from 0x80 up (UTF-8 names) pass instead of comparing as negative. '?' and
  // '#' would end the path part of the address, and '%' could hide a character refused above.
  for (unsigned char c : p)
    if (c < 0x20 || c == 0x7f || c == '?' || c == '#' || c == '%') return false;
  return true;
}

// A field of a manifest entry: absent gives the default; present with another type is an error.
bool StringField(const nlohmann::json& c, const char* key, std::string& out, std::string& error) {
  const auto it = c.find(key);
  // `out` is left untouched, so the caller's initial value is the default.
  if (it == c.end()) return true;
  if (!it->is_string()) {
    error = std::string("\"") + key + "\" is not a string";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

// Takes integers as well as fractions: 15 and 15.0 give the same length.
bool NumberField(const nlohmann::json& c, const char* key, float& out, std::string& error) {
  const auto it = c.find(key);
  if (it == c.end()) return true;
  if (!it->is_number()) {
    error = std::string("\"") + key + "\" is not a number";
    return false;
  }
  out = it->get<float>();
  return true;
}

}  // namespace

// These names are compared with the manifest's "format" and passed to DesktopAdControls, so a
// changed spelling has to change there too.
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

// Seed 0 takes a random one; any other value makes the fill draws repeatable. `rng_` reads
// `settings_`, not the moved-from parameter, so `settings_` must be declared before `rng_` in the
// class.
DesktopAdCreatives::DesktopAdCreatives(std::string network, DesktopAdSettings settings)
    : network_(std::move(network)),
      settings_(std::move(settings)),
      rng_(settings_.seed ? settings_.seed : std::random_device{}()) {}

AdCreative DesktopAdCreatives::BuiltIn(AdFormat format, std::string_view network) {
  AdCreative c;
  c.kind = "picture";
  c.name = std::string("built-in ") + std::string(network) + " " + AdFormatName(format);
  // An empty string rather than a null pointer, so `bytes` can be dereferenced here as for a
  // fetched creative.
  c.bytes = std::make_shared<const std::string>();
  c.lengthSeconds = format == AdFormat::Rewarded ? 15.0f : 5.0f;
  c.title = "Sample ad";
  return c;
}

bool DesktopAdCreatives::LoadManifest(const std::atomic<bool>& cancel, std::string& error) {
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
  // The last argument turns exceptions off: a body that is not JSON gives a discarded value, which
  // then fails is_object.
  const nlohmann::json doc = nlohmann::json::parse(r.body, nullptr, false);
  if (!doc.is_object() || !doc.contains("creatives") || !doc["creatives"].is_array()) {
    error = "ad manifest " + req.url + " is not {\"creatives\": [...]}";
    return false;
  }
  // A wrongly typed field refuses the whole manifest: the load fails and the next one fetches
  // it again, so a fixed manifest is picked up.
  std::vector<Entry> entries;
  size_t index = 0;
  for (const auto& c : doc["creatives"]) {
    ++index;
    std::string network, why;
    Entry e;
    if (!c.is_object()) {
      error =
          "ad manifest " + req.url + ": creative " + std::to_string(index) + " is not an object";
      return false;
    }
    if (!StringField(c, "network", network, why) || !StringField(c, "format", e.format, why) ||
        !StringField(c, "kind", e.kind, why) || !StringField(c, "file", e.file, why) ||
        !StringField(c, "title", e.title, why) || !NumberField(c, "length", e.length, why)) {
      error = "ad manifest " + req.url + ": creative " + std::to_string(index) + ": " + why;
      return false;
    }
    // Comes after the type checks, so a wrongly typed entry of another network refuses the
    // manifest as well.
    if (network != network_) continue;
    // A wrong value, unlike a wrong type, costs only its own entry. Both length limits are
    // exclusive: 119.5 passes, 0 and 120 do not.
    if (!SafeRelativePath(e.file) || (e.kind != "picture" && e.kind != "clip") ||
        !(e.length > 0 && e.length < 120)) {
      log::Warn("ad manifest: creative '{}' skipped (bad file, kind or length)", e.file);
      continue;
    }
    entries.push_back(std::move(e));
  }
  // Replaced only once the whole list has been read. An empty result counts as loaded too: later
  // loads then answer "No fill." without asking for the manifest again.
  entries_ = std::move(entries);
  haveManifest_ = true;
  return true;
}

bool DesktopAdCreatives::Fetch(AdFormat format, const std::atomic<bool>& cancel, AdCreative& out,
                               std::string& error) {
  // Whatever goes wrong, the load ends (as a failure): a worker never dies with it.
  try {
    return FetchOnce(format, cancel, out, error);
  } catch (const std::exception& e) {
    error = std::string("ad load failed: ") + e.what();
  } catch (...) {
    error = "ad load failed";
  }
  return false;
}

bool DesktopAdCreatives::FetchOnce(AdFormat format, const std::atomic<bool>& cancel,
                                   AdCreative& out, std::string& error) {
  ++fetches_;
  auto& controls = DesktopAdControls::Shared();
  const char* formatName = AdFormatName(format);
  // Uses up the armed failure, and is asked before the host is looked at, so it works without one
  // configured.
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
  // The draw lies in [0, 1), so a rate of 1 always fills and 0 never does. With the control off no
  // number is drawn, and a seeded sequence does not advance.
  if (!controls.Fill(network_, formatName) || draw(rng_) >= settings_.fillRate) {
    error = "No fill.";
    return false;
  }
  std::vector<const Entry*> matches;
  // The pointers stay valid because `entries_` no longer changes once the manifest is loaded.
  for (const auto& e : entries_)
    if (e.format == formatName) matches.push_back(&e);
  if (matches.empty()) {
    error = "No fill.";
    return false;
  }
  // Takes turns: with three matches, counter values 0, 1, 2, 3 pick entries 0, 1, 2, 0. The one
  // counter serves all formats, so loads of another format move the turn as well.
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
  // Decoded here, on the backend's thread, with the header checked first: a creative that is
  // not a picture, or claims a huge one, fails its load instead of reaching the screen.
  std::string why;
  auto frames = std::make_shared<std::vector<DecodedPicture>>();
  if (e.kind == "clip") {
    *frames = PictureDecoder::DecodeFrames(r.body, 240, &why);
  } else if (auto p = PictureDecoder::Decode(r.body, &why)) {
    frames->push_back(std::move(*p));
  }
  // Both kinds meet here: a failed decode leaves the list empty, and `why` carries the decoder's
  // reason.
  if (frames->empty()) {
    error = "creative " + req.url + ": " + why;
    return false;
  }
  // `out` is written only after every check has passed, so a failed load leaves it as it was. The
  // body can be moved now because decoding is finished.
  out.kind = e.kind;
  out.name = e.file;
  out.frames = std::move(frames);
  out.bytes = std::make_shared<const std::string>(std::move(r.body));
  out.lengthSeconds = e.length;
  out.title = e.title;
  return true;
}

}  // namespace eng

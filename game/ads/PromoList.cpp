/*
 * Reads the promotion's XML into AppData entries and filters what the server sent. Parse walks all
 * gift elements, shortens long texts, drops entries whose package name fails SafePackageName and
 * blanks paths that fail SafeServerPath. It throws away no good entry because of a bad neighbour,
 * and sums up what it left out in the problems text.
 */
#include "game/ads/PromoList.h"

#include <cctype>
#include <set>

#include <pugixml.hpp>

#include "engine/io/Ascii.h"
#include "engine/io/Files.h"

namespace vireon {
namespace {

// A missing child gives an empty text. The cut flag is only ever set, so one variable can collect
// the answer over many calls.
std::string Field(const pugi::xml_node& gift, const char* child, bool& cut) {
  std::string s = gift.child(child).text().as_string();
  if (s.size() > PromoList::kMaxField) {
    s.resize(PromoList::kMaxField);
    cut = true;
  }
  return s;
}

}  // namespace

bool PromoList::SafePackageName(std::string_view pkg) {
  if (pkg.empty() || pkg.size() > 100 || pkg == "." || pkg == "..") return false;
  if (pkg.front() == '.' || pkg.find("..") != std::string_view::npos) return false;
  // The unsigned type matters: isalnum is undefined for negative char values.
  for (unsigned char c : pkg)
    if (!(std::isalnum(c) || c == '.' || c == '_' || c == '-')) return false;
  // Device names some file systems reserve, whatever follows the first dot.
  static const std::set<std::string> reserved = {
      "con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4", "com5", "com6", "com7",
      "com8", "com9", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};
  // Only the part before the first dot is compared, in lower case: "NUL.txt" is refused as "nul",
  // while "com.example.app" gives "com" and passes.
  const std::string stem = eng::Ascii::Lower(pkg.substr(0, pkg.find('.')));
  return reserved.count(stem) == 0;
}

bool PromoList::SafeServerPath(std::string_view path) {
  // Refusing the colon rules out a URL scheme or a drive letter.
  if (path.empty() || path.size() > 512 || path.find(':') != std::string_view::npos) return false;
  // Turns away control characters, spaces and the marks that begin a query, a fragment or an
  // escape in a URL. Bytes from 0x80 up pass.
  for (unsigned char c : path)
    if (c < 0x21 || c == 0x7f || c == '?' || c == '#' || c == '%') return false;
  return eng::Files::NormalizeRelative(path).has_value();
}

std::vector<AppData> PromoList::Parse(std::string_view xml, std::string& problems) {
  problems.clear();
  std::vector<AppData> apps;
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
  // The refused count mixes whole entries and single paths, so one gift can add up to three.
  size_t refused = 0, extra = 0;
  bool cut = false;
  // What was read before a parse error still counts; the walk below runs as usual.
  if (!parsed)
    problems = std::string(parsed.description()) + " at byte " + std::to_string(parsed.offset);
  for (pugi::xpath_node n : doc.select_nodes("//gift")) {
    // Only accepted apps fill the limit. The loop goes on past it to count the rest for the
    // report.
    if (apps.size() >= kMaxApps) {
      ++extra;
      continue;
    }
    const pugi::xml_node gift = n.node();
    AppData a;
    a.name = Field(gift, "title", cut);
    a.description = Field(gift, "info", cut);
    a.packageName = gift.child("packagename").text().as_string();
    a.appId = a.packageName;
    a.iconPath_down = gift.child("icon_imagePath").text().as_string();
    a.gifPath_down = gift.child("icon_gifPath").text().as_string();
    a.bannerPath_down = gift.child("icon_bannerPath").text().as_string();
    // A bad package name costs the whole entry, as appId is taken from it too; a bad path below
    // costs only that picture.
    if (!SafePackageName(a.packageName)) {
      ++refused;
      continue;
    }
    for (std::string* p : {&a.iconPath_down, &a.gifPath_down, &a.bannerPath_down})
      if (!p->empty() && !SafeServerPath(*p)) {
        p->clear();
        ++refused;
      }
    apps.push_back(std::move(a));
  }
  // Puts "; " between messages, also after a parse error already noted, and none before the first.
  auto add = [&problems](const std::string& p) { problems += (problems.empty() ? "" : "; ") + p; };
  if (refused) add(std::to_string(refused) + " unsafe or missing names and paths refused");
  if (extra) add(std::to_string(extra) + " apps over " + std::to_string(kMaxApps) + " ignored");
  if (cut) add("texts over " + std::to_string(kMaxField) + " characters cut");
  return apps;
}

}  // namespace vireon

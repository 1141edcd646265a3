/*
 * Looks for a font file in widening steps: the requested family and then a generic sans face, both
 * of which must cover Chinese, then a sans face without that condition, then fixed paths. Find
 * starts afresh on each call, while the interface font is looked up once and kept in a shared
 * future that both UI entry points use.
 */
#include "engine/io/FontFinder.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <future>
#include <mutex>

#include "engine/io/Log.h"

namespace eng::FontFinder {
namespace {

// Fontconfig returns its nearest face even when the requested family is not installed, so a match
// is tested for this one character.
constexpr FcChar32 kChineseSample = 0x4E2D;  // 中

// The file of fontconfig's best match for `pattern`, when it exists and (if asked) covers
// Chinese.
std::string Match(FcConfig* config, const char* pattern, bool needChinese) {
  std::string file;
  FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (!p) return file;
  // FcFontMatch expects both substitutions first, so that the user's rules and the default values
  // take part.
  FcConfigSubstitute(config, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result = FcResultNoMatch;
  if (FcPattern* m = FcFontMatch(config, p, &result)) {
    FcChar8* path = nullptr;
    FcCharSet* chars = nullptr;
    const bool covers =
        !needChinese || (FcPatternGetCharSet(m, FC_CHARSET, 0, &chars) == FcResultMatch &&
                         FcCharSetHasChar(chars, kChineseSample));
    std::error_code ec;
    // The path string belongs to the match, so it is copied into file before the match is
    // destroyed.
    if (covers && FcPatternGetString(m, FC_FILE, 0, &path) == FcResultMatch &&
        std::filesystem::is_regular_file(reinterpret_cast<const char*>(path), ec))
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(m);
  }
  FcPatternDestroy(p);
  return file;
}

}  // namespace

std::string Find(const std::string& family) {
  std::string file;
  if (FcConfig* config = FcInitLoadConfigAndFonts()) {
    for (const std::string& pattern :
         {family + ":lang=zh-cn", std::string("sans-serif:lang=zh-cn")})
      if (file.empty()) file = Match(config, pattern.c_str(), true);
    if (file.empty()) file = Match(config, "sans-serif", false);
    FcConfigDestroy(config);
  }
  if (!file.empty()) return file;
  // No usable fontconfig setup: the files Debian's font packages install.
  for (const char* known : {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                            "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                            "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(known, ec)) return known;
  }
  return {};
}

namespace {

// The one lookup of the process, begun by whichever call comes first.
const std::shared_future<std::string>& UiFontLookup(std::launch how) {
  // Only the first caller's launch policy counts: after an async start, a later deferred request
  // just waits for that thread, while a deferred first call runs the lookup inside get().
  static std::once_flag once;
  static std::shared_future<std::string> file;
  std::call_once(once, [how] {
    file = std::async(how, [] {
             std::string f = Find("WenQuanYi Micro Hei");
             if (f.empty())
               log::Error("no font found for the interface: text cannot be drawn");
             else
               log::Info("interface font: {}", f);
             return f;
           }).share();
  });
  return file;
}

}  // namespace

void StartUiFontLookup() {
  UiFontLookup(std::launch::async);
}

const std::string& UiFontFile() {
  return UiFontLookup(std::launch::deferred).get();
}

}  // namespace eng::FontFinder

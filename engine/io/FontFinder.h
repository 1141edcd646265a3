#pragma once
// Finds the interface font through fontconfig, so the game and its art tools draw text on any
// distribution, wherever it keeps its fonts.
#include <string>

namespace eng::FontFinder {

/// The font file for the interface: WenQuanYi Micro Hei (or the face fontconfig puts in its
/// place) as long as it covers Chinese, else the best sans face for Chinese, else any face
/// fontconfig knows, else the first existing of a few well-known Debian files. Empty only on a
/// system without a single font. Looked up once per process (the first lookup logs its choice).
const std::string& UiFontFile();
/// Begins that lookup on a thread of its own (fontconfig reads its whole setup first, tens of
/// milliseconds), so that it runs while the window opens; UiFontFile then waits for it.
void StartUiFontLookup();

/// The same lookup without the cache or the log line; `family` is a fontconfig pattern.
std::string Find(const std::string& family);

}  // namespace eng::FontFinder

/*
 * Registers decoded pictures as named UI sprites and picks the one to show as time passes. Load
 * and Use both end in Adopt, which releases the old sprites before it stores the new ones; Step
 * then moves through them. Sprites are dropped by name, so two live objects must not share a
 * prefix.
 */
#include "game/ads/PictureFrames.h"

#include "engine/ui/PictureDecoder.h"
#include "engine/ui/UiSystem.h"

namespace vireon {
namespace {
const std::string kNone;
}

PictureFrames::~PictureFrames() {
  Release();
}

bool PictureFrames::Load(std::string_view bytes, const std::string& prefix, bool animated) {
  Release();
  std::vector<eng::DecodedPicture> decoded;
  if (animated) {
    decoded = eng::PictureDecoder::DecodeFrames(bytes);
  } else if (auto p = eng::PictureDecoder::Decode(bytes)) {
    decoded.push_back(std::move(*p));
  }
  return Adopt(std::move(decoded), prefix);
}

bool PictureFrames::Use(const std::vector<eng::DecodedPicture>& frames, const std::string& prefix) {
  return Adopt(frames, prefix);
}

bool PictureFrames::Adopt(std::vector<eng::DecodedPicture> decoded, const std::string& prefix) {
  Release();
  if (decoded.empty()) return false;
  aspect_ = decoded[0].height > 0 ? float(decoded[0].width) / float(decoded[0].height) : 1.0f;
  for (size_t i = 0; i < decoded.size(); ++i) {
    Frame f;
    f.sprite = prefix + "/" + std::to_string(i);
    // A frame without a delay lasts 0.1 s; since no duration is zero, the loop in Step comes to an
    // end.
    f.seconds = decoded[i].delayMs > 0 ? decoded[i].delayMs / 1000.0f : 0.1f;
    eng::UiSystem::Sprites().Put(f.sprite, decoded[i].width, decoded[i].height,
                                 std::move(decoded[i].rgba));
    frames_.push_back(std::move(f));
  }
  return true;
}

const std::string& PictureFrames::Step(float seconds) {
  if (frames_.empty()) return kNone;
  clock_ += seconds;
  // Leftover time carries over: with three frames of 0.1 s, a first step of 0.25 s lands on frame
  // 2 with about 0.05 s on the clock.
  while (frames_.size() > 1 && clock_ >= frames_[index_].seconds) {
    clock_ -= frames_[index_].seconds;
    index_ = (index_ + 1) % frames_.size();
  }
  return frames_[index_].sprite;
}

const std::string& PictureFrames::Current() const {
  return frames_.empty() ? kNone : frames_[index_].sprite;
}

void PictureFrames::Release() {
  for (const auto& f : frames_) eng::UiSystem::Sprites().Drop(f.sprite);
  frames_.clear();
  index_ = 0;
  clock_ = 0;
  aspect_ = 1;
}

}  // namespace vireon

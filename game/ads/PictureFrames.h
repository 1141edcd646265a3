#pragma once
// A picture or an animated picture decoded into UI sprites ("<prefix>/<frame>"), stepped by
// time: the sprite an Image should show now. Main thread.
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/PictureDecoder.h"

namespace vireon {

class PictureFrames {
 public:
  PictureFrames() = default;
  ~PictureFrames();
  PictureFrames(const PictureFrames&) = delete;
  PictureFrames& operator=(const PictureFrames&) = delete;

  /// Decodes `bytes` (replacing what was loaded); false when they are not a picture. Decoding
  /// is slow: prefer frames decoded on a worker (Use, Adopt).
  bool Load(std::string_view bytes, const std::string& prefix, bool animated);
  /// Frames decoded elsewhere, copied into sprites / taken over (replacing what was loaded);
  /// false when there are none.
  bool Use(const std::vector<eng::DecodedPicture>& frames, const std::string& prefix);
  bool Adopt(std::vector<eng::DecodedPicture> frames, const std::string& prefix);
  /// Advances by `seconds`; returns the sprite path of the frame to show (empty when none).
  const std::string& Step(float seconds);
  const std::string& Current() const;
  int frameCount() const { return static_cast<int>(frames_.size()); }
  /// Width / height of the first frame (1 without one).
  float aspect() const { return aspect_; }
  void Release();

 private:
  struct Frame {
    std::string sprite;
    float seconds = 0.1f;
  };
  std::vector<Frame> frames_;
  size_t index_ = 0;
  float clock_ = 0;
  float aspect_ = 1;
};

}  // namespace vireon

#pragma once
// Pictures of the cross-promotion decoded on a thread of their own: a widget asks for a cached
// file and gets its frames on the main thread a frame or more later, so no frame decodes a
// picture. Results still on their way when the worker goes are dropped. Main thread.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/PictureDecoder.h"

namespace eng {
class DesktopAdWorker;
}

namespace vireon {

class PictureWorker {
 public:
  /// `frames` empty: the file is missing or no picture (`error` says why).
  using Done = std::function<void(std::vector<eng::DecodedPicture> frames, std::string error)>;

  PictureWorker();
  ~PictureWorker();
  PictureWorker(const PictureWorker&) = delete;
  PictureWorker& operator=(const PictureWorker&) = delete;

  /// Reads `file` and decodes it (every frame when `animated`) on the worker; `done` runs on
  /// the main thread on a later frame.
  void Decode(std::filesystem::path file, bool animated, Done done);
  /// Decodes asked for and not delivered yet.
  size_t pending() const { return waiting_.size(); }

 private:
  std::unique_ptr<eng::DesktopAdWorker> worker_;
  std::map<int, Done> waiting_;  // callbacks stay on the main thread
  int next_ = 0;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace vireon

/*
 * Reads and decodes picture files on a worker thread and passes the frames back through AdThread,
 * while the callbacks wait in a map under a running id.
 */
#include "game/ads/PictureWorker.h"

#include "engine/io/Files.h"
#include "engine/platform/DesktopAdWorker.h"
#include "game/ads/AdThread.h"

namespace vireon {

PictureWorker::PictureWorker() : worker_(std::make_unique<eng::DesktopAdWorker>("pictures")) {}

PictureWorker::~PictureWorker() {
  // Reset first, so a result delivered after this point fails its life check and returns before it
  // touches the destroyed object.
  life_.reset();
  worker_->Stop();
}

void PictureWorker::Decode(std::filesystem::path file, bool animated, Done done) {
  const int id = ++next_;
  waiting_.emplace(id, std::move(done));
  worker_->Run([this, id, file = std::move(file), animated, life = std::weak_ptr<int>(life_)] {
    std::vector<eng::DecodedPicture> frames;
    std::string why;
    if (auto bytes = eng::Files::ReadFile(file, 16u << 20)) {
      if (animated) {
        frames = eng::PictureDecoder::DecodeFrames(*bytes, 240, &why);
      } else if (auto p = eng::PictureDecoder::Decode(*bytes, &why)) {
        frames.push_back(std::move(*p));
      }
    } else {
      why = "missing or unreadable";
    }
    AdThread::Later([this, id, life, frames = std::move(frames), why]() mutable {
      if (!life.lock()) return;
      auto it = waiting_.find(id);
      if (it == waiting_.end()) return;
      // Moved out and erased before the call, so the callback may itself start another Decode.
      Done cb = std::move(it->second);
      waiting_.erase(it);
      if (cb) cb(std::move(frames), why);
    });
  });
}

}  // namespace vireon

#include "engine/time/FrameLoop.h"

#include <algorithm>

#include "engine/time/Clock.h"
#include "engine/time/Time.h"

namespace eng {

int FrameLoop::Add(Phase phase, std::function<void()> work) {
  const int id = nextId_++;
  hooks_[static_cast<int>(phase)].push_back({id, std::move(work)});
  return id;
}

void FrameLoop::Remove(int id) {
  for (auto& list : hooks_)
    for (Hook& h : list)
      if (h.id == id) h.removed = true;
  // Erasing while a hook runs would move or free the hooks, the running one among them.
  removed_ = true;
  if (stepping_ == 0) DropRemoved();
}

void FrameLoop::DropRemoved() {
  if (!removed_) return;
  for (auto& list : hooks_) std::erase_if(list, [](const Hook& h) { return h.removed; });
  removed_ = false;
}

void FrameLoop::Step() {
  Time::Advance(clock_->NextDelta());
  ++stepping_;
  for (auto& list : hooks_) {
    // A hook may add hooks; those start next frame.
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i)
      if (!list[i].removed) list[i].work();
  }
  --stepping_;
  if (stepping_ == 0) DropRemoved();
}

void FrameLoop::Run(int frames) {
  for (int i = 0; i < frames; ++i) Step();
}

}  // namespace eng

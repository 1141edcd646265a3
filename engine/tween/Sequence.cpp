/*
 * Builds a timeline through a handle that does not keep its core alive. Each call locks the core,
 * holds it for the length of the call and forwards to it. When the core is gone or killed, the
 * builders do nothing but still return the handle, so a chain of calls carries on.
 */
#include "engine/tween/Sequence.h"

#include "engine/tween/detail/SequenceCore.h"

namespace eng {
namespace {

std::shared_ptr<detail::SequenceCore> AsSequence(const std::shared_ptr<detail::TweenCore>& c) {
  // A core that is not a sequence also ends as null, through the cast below.
  if (!c || c->killed_) return nullptr;
  return std::dynamic_pointer_cast<detail::SequenceCore>(c);
}

}  // namespace

Sequence& Sequence::Append(const Tween& tween) {
  if (auto s = AsSequence(core_.lock())) s->Insert(s->duration(), tween.core());
  return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
  // Uses the core's last start time where Append uses its duration.
  if (auto s = AsSequence(core_.lock())) s->Insert(s->lastStart(), tween.core());
  return *this;
}

Sequence& Sequence::Insert(float seconds, const Tween& tween) {
  if (auto s = AsSequence(core_.lock())) s->Insert(seconds, tween.core());
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (auto s = AsSequence(core_.lock())) s->AppendInterval(seconds);
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  if (auto s = AsSequence(core_.lock())) s->Prepend(seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  if (auto s = AsSequence(core_.lock())) s->InsertCallback(s->duration(), std::move(fn));
  return *this;
}

Sequence& Sequence::InsertCallback(float seconds, std::function<void()> fn) {
  if (auto s = AsSequence(core_.lock())) s->InsertCallback(seconds, std::move(fn));
  return *this;
}

Sequence& Sequence::PrependCallback(std::function<void()> fn) {
  // Placed at time 0 through InsertCallback, not through Prepend as PrependInterval is.
  if (auto s = AsSequence(core_.lock())) s->InsertCallback(0.0f, std::move(fn));
  return *this;
}

// 0 can also mean that the sequence is gone or killed.
float Sequence::TimelineDuration() const {
  auto s = AsSequence(core_.lock());
  return s ? s->duration() : 0.0f;
}

}  // namespace eng

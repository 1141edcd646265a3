#pragma once
// How the process heap hands memory back to the system. By default glibc serves blocks over
// 128 KB with a fresh mapping and trims freed memory at the top of a heap, so every level load
// faults in (and zeroes) its scene text and document again: about 270 page faults and 1 ms for
// the largest level. The game keeps what it freed for the next load instead.
#include <cstddef>

namespace eng {

class HeapPolicy {
 public:
  /// Blocks below this come from the heap, not their own mapping.
  static constexpr size_t kMapAbove = size_t(8) << 20;
  /// Freed memory kept at the top of a heap before any goes back to the system.
  static constexpr size_t kKeepFreed = size_t(32) << 20;

  /// Applies the policy to this process (once, at start; later calls change nothing). True
  /// when the C library took it; false where it has no such settings.
  static bool KeepFreedMemory();
};

}  // namespace eng

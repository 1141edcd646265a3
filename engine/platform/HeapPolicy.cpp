#include "engine/platform/HeapPolicy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/io/Log.h"

namespace eng {

bool HeapPolicy::KeepFreedMemory() {
#if defined(__GLIBC__)
  static const bool applied = [] {
    // Fixing the mapping threshold also stops glibc from moving it as blocks come and go.
    const bool ok = ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMapAbove)) == 1 &&
                    ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeepFreed)) == 1;
    if (!ok) log::Warn("heap: the C library refused the keep-freed-memory settings");
    return ok;
  }();
  return applied;
#else
  return false;
#endif
}

}  // namespace eng

/*
 * Fills a table of libcurl function pointers from the shared library at run time. The first Get
 * runs Load, which opens the library, resolves each function and then runs the global set-up; the
 * table is handed out only if all three steps succeed. Later calls return the stored pointer.
 */
#include "engine/net/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

#include "engine/io/Log.h"

namespace eng {
namespace {

constexpr const char* kSoname = "libcurl.so.4";

template <typename F>
bool Resolve(void* lib, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(lib, name));
  if (!out) log::Error("network: {} has no {}", kSoname, name);
  return out != nullptr;
}

CurlLibrary* Load() {
  void* lib = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = dlerror();
    log::Error("network: cannot load {}: {}", kSoname, why ? why : "unknown error");
    return nullptr;
  }
  static CurlLibrary api;
  // Kept out of the table because it is called just once, below.
  decltype(&curl_global_init) globalInit = nullptr;
  // The chain stops at the first missing function, so only that one is logged.
  const bool ok = Resolve(lib, "curl_global_init", globalInit) &&
                  Resolve(lib, "curl_easy_init", api.easy_init) &&
                  Resolve(lib, "curl_easy_setopt", api.easy_setopt) &&
                  Resolve(lib, "curl_easy_perform", api.easy_perform) &&
                  Resolve(lib, "curl_easy_getinfo", api.easy_getinfo) &&
                  Resolve(lib, "curl_easy_cleanup", api.easy_cleanup) &&
                  Resolve(lib, "curl_easy_strerror", api.easy_strerror) &&
                  Resolve(lib, "curl_slist_append", api.slist_append) &&
                  Resolve(lib, "curl_slist_free_all", api.slist_free_all);
  if (!ok) return nullptr;
  if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    log::Error("network: {} failed its global set-up", kSoname);
    return nullptr;
  }
  return &api;  // never unloaded: its threads and handles may outlive any owner
}

}  // namespace

const CurlLibrary* CurlLibrary::Get() {
  static std::once_flag once;
  static const CurlLibrary* api = nullptr;
  // Concurrent first callers wait here until Load ends. A failure is kept too: null is returned
  // from then on, without another try.
  std::call_once(once, [] { api = Load(); });
  return api;
}

}  // namespace eng

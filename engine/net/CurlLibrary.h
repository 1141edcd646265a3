#pragma once
// libcurl, loaded on the first request instead of at start: it and the 23 libraries it pulls
// in (TLS, Kerberos, LDAP, SSH, RTMP...) made every start slower, online or not.
#include <curl/curl.h>

namespace eng {

struct CurlLibrary {
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;

  /// Loads the library and runs its global set-up, once for the process (any thread). Null,
  /// logged once, when it cannot be loaded or lacks a function.
  static const CurlLibrary* Get();
};

}  // namespace eng

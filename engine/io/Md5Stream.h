#pragma once
// MD5 over bytes that arrive piece by piece (a download hashed as it is written), so that no
// second pass over the file is needed.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class Md5Stream {
 public:
  Md5Stream();
  ~Md5Stream();
  Md5Stream(Md5Stream&&) noexcept;
  Md5Stream& operator=(Md5Stream&&) noexcept;

  /// Starts over, as if nothing had been added.
  void Reset();
  void Update(std::string_view bytes);
  /// Adds the first `bytes` bytes of an open file (read from its start; the position is left
  /// after them). False when they cannot all be read.
  bool UpdateFromFile(std::FILE* file, long long bytes);
  /// 32 lowercase hex digits of everything added; empty (and a log line) if OpenSSL failed.
  /// The stream starts over afterwards.
  std::string FinishHex();

 private:
  struct Ctx;
  std::unique_ptr<Ctx> ctx_;
};

}  // namespace eng

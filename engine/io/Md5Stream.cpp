/*
 * Feeds pieces of data to one OpenSSL digest context and turns the result into hex. A failure in
 * starting or updating is remembered in a flag, so later updates are skipped and FinishHex returns
 * an empty string; initialising again sets the flag anew.
 */
#include "engine/io/Md5Stream.h"

#include <openssl/evp.h>

#include <algorithm>
#include <vector>

#include "engine/io/Log.h"

namespace eng {

struct Md5Stream::Ctx {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  bool ok = false;
  ~Ctx() { EVP_MD_CTX_free(md); }
  void Init() { ok = md && EVP_DigestInit_ex(md, EVP_md5(), nullptr) == 1; }
};

Md5Stream::Md5Stream() : ctx_(std::make_unique<Ctx>()) {
  ctx_->Init();
}

Md5Stream::~Md5Stream() = default;
Md5Stream::Md5Stream(Md5Stream&&) noexcept = default;
Md5Stream& Md5Stream::operator=(Md5Stream&&) noexcept = default;

void Md5Stream::Reset() {
  ctx_->Init();
}

void Md5Stream::Update(std::string_view bytes) {
  if (ctx_->ok && EVP_DigestUpdate(ctx_->md, bytes.data(), bytes.size()) != 1) ctx_->ok = false;
}

bool Md5Stream::UpdateFromFile(std::FILE* file, long long bytes) {
  if (fseeko(file, 0, SEEK_SET) != 0) return false;
  std::vector<char> chunk(size_t(1) << 16);
  while (bytes > 0) {
    // The last piece is cut to what remains: 100,000 bytes are asked for as 65,536 and then
    // 34,464.
    const size_t want =
        static_cast<size_t>(std::min<long long>(bytes, static_cast<long long>(chunk.size())));
    const size_t got = std::fread(chunk.data(), 1, want, file);
    if (got == 0) return false;
    Update({chunk.data(), got});
    bytes -= static_cast<long long>(got);
  }
  return true;
}

std::string Md5Stream::FinishHex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  std::string out;
  if (ctx_->ok && EVP_DigestFinal_ex(ctx_->md, digest, &len) == 1) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (unsigned i = 0; i < len; ++i) {
      out += kHex[digest[i] >> 4];
      out += kHex[digest[i] & 15];
    }
  } else {
    log::Error("MD5 is not available");
  }
  // A finalised context takes no more data until it is initialised again, so this runs after
  // success and failure alike.
  ctx_->Init();
  return out;
}

}  // namespace eng

/*
 * Hands out random bytes from a replaceable source: the installed function if there is one,
 * otherwise OpenSSL's RAND_bytes. The source is a single process-wide object behind Current(), so
 * SetSource changes what later calls to Bytes and NextUInt32 draw from.
 */
#include "engine/io/SecureRandom.h"

#include <openssl/rand.h>

#include <chrono>
#include <memory>
#include <random>

#include "engine/io/Log.h"

namespace eng {
namespace {
SecureRandom::Source& Current() {
  static SecureRandom::Source source;
  return source;
}
}  // namespace

void SecureRandom::Bytes(uint8_t* out, size_t size) {
  if (size == 0) return;
  if (const Source& s = Current(); s && s(out, size)) return;
  if (!Current() && RAND_bytes(out, static_cast<int>(size)) == 1) return;
  static bool warned = false;
  if (!warned) {
    warned = true;
    log::Warn("SecureRandom: the random source failed; falling back to a clock-seeded generator");
  }
  std::seed_seq seq{
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()),
      reinterpret_cast<uintptr_t>(out)};
  std::mt19937 gen(seq);
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(gen());
}

uint32_t SecureRandom::NextUInt32() {
  uint8_t b[4];
  Bytes(b, sizeof b);
  // The first byte is the lowest, whatever the machine's byte order: 1, 2, 0, 0 gives 513.
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void SecureRandom::SetSource(Source source) {
  Current() = std::move(source);
}

SecureRandom::Source SecureRandom::Seeded(uint32_t seed) {
  auto gen = std::make_shared<std::mt19937>(seed);
  // Copies of this function share one generator, so they continue one sequence instead of each
  // restarting it.
  return [gen](uint8_t* out, size_t size) {
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>((*gen)() >> 24);
    return true;
  };
}

}  // namespace eng

#pragma once
// The cryptographic random source (OpenSSL's RAND_bytes). A test can put a seeded source in
// its place so that draws built on it repeat exactly.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace eng {

class SecureRandom {
 public:
  /// Fills `out` with `size` bytes; returns false only when the source fails.
  using Source = std::function<bool(uint8_t* out, size_t size)>;

  /// `size` bytes from the source in use; on failure of the system source the bytes come from
  /// the clock and the address space instead (logged once), so a caller always gets a value.
  static void Bytes(uint8_t* out, size_t size);
  /// A 32-bit integer made of 4 bytes of the source.
  static uint32_t NextUInt32();
  /// Replaces the source (null: back to the system source). Main thread.
  static void SetSource(Source source);
  /// A repeatable source for tests: the bytes of a 32-bit Mersenne Twister seeded with `seed`.
  static Source Seeded(uint32_t seed);
};

}  // namespace eng

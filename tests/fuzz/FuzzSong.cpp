// A player's song file: any bytes through SongDecoder (format sniffing, libsndfile, libmpg123,
// TagLib on a read-only stream). The bytes sit in a memory file reached by its /proc path, so
// the decoder opens it as it opens a player's file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/io/Log.h"
#include "game/mymusic/SongDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (eng::log::SetConsole(false), true);
  (void)quiet;
  const int fd = ::memfd_create("song", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (::write(fd, data, size) == ssize_t(size)) {
    vireon::DecodedSong song;
    std::string error;
    if (vireon::SongDecoder::Decode("/proc/self/fd/" + std::to_string(fd), song, error)) {
      if (song.samples.size() % size_t(song.channels) != 0) __builtin_trap();
      if (song.duration < vireon::SongDecoder::kMinSeconds) __builtin_trap();
    } else if (error.empty()) {
      __builtin_trap();
    }
  }
  ::close(fd);
  return 0;
}

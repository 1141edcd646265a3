/*
 * Turns one song file into interleaved float samples with its tags, MD5 and duration. Decode opens
 * the file once and hands that one descriptor to each step: hash, sniff the first bytes, decode
 * through libsndfile or mpg123, check the length, read the tags. The steps share the descriptor's
 * file offset, so whoever moves it must rewind it before the next step reads. The decoders fill
 * the output directly and describe a failure in `why` as the rest of a sentence, which Decode
 * completes with the file name.
 */
#include "game/mymusic/SongDecoder.h"

#include <fcntl.h>
#include <mpg123.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tfilestream.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "engine/io/Md5Stream.h"

namespace vireon {
namespace {

// Frames per read, and so also how often the decoders poll for cancelling: 65536 frames are about
// 1.5 s of sound at 44.1 kHz.
constexpr size_t kBlockFrames = 1 << 16;

bool Cancelled(const std::atomic<bool>* cancel) {
  // Relaxed order is enough: the flag stands alone and no other data is read on the strength of
  // it.
  return cancel && cancel->load(std::memory_order_relaxed);
}

// Closes the descriptor on every way out.
struct Fd {
  // -1 means nothing is held. A copy of this struct would close the same descriptor twice, so keep
  // it in one place.
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

std::string Trimmed(std::string s) {
  const auto blank = [](unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
  };
  while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
  // For an all-blank string the loop above has already emptied it, so `i` stays 0 and substr(0)
  // gives an empty string.
  size_t i = 0;
  while (i < s.size() && blank(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}

// Whole-file MD5 through the open descriptor, left rewound for the decoder.
bool HashFile(int fd, std::string& digest, const std::atomic<bool>* cancel, bool& cancelled) {
  // `cancelled` is set only when the flag stopped the loop, which lets the caller tell that from a
  // read error, as both return false. The flag is polled once per buffer of up to 1 MiB.
  eng::Md5Stream md5;
  std::vector<char> buf(1 << 20);
  for (;;) {
    if (Cancelled(cancel)) {
      cancelled = true;
      return false;
    }
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0) {
      // A signal arrived before any byte was read. Nothing is lost, so the read is repeated
      // instead of failing the file.
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    md5.Update(std::string_view(buf.data(), size_t(n)));
  }
  digest = md5.FinishHex();
  return !digest.empty() && ::lseek(fd, 0, SEEK_SET) == 0;
}

// Appends `frames` frames of `channels` interleaved floats, mixed down to at most two.
void Append(DecodedSong& out, const float* in, size_t frames, int channels) {
  // Mono stays mono and stereo stays stereo; the samples are copied unscaled.
  if (channels <= 2) {
    out.samples.insert(out.samples.end(), in, in + frames * size_t(channels));
    return;
  }
  // Odd channels to the left, even to the right (front pairs, then the rest), at equal weight.
  const float scale = 2.0f / float(channels);
  // With 6 channels the scale is 1/3: indices 0, 2 and 4 go to the left and 1, 3 and 5 to the
  // right, so three channels at full scale add up to 1.0 again.
  for (size_t f = 0; f < frames; ++f) {
    float l = 0, r = 0;
    // The conditional picks the accumulator itself, not its value, so `+=` writes to `l` or `r`.
    for (int c = 0; c < channels; ++c) (c % 2 == 0 ? l : r) += in[f * size_t(channels) + size_t(c)];
    out.samples.push_back(l * scale);
    out.samples.push_back(r * scale);
  }
}

enum class Kind { Sndfile, Mp3 };

// Looks only at bytes that were really read (`n`). Example: FF FB gives FB & E0 = E0 and FB & 06 =
// 02, so MP3; FF F1 has 0 in the layer bits and falls through. Whatever is not recognised goes to
// libsndfile, whose refusal becomes the message for unknown formats.
Kind Sniff(const unsigned char* head, size_t n) {
  if (n >= 3 && std::memcmp(head, "ID3", 3) == 0) return Kind::Mp3;
  // An MPEG audio frame header: 11 sync bits, then a layer other than "reserved".
  if (n >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0 && (head[1] & 0x06) != 0)
    return Kind::Mp3;
  return Kind::Sndfile;
}

std::string TooLong(double seconds) {
  return fmt::format("is too long: {:.0f} min, at most {:.0f} min", seconds / 60,
                     SongDecoder::kMaxSeconds / 60);
}

// Has to pass before a decoder divides by the rate or sizes a buffer by the channel count:
// afterwards the rate is not zero and there are 1 to 16 channels.
bool CheckFormat(int rate, int channels, std::string& why) {
  if (channels < 1 || channels > 16) {
    why = fmt::format("has {} channels", channels);
    return false;
  }
  if (rate < SongDecoder::kMinRate || rate > SongDecoder::kMaxRate) {
    why = fmt::format("has a sample rate of {} Hz (we read {} to {} Hz)", rate,
                      SongDecoder::kMinRate, SongDecoder::kMaxRate);
    return false;
  }
  return true;
}

// libsndfile over our descriptor (it does not close it).
bool DecodeSndfile(int fd, DecodedSong& out, std::string& why, const std::atomic<bool>* cancel) {
  // libsndfile wants the format field zeroed when it opens a file for reading, hence the braces.
  SF_INFO info{};
  std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> sf(sf_open_fd(fd, SFM_READ, &info, SF_FALSE),
                                                 sf_close);
  if (!sf) {
    why = "is not a song we can read (OGG, FLAC, WAV or MP3)";
    return false;
  }
  if (!CheckFormat(info.samplerate, info.channels, why)) return false;
  // libsndfile's own tags first: TagLib misses some RIFF INFO lists that libsndfile reads.
  for (auto [kind, field] : {std::pair{SF_STR_TITLE, &out.title}, {SF_STR_ARTIST, &out.artist}})
    if (const char* v = sf_get_string(sf.get(), kind)) *field = Trimmed(v);
  // The header's frame count lets an overlong file be refused before memory is reserved for it. It
  // may be missing, so the loop below counts the frames that really arrive as well.
  if (info.frames > 0 && double(info.frames) / info.samplerate > SongDecoder::kMaxSeconds + 1) {
    why = TooLong(double(info.frames) / info.samplerate);
    return false;
  }
  // Integer files come as -1..1; float files with samples past full scale keep them.
  const size_t maxFrames = size_t(SongDecoder::kMaxSeconds * info.samplerate) + 1;
  out.sampleRate = info.samplerate;
  out.channels = std::min(info.channels, 2);
  if (info.frames > 0) out.samples.reserve(size_t(info.frames) * size_t(out.channels));
  // Sized by the file's own channels, not `out.channels`: mixing down happens only in Append. At
  // 16 channels this is 4 MiB.
  std::vector<float> block(kBlockFrames * size_t(info.channels));
  size_t frames = 0;
  for (;;) {
    if (Cancelled(cancel)) {
      why = "cancelled";
      return false;
    }
    const sf_count_t n = sf_readf_float(sf.get(), block.data(), sf_count_t(kBlockFrames));
    // Zero comes at the end of the file and also after an error; sf_error below the loop tells the
    // two apart.
    if (n <= 0) break;
    Append(out, block.data(), size_t(n), info.channels);
    frames += size_t(n);
    if (frames > maxFrames) {
      why = TooLong(double(frames) / info.samplerate);
      return false;
    }
  }
  if (sf_error(sf.get()) != SF_ERR_NO_ERROR) {
    why = fmt::format("cannot be decoded ({})", sf_strerror(sf.get()));
    return false;
  }
  return true;
}

bool DecodeMp3(int fd, DecodedSong& out, std::string& why, const std::atomic<bool>* cancel) {
  // Decodes may run on several threads, so call_once keeps the library's set-up to a single run.
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
  int err = MPG123_OK;
  std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> mh(mpg123_new(nullptr, &err),
                                                              [](mpg123_handle* h) {
                                                                // mpg123_close leaves a descriptor given through
                                                                // mpg123_open_fd open, so Decode's `Fd` remains its
                                                                // owner.
                                                                mpg123_close(h);
                                                                mpg123_delete(h);
                                                              });
  if (!mh) {
    // Without a handle there is nothing to ask for the last error, so the code from mpg123_new is
    // translated instead.
    why = fmt::format("cannot be decoded ({})", mpg123_plain_strerror(err));
    return false;
  }
  mpg123_param(mh.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT, 0);
  // Clears the default output formats, then allows only 32-bit float. The read loop depends on
  // this when it treats the bytes as floats.
  mpg123_format_none(mh.get());
  for (const long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
    mpg123_format(mh.get(), rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  if (mpg123_open_fd(mh.get(), fd) != MPG123_OK) {
    why = fmt::format("cannot be decoded ({})", mpg123_strerror(mh.get()));
    return false;
  }
  long rate = 0;
  int channels = 0, encoding = 0;
  // Reads as far as the first audio frame. Failing here means no MPEG stream was found, hence the
  // same message as for an unknown format.
  if (mpg123_getformat(mh.get(), &rate, &channels, &encoding) != MPG123_OK) {
    why = "is not a song we can read (OGG, FLAC, WAV or MP3)";
    return false;
  }
  if (!CheckFormat(int(rate), channels, why)) return false;
  mpg123_format_none(mh.get());  // no format changes from here on
  mpg123_format(mh.get(), rate, channels, MPG123_ENC_FLOAT_32);
  out.sampleRate = int(rate);
  out.channels = channels;
  const size_t maxFrames = size_t(SongDecoder::kMaxSeconds * double(rate)) + 1;
  std::vector<float> block(kBlockFrames * size_t(channels));
  size_t frames = 0;
  for (;;) {
    if (Cancelled(cancel)) {
      why = "cancelled";
      return false;
    }
    size_t bytes = 0;
    // The samples are appended before `rc` is judged, because a call can deliver data along with a
    // code other than OK. A full stereo block is 524288 bytes, which is 65536 frames.
    const int rc = mpg123_read(mh.get(), block.data(), block.size() * sizeof(float), &bytes);
    const size_t n = bytes / sizeof(float) / size_t(channels);
    Append(out, block.data(), n, channels);
    frames += n;
    if (frames > maxFrames) {
      why = TooLong(double(frames) / double(rate));
      return false;
    }
    if (rc == MPG123_DONE) break;
    if (rc == MPG123_NEW_FORMAT || rc == MPG123_OK) continue;
    // A damaged stretch late in the file still leaves a song; one at the start does not.
    if (frames == 0) {
      why = fmt::format("cannot be decoded ({})", mpg123_strerror(mh.get()));
      return false;
    }
    break;
  }
  return true;
}

// Title and artist through TagLib, on a read-only stream of its own; tags it finds win.
void ReadTags(int fd, DecodedSong& out) {
  // TagLib closes what it is given, so it gets a duplicate. The duplicate shares its file offset
  // with the original, which is why Decode rewinds before calling this.
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return;
  TagLib::FileStream stream(copy, true);  // closes `copy`
  if (!stream.isOpen()) return;
  // `false` skips the audio properties, as only the tags are wanted. The reference does not own
  // the stream, so the stream must be declared first to be destroyed last.
  TagLib::FileRef ref(&stream, false);
  if (ref.isNull() || !ref.tag()) return;
  if (auto t = Trimmed(ref.tag()->title().to8Bit(true)); !t.empty()) out.title = t;
  if (auto a = Trimmed(ref.tag()->artist().to8Bit(true)); !a.empty()) out.artist = a;
}

}  // namespace

bool SongDecoder::Decode(const std::filesystem::path& file, DecodedSong& out, std::string& error,
                         const std::atomic<bool>* cancel) {
  // Cleared here and again in `fail`, so a caller never sees half a song or the remains of an
  // earlier one.
  out = DecodedSong{};
  const std::string name = file.filename().string();
  auto fail = [&](const std::string& why) {
    error = why == "cancelled" ? why : "\"" + name + "\" " + why;
    out = DecodedSong{};
    return false;
  };
  // O_NONBLOCK: a FIFO in the song's place must not hang the import; it is refused below.
  Fd fd{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (fd.fd < 0)
    return fail(errno == ENOENT ? "does not exist"
                                : fmt::format("cannot be read ({})", std::strerror(errno)));
  struct stat st {};
  if (::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail("is not a file");
  // Checked before hashing, so that an oversized file is refused without being read.
  if (uint64_t(st.st_size) > kMaxFileBytes)
    return fail(fmt::format("is too large: {} MB, at most {} MB", uint64_t(st.st_size) >> 20,
                            kMaxFileBytes >> 20));
  ::fcntl(fd.fd, F_SETFL, ::fcntl(fd.fd, F_GETFL) & ~O_NONBLOCK);

  bool cancelled = false;
  if (!HashFile(fd.fd, out.digest, cancel, cancelled))
    return fail(cancelled ? "cancelled" : "cannot be read");
  std::array<unsigned char, 4> head{};
  // pread leaves the offset at 0, where the decoder has to start. A file of under four bytes gives
  // a smaller `got`, which Sniff respects.
  const ssize_t got = ::pread(fd.fd, head.data(), head.size(), 0);
  if (got <= 0) return fail("is empty");

  std::string why;
  const Kind kind = Sniff(head.data(), size_t(got));
  const bool ok = kind == Kind::Mp3 ? DecodeMp3(fd.fd, out, why, cancel)
                                    : DecodeSndfile(fd.fd, out, why, cancel);
  if (!ok) return fail(why);
  // Also protects the division by `out.channels` below.
  if (out.channels <= 0 || out.samples.empty()) return fail("holds no sound");
  // Samples to frames to seconds: 2646000 stereo samples are 1323000 frames, which last 30 s at
  // 44100 Hz.
  out.duration = double(out.samples.size() / size_t(out.channels)) / out.sampleRate;
  // The message rounds down, so a song of 19.7 s is reported as 19 s and not as "20 s, at least 20
  // s".
  if (out.duration < kMinSeconds)
    return fail(fmt::format("is too short: {:.0f} s, at least {:.0f} s", std::floor(out.duration),
                            kMinSeconds));
  for (float& s : out.samples)
    if (!std::isfinite(s)) s = 0;  // a float WAV can carry NaNs; nothing downstream wants them

  ::lseek(fd.fd, 0, SEEK_SET);
  // Runs after the decoder so that its tags replace libsndfile's. Having no readable tags is no
  // failure; the title then falls back to the file name.
  ReadTags(fd.fd, out);
  if (out.title.empty()) out.title = file.stem().string();
  return true;
}

}  // namespace vireon

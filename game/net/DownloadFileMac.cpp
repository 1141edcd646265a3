#include "game/net/DownloadFileMac.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

#include "engine/io/Ascii.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/io/Md5Stream.h"
#include "engine/net/HttpClient.h"

namespace vireon {

namespace fs = std::filesystem;

namespace {

constexpr size_t kWriteBufferLen = 64 * 1024;
constexpr int64_t kWriteBackStep = 4 << 20;

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void ThrowErrno(const std::string& what, const std::string& path) {
  throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// Flushes, puts the bytes on disk and closes, reporting a failure (a full disk shows up
// here). Without the fsync a power cut after the rename can leave a short final file that
// the next start trusts as whole.
void CloseChecked(File& f, const std::string& path) {
  std::FILE* raw = f.release();
  if (!raw) return;
  const bool flushed = std::fflush(raw) == 0 && ::fsync(fileno(raw)) == 0;
  const int err = errno;
  if (std::fclose(raw) != 0 || !flushed) {
    if (!flushed) errno = err;
    ThrowErrno("cannot write", path);
  }
}

// Only these answers carry the file's bytes: 200 to a plain request, 206 to a Range request.
std::string StatusProblem(int status, bool rangeAsked) {
  if (status == 200 || (status == 206 && rangeAsked)) return {};
  if (status == 206) return "HTTP 206 to a request without a Range";
  return "HTTP " + std::to_string(status);
}

int64_t MaxBytes(const DownloadUnit& u) {
  return u.maxBytes > 0 ? u.maxBytes : std::numeric_limits<int32_t>::max();
}

// Start byte of a "bytes A-B/N" Content-Range value, -1 when it cannot be read.
int64_t RangeStart(const std::string& value) {
  long long a = -1;
  if (std::sscanf(value.c_str(), "bytes %lld-", &a) != 1) return -1;
  return a;
}

}  // namespace

DownloadFileMac::DownloadFileMac(std::shared_ptr<DownloadUnit> unit,
                                 const std::atomic<bool>* cancel)
    : _downUnit(std::move(unit)), _cancel(cancel), _error() {}

bool DownloadFileMac::IsNeedErrorCall() const {
  return _tryCount == 3 || _tryCount == 10 || _tryCount == 100;
}

std::string DownloadFileMac::TakeError() {
  std::string e = std::move(_error);
  _error.clear();
  return e;
}

void DownloadFileMac::Run() {
  DownloadUnit& u = *_downUnit;
  _state = DownloadMacState::ResetSize;
  ++_tryCount;
  if (u.size <= 0) {
    const int64_t declared = GetWebFileSize();
    if (_state == DownloadMacState::Error) return;
    // A declared length of 0 is an empty file, not an unknown size.
    _sizeKnown = declared >= 0;
    u.size = static_cast<int32_t>(declared);
  }
  _curSize = 0;
  _allSize = u.size;

  _state = DownloadMacState::Download;
  if (!Download()) return;
  _state = DownloadMacState::Md5;
  if (!CheckMd5()) {
    _state = DownloadMacState::Download;
    if (!Download()) return;
    _state = DownloadMacState::Md5;
    if (!CheckMd5()) return;
  }
  _state = DownloadMacState::Complete;
}

int64_t DownloadFileMac::GetWebFileSize() {
  eng::HttpRequest req;
  req.url = _downUnit->downUrl;
  req.requestTimeoutMs = TimeOutWait;
  req.readTimeoutMs = ReadWriteTimeOut;
  req.totalTimeoutMs = std::max(0, _downUnit->deadlineMs);
  eng::HttpReceiver rx;
  // Only the headers are wanted: stop before the body.
  rx.onHead = [](const eng::HttpResponse&) { return false; };
  const eng::HttpResponse r = eng::HttpClient::Perform(req, rx, _cancel);
  std::string failure;
  const int64_t cap = std::min<int64_t>(MaxBytes(*_downUnit), std::numeric_limits<int32_t>::max());
  if (r.result != eng::HttpResult::Stopped && r.result != eng::HttpResult::Ok)
    failure = r.error;
  else if (!StatusProblem(r.status, false).empty())
    failure = StatusProblem(r.status, false);
  else if (r.contentLength > cap)
    failure = "file of " + std::to_string(r.contentLength) + " bytes is past the cap of " +
              std::to_string(cap);
  if (!failure.empty()) {
    _state = DownloadMacState::Error;
    _error = "Request File Length Error " + failure;
    // Past the cap nothing of the file is kept.
    if (r.contentLength > cap) {
      std::error_code ec;
      fs::remove(_downUnit->savePath + ".temp", ec);
    }
    return -1;
  }
  // -1 when the server declares no length; the transfer then never trusts a partial file.
  return r.contentLength;
}

void DownloadFileMac::ReplaceFinal(const std::string& tempPath) const {
  const fs::path finalPath = _downUnit->savePath;
  // rename() replaces an existing final file in one step; the folder's fsync keeps the rename.
  fs::rename(tempPath, finalPath);
  if (!eng::Files::FsyncFolder(finalPath.parent_path()))
    ThrowErrno("cannot sync the folder of", finalPath.string());
}

bool DownloadFileMac::Download() {
  DownloadUnit& u = *_downUnit;
  _writtenMd5.reset();
  const bool hashing = !u.md5.empty();
  eng::Md5Stream md5;
  const std::string tempPath = u.savePath + ".temp";
  // The file's length when the unit or the size request says it (0 is an empty file).
  const int64_t known = (u.size > 0 || (_sizeKnown && u.size == 0)) ? u.size : -1;
  const int64_t cap = std::min<int64_t>(MaxBytes(u), std::numeric_limits<int32_t>::max());
  std::error_code ec;
  const fs::file_status finalStatus = fs::status(u.savePath, ec);
  if (fs::is_regular_file(finalStatus)) {
    _curSize = u.size > 0 ? u.size : static_cast<int32_t>(fs::file_size(u.savePath, ec));
    return true;
  }
  // A folder or a device under the final name is never taken for the file, nor replaced.
  const fs::file_status tempStatus = fs::status(tempPath, ec);
  const bool tempOdd = fs::exists(tempStatus) && !fs::is_regular_file(tempStatus);
  if (fs::exists(finalStatus) || tempOdd) {
    const std::string& which = tempOdd ? tempPath : u.savePath;
    eng::log::Warn("临时文件操作出错：{} is not a regular file", which);
    _state = DownloadMacState::Error;
    _error = "Download Error " + which + " is not a regular file";
    return false;
  }
  if (known > cap) {
    eng::log::Warn("下载出错：{} is {} bytes, past the cap of {}", u.name, known, cap);
    fs::remove(tempPath, ec);
    _state = DownloadMacState::Error;
    _error = "Download Error file of " + std::to_string(known) + " bytes is past the cap of " +
             std::to_string(cap);
    return false;
  }

  // A fixed write buffer for the temporary file: 16 KiB network blocks written one syscall each
  // cost a tenth of the loopback throughput. Declared before `temp`, so it outlives the stream.
  std::unique_ptr<char[]> writeBuffer(new char[kWriteBufferLen]);
  File temp;
  int64_t offset = 0;
  try {
    if (fs::exists(tempPath)) {
      temp.reset(std::fopen(tempPath.c_str(), "r+b"));
      if (!temp) ThrowErrno("cannot open", tempPath);
      if (fseeko(temp.get(), 0, SEEK_END) != 0) ThrowErrno("cannot seek", tempPath);
      offset = ftello(temp.get());
      if ((known >= 0 && offset > known) || offset > cap) {
        // Longer than the file can be: not a prefix of it, so it would pass corrupt data.
        eng::log::Warn("{}: temporary file of {} bytes exceeds size {}, restarting", u.name, offset,
                       known >= 0 ? known : cap);
        temp.reset(std::freopen(tempPath.c_str(), "w+b", temp.release()));
        if (!temp) ThrowErrno("cannot create", tempPath);
        offset = 0;
      }
      // Only a known size can say the file is whole; with an unknown one (-1) it is resumed.
      if (known >= 0 && known == offset) {
        CloseChecked(temp, tempPath);
        ReplaceFinal(tempPath);
        _curSize = static_cast<int32_t>(offset);
        eng::log::Info("{} size :{}", u.name, u.size);
        return true;
      }
      // The bytes already here count towards the digest: read them once, then append.
      if (hashing && offset > 0 &&
          (!md5.UpdateFromFile(temp.get(), offset) || fseeko(temp.get(), 0, SEEK_END) != 0))
        ThrowErrno("cannot read", tempPath);
    } else {
      const fs::path parent = fs::path(tempPath).parent_path();
      if (!parent.empty()) fs::create_directories(parent);
      temp.reset(std::fopen(tempPath.c_str(), "w+b"));
      if (!temp) ThrowErrno("cannot create", tempPath);
    }
  } catch (const std::exception& e) {
    eng::log::Warn("临时文件操作出错：{}", e.what());
    return false;
  }

  setvbuf(temp.get(), writeBuffer.get(), _IOFBF, kWriteBufferLen);
  // Set when what the temporary file holds cannot be part of the file: it goes with the error.
  bool discard = false;
  try {
    eng::HttpRequest req;
    req.url = u.downUrl;
    req.requestTimeoutMs = TimeOutWait;
    req.readTimeoutMs = TimeOutWait;
    req.totalTimeoutMs = std::max(0, u.deadlineMs);
    req.blockSize = oneReadLen;
    if (offset > 0) req.rangeFrom = offset;

    int64_t expected = -1;
    int64_t count = offset;        // the file's length so far
    int64_t writtenBack = offset;  // how much of it is handed to the disk
    bool whole = false;
    bool chunked = false;
    std::string failure;
    eng::HttpReceiver rx;
    // Receivers run inside libcurl: they report failures through `failure`, never by throwing.
    auto fail = [&](std::string what) {
      failure = std::move(what);
      return false;
    };
    auto sysFail = [&](const char* what) {
      return fail(std::string(what) + " " + tempPath + ": " + std::strerror(errno));
    };
    auto pastCap = [&](int64_t bytes) {
      discard = true;
      return fail("file of " + std::to_string(bytes) + " bytes or more is past the cap of " +
                  std::to_string(cap));
    };
    rx.onHead = [&](const eng::HttpResponse& head) {
      if (head.status == 416) {
        // The temporary file reaches past what the server has: start the next attempt over.
        if (ftruncate(fileno(temp.get()), 0) != 0) return sysFail("cannot truncate");
        return fail("HTTP 416, temporary file restarted");
      }
      if (auto problem = StatusProblem(head.status, offset > 0); !problem.empty())
        return fail(std::move(problem));
      if (offset > 0 && head.status == 200) {
        // The server ignored the range and sends the whole file: appending would corrupt it.
        eng::log::Warn("{}: server answered the range with the whole file, restarting", u.name);
        if (std::fflush(temp.get()) != 0 || ftruncate(fileno(temp.get()), 0) != 0 ||
            fseeko(temp.get(), 0, SEEK_SET) != 0)
          return sysFail("cannot truncate");
        offset = 0;
        count = 0;
        writtenBack = 0;
        md5.Reset();
      } else if (offset > 0 && RangeStart(head.header("content-range")) != offset) {
        return fail("unexpected Content-Range \"" + head.header("content-range") + "\"");
      }
      chunked =
          eng::Ascii::Lower(head.header("transfer-encoding")).find("chunked") != std::string::npos;
      if (head.contentLength >= 0)
        expected = offset + head.contentLength;
      else if (known >= 0)
        expected = known;
      if (expected > cap) return pastCap(expected);
      if (known >= 0 && expected >= 0 && expected != known) {
        discard = true;
        return fail("the server declares " + std::to_string(expected) + " bytes, not " +
                    std::to_string(known));
      }
      if (expected >= 0 && expected == offset) {
        whole = true;
        return false;
      }
      return true;
    };
    rx.onBlock = [&](std::string_view block) {
      if (count + static_cast<int64_t>(block.size()) > cap) return pastCap(count + 1);
      if (std::fwrite(block.data(), 1, block.size(), temp.get()) != block.size())
        return sysFail("cannot write");
      if (hashing) md5.Update(block);
      count += static_cast<int64_t>(block.size());
      // Start the disk on what has arrived, a few MiB at a time, so the fsync before the rename
      // finds little left to write (it was most of a large download's time on loopback).
      if (count - writtenBack >= kWriteBackStep) {
        if (std::fflush(temp.get()) != 0) return sysFail("cannot write");
        ::sync_file_range(fileno(temp.get()), writtenBack, count - writtenBack,
                          SYNC_FILE_RANGE_WRITE);
        writtenBack = count;
      }
      _curSize = static_cast<int32_t>(count);
      if (expected >= 0 && count > expected) {
        discard = true;
        return fail("more bytes than declared");
      }
      return true;
    };
    const eng::HttpResponse r = eng::HttpClient::Perform(req, rx, _cancel);
    if (!failure.empty()) throw std::runtime_error(failure);
    if (!whole) {
      if (r.result != eng::HttpResult::Ok) throw std::runtime_error(r.error);
      // A body that ends early without a transport error is still not the whole file.
      if (expected >= 0 && count != expected)
        throw std::runtime_error("stream ended after " + std::to_string(count) + " of " +
                                 std::to_string(expected) + " bytes");
      // No length anywhere: a closed connection looks like the end. Only the chunked framing's
      // last chunk (curl checks it) or the digest checked next says the body is whole.
      if (expected < 0 && !chunked && u.md5.empty()) {
        discard = true;
        throw std::runtime_error("body of " + std::to_string(count) +
                                 " bytes without a declared length cannot be confirmed whole");
      }
    }
    CloseChecked(temp, tempPath);
    ReplaceFinal(tempPath);
    if (hashing) _writtenMd5 = md5.FinishHex();
    _curSize = static_cast<int32_t>(count);
    // Without any declared length the clean end of the body is the only measure of the whole.
    if (u.size < 0) u.size = static_cast<int32_t>(count);
  } catch (const std::exception& e) {
    eng::log::Warn("下载出错：{}", e.what());
    _state = DownloadMacState::Error;
    _error = std::string("Download Error ") + e.what();
    if (discard) {
      temp.reset();
      fs::remove(tempPath, ec);
    }
  }
  return _state != DownloadMacState::Error;
}

std::string DownloadFileMac::GetMD5HashFromFile(const std::string& path) {
  std::optional<std::string> md5 = eng::Files::Md5HexOfFile(path);
  if (!md5) ThrowErrno("cannot read", path);
  return *std::move(md5);
}

bool DownloadFileMac::CheckMd5() {
  DownloadUnit& u = *_downUnit;
  if (u.md5.empty()) return true;
  // Exact comparison: the digest is written in lowercase, so an uppercase one never matches.
  std::string actual;
  if (_writtenMd5 && !_writtenMd5->empty())
    actual.swap(*_writtenMd5);
  else
    actual = GetMD5HashFromFile(u.savePath);
  _writtenMd5.reset();
  if (actual == u.md5) return true;
  std::error_code ec;
  fs::remove(u.savePath, ec);
  eng::log::Warn("文件MD5校验出错：{}", u.name);
  _state = DownloadMacState::Error;
  _error = "Check MD5 Error ";
  return false;
}

}  // namespace vireon

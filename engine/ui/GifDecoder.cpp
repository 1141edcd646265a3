/*
 * Decodes a GIF held in memory into full-screen RGBA pictures by walking its records with giflib.
 * Extension records only update the pending graphics control values, and the next image record
 * uses them up. Each image is painted over one persistent canvas, and a copy of that canvas
 * becomes a frame, so later frames build on earlier ones. A failure ends the walk with a reason in
 * the error string, which is kept only if no frame was finished.
 */
#include "engine/ui/GifDecoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace eng {
namespace {

struct Source {
  std::string_view bytes;
  size_t at = 0;
};

// Copies at most what is left, so a short count tells giflib the data has run out. `at` never
// passes the end, which keeps the unsigned subtraction from wrapping.
int ReadBytes(GifFileType* gif, GifByteType* out, int n) {
  auto* src = static_cast<Source*>(gif->UserData);
  const size_t take = std::min(size_t(n < 0 ? 0 : n), src->bytes.size() - src->at);
  std::memcpy(out, src->bytes.data() + src->at, take);
  src->at += take;
  return int(take);
}

// Closes the giflib handle on every way out of Decode; the handle is null when opening failed.
struct Closer {
  GifFileType* gif;
  ~Closer() {
    int err = 0;
    if (gif) DGifCloseFile(gif, &err);
  }
};

std::string GifError(const char* what, int code) {
  const char* text = GifErrorString(code);
  return std::string("gif ") + what + ": " + (text ? text : "unknown error");
}

// The frame's own rows in file order: an interlaced image sends every 8th row from 0, then
// from 4, every 4th from 2, every 2nd from 1.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  rows.reserve(size_t(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  // For height 10 the passes give 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
  static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  return rows;
}

}  // namespace

std::vector<DecodedPicture> GifDecoder::Decode(std::string_view bytes, int maxFrames,
                                               uint64_t maxBytes, std::string& error) {
  std::vector<DecodedPicture> frames;
  Source src{bytes};
  int code = 0;
  Closer file{DGifOpen(&src, ReadBytes, &code)};
  GifFileType* gif = file.gif;
  if (!gif) {
    error = GifError("does not open", code);
    return frames;
  }
  const int w = gif->SWidth, h = gif->SHeight;
  if (w <= 0 || h <= 0 || w > PictureDecoder::kMaxSide || h > PictureDecoder::kMaxSide) {
    error = "gif screen out of range";
    return frames;
  }
  const size_t frameBytes = size_t(w) * size_t(h) * 4;
  std::vector<uint8_t> canvas(frameBytes, 0), saved;
  std::vector<GifByteType> line(static_cast<size_t>(w));
  GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  // How the last frame leaves the screen before the next is drawn.
  int lastDisposal = DISPOSAL_UNSPECIFIED;
  int lastL = 0, lastT = 0, lastW = 0, lastH = 0;
  uint64_t used = 0;

  while (int(frames.size()) < maxFrames) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
      error = GifError("cut short", gif->Error);
      break;
    }
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int ext = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &ext, &block) == GIF_ERROR) {
        error = GifError("with a bad extension", gif->Error);
        break;
      }
      // The first byte of a block is its length and the payload follows it, hence the check for 4
      // and the step of one.
      if (ext == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
        DGifExtensionToGCB(4, block + 1, &gcb);
      // The remaining sub-blocks must be read through, until giflib hands back null, before the
      // next record can be read.
      bool whole = true;
      while (block && whole) whole = DGifGetExtensionNext(gif, &block) != GIF_ERROR;
      if (!whole) {
        error = GifError("with a bad extension", gif->Error);
        break;
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) {
      error = "gif with an unknown block";
      break;
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR) {
      error = GifError("with a bad image block", gif->Error);
      break;
    }
    const GifImageDesc& d = gif->Image;
    if (d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0 || d.Left + d.Width > w ||
        d.Top + d.Height > h) {
      error = "gif with an image block outside its screen";
      break;
    }
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!map || !map->Colors) {
      error = "gif image without colours";
      break;
    }
    // Every frame costs a whole screen, however small its image block: at 100 x 50 that is 20000
    // bytes, so a limit of 50000 admits two frames.
    if (used + frameBytes > maxBytes) {
      error = "gif frames over the decoded limit";
      break;
    }

    // Disposal waits until the next image arrives, so the stored copy of the last frame still
    // shows it.
    if (lastDisposal == DISPOSE_BACKGROUND) {
      for (int y = lastT; y < lastT + lastH; ++y)
        std::memset(&canvas[(size_t(y) * w + lastL) * 4], 0, size_t(lastW) * 4);
    } else if (lastDisposal == DISPOSE_PREVIOUS && !saved.empty()) {
      canvas = saved;
    }
    // Taken after the last frame's disposal and before this one is drawn: the state to return to.
    if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved = canvas;

    bool ok = true;
    for (int row : RowOrder(d.Height, d.Interlace)) {
      if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) {
        error = GifError("with bad image data", gif->Error);
        ok = false;
        break;
      }
      uint8_t* out = &canvas[(size_t(d.Top + row) * w + d.Left) * 4];
      for (int x = 0; x < d.Width; ++x, out += 4) {
        const int index = line[size_t(x)];
        // Skipped pixels keep what the canvas already shows; indices beyond the palette are
        // treated like transparent ones.
        if (index == gcb.TransparentColor || index >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[index];
        out[0] = c.Red;
        out[1] = c.Green;
        out[2] = c.Blue;
        out[3] = 255;
      }
    }
    // A frame that broke off midway is dropped, though its rows are already on the canvas.
    if (!ok) break;

    DecodedPicture p;
    p.width = w;
    p.height = h;
    p.rgba = canvas;
    // GIF delays count hundredths of a second: 5 becomes 50 ms, and 0 falls back to 100 ms.
    p.delayMs = gcb.DelayTime > 0 ? gcb.DelayTime * 10 : 100;
    frames.push_back(std::move(p));
    used += frameBytes;
    lastDisposal = gcb.DisposalMode;
    lastL = d.Left, lastT = d.Top, lastW = d.Width, lastH = d.Height;
    // Control values apply to one image only, so the next starts from defaults unless its own
    // extension sets them.
    gcb = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  }
  if (!frames.empty()) error.clear();
  return frames;
}

}  // namespace eng

/*
 * Draws a square grey tile pixel by pixel and wraps it as an in-memory PNG. Rows are gathered raw,
 * deflated in one go by zlib, then framed as chunks behind the PNG signature, with numbers written
 * high byte first.
 */
#include "game/levelgen/TilePicture.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace vireon::levelgen {

namespace {

void Be32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(v >> s));
}

void Chunk(std::vector<unsigned char>& png, const char* kind,
           const std::vector<unsigned char>& data) {
  // The length counts the data alone, while the CRC below also covers the four type letters.
  Be32(png, static_cast<std::uint32_t>(data.size()));
  std::vector<unsigned char> body(kind, kind + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  Be32(png, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

}  // namespace

std::vector<unsigned char> TilePicture::Png(int size) {
  std::vector<unsigned char> rows;
  for (int y = 0; y < size; ++y) {
    // PNG wants a filter byte before each row; 0 means unfiltered.
    rows.push_back(0);
    for (int x = 0; x < size; ++x) {
      // Distance to the nearest edge: the rim climbs from 200 at d = 0 to 245 at d = 5, then the
      // face is 255. Pixel (0, 0) has grain -5 and ends at 195.
      const int d = std::min({x, y, size - 1 - x, size - 1 - y});
      int v = d > 5 ? 255 : 200 + d * 9;
      const int grain = ((x * 7 + y * 13) % 11) - 5;  // a faint stone grain
      v = std::max(0, std::min(255, v + grain));
      const unsigned char c = static_cast<unsigned char>(v);
      rows.insert(rows.end(), {c, c, c, 255});
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
  std::vector<unsigned char> packed(packedSize);
  compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 9);
  packed.resize(packedSize);
  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<unsigned char> header;
  Be32(header, static_cast<std::uint32_t>(size));
  Be32(header, static_cast<std::uint32_t>(size));
  // Eight bits a channel, colour type 6 (RGBA), matching the four bytes pushed per pixel.
  header.insert(header.end(), {8, 6, 0, 0, 0});
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", {});
  return png;
}

}  // namespace vireon::levelgen

#include "platform/imaging/TgaCodec.h"

#include <cstdint>
#include <vector>

#include "platform/imaging/Image.h"

namespace Imaging {
namespace {

uint32_t LE16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

// One stored pixel (or colour-map entry) of 8, 15/16, 24 or 32 bits as ARGB.
QRgb ReadColour(const unsigned char* p, int bits, bool alpha) {
  switch (bits) {
    case 8: return qRgb(p[0], p[0], p[0]);
    case 15:
    case 16: {
      const uint32_t v = LE16(p);
      const int r = int((v >> 10) & 31) * 255 / 31, g = int((v >> 5) & 31) * 255 / 31, b = int(v & 31) * 255 / 31;
      return qRgba(r, g, b, alpha && bits == 16 ? ((v & 0x8000) ? 255 : 0) : 255);
    }
    case 24: return qRgb(p[2], p[1], p[0]);
    default: return qRgba(p[2], p[1], p[0], alpha ? p[3] : 255);
  }
}

}  // namespace

QImage DecodeTga(const unsigned char* data, size_t size) {
  if (!data || size < 18) return {};
  const int idLength = data[0], mapType = data[1], type = data[2];
  const int mapFirst = int(LE16(data + 3)), mapLength = int(LE16(data + 5)), mapBits = data[7];
  const int width = int(LE16(data + 12)), height = int(LE16(data + 14)), bits = data[16], descriptor = data[17];
  const bool mapped = type == 1 || type == 9, grey = type == 3 || type == 11, rle = type >= 9;
  if (!(mapped || grey || type == 2 || type == 10) || mapType > 1 || width == 0 || height == 0) return {};
  if (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return {};
  if ((mapped || grey) && bits != 8) return {};
  if (qint64(width) * height > MAX_DECODE_PIXELS) return {};
  const bool alpha = (descriptor & 0x0F) != 0;

  size_t pos = 18 + size_t(idLength);
  std::vector<QRgb> map;
  if (mapType == 1) {
    const int entryBytes = (mapBits + 7) / 8;
    if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return {};
    map.resize(size_t(mapFirst + mapLength), qRgb(0, 0, 0));
    for (int i = 0; i < mapLength; ++i, pos += size_t(entryBytes)) {
      if (pos + size_t(entryBytes) > size) return {};
      map[size_t(mapFirst + i)] = ReadColour(data + pos, mapBits, alpha);
    }
  }
  if (mapped && map.empty()) return {};

  QImage img(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (img.isNull()) return {};
  img.fill(qRgb(0, 0, 0));
  const int pixelBytes = (bits + 7) / 8;
  auto pixelAt = [&](size_t at) -> QRgb {
    if (mapped) {
      const size_t index = data[at];
      return index < map.size() ? map[index] : qRgb(0, 0, 0);
    }
    return ReadColour(data + at, bits, alpha);
  };
  const bool topDown = descriptor & 0x20, rightToLeft = descriptor & 0x10;
  const size_t total = size_t(width) * size_t(height);
  auto put = [&](size_t n, QRgb c) {
    const int row = int(n / size_t(width)), col = int(n % size_t(width));
    const int y = topDown ? row : height - 1 - row, x = rightToLeft ? width - 1 - col : col;
    reinterpret_cast<QRgb*>(img.scanLine(y))[x] = c;
  };
  size_t n = 0;
  while (n < total) {
    if (!rle) {
      if (pos + size_t(pixelBytes) > size) break;
      put(n++, pixelAt(pos));
      pos += size_t(pixelBytes);
      continue;
    }
    if (pos >= size) break;
    const int packet = data[pos++];
    const size_t count = size_t(packet & 0x7F) + 1;
    if (packet & 0x80) {
      if (pos + size_t(pixelBytes) > size) break;
      const QRgb c = pixelAt(pos);
      pos += size_t(pixelBytes);
      for (size_t i = 0; i < count && n < total; ++i) put(n++, c);
    } else {
      for (size_t i = 0; i < count && n < total; ++i) {
        if (pos + size_t(pixelBytes) > size) return img;
        put(n++, pixelAt(pos));
        pos += size_t(pixelBytes);
      }
    }
  }
  return img;
}

}  // namespace Imaging

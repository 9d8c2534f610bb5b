#include "platform/imaging/GifEncoder.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <gif_lib.h>

namespace Imaging {
namespace {

int WriteToBuffer(GifFileType* gif, const GifByteType* bytes, int len) {
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), len);
  return len;
}

struct Palette {
  std::vector<GifColorType> colours;
  std::vector<GifByteType> indices;  // one per pixel
  int transparent = -1;
};

// Exact palette when the opaque pixels use at most `limit` colours.
bool ExactPalette(const QImage& img, int limit, Palette& pal) {
  std::unordered_map<uint32_t, int> seen;
  const int w = img.width(), h = img.height();
  pal.indices.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      if (qAlpha(line[x]) < 128) {
        pal.indices[size_t(y) * size_t(w) + size_t(x)] = 0;  // fixed up once the palette is known
        continue;
      }
      const uint32_t rgb = line[x] & 0xFFFFFF;
      auto it = seen.find(rgb);
      if (it == seen.end()) {
        if (int(seen.size()) == limit) return false;
        it = seen.emplace(rgb, int(pal.colours.size())).first;
        pal.colours.push_back({GifByteType(qRed(rgb)), GifByteType(qGreen(rgb)), GifByteType(qBlue(rgb))});
      }
      pal.indices[size_t(y) * size_t(w) + size_t(x)] = GifByteType(it->second);
    }
  }
  return true;
}

bool QuantisedPalette(const QImage& img, int limit, Palette& pal) {
  const int w = img.width(), h = img.height();
  const size_t n = size_t(w) * size_t(h);
  std::vector<GifByteType> r(n), g(n), b(n);
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y) * size_t(w) + size_t(x);
      r[i] = GifByteType(qRed(line[x]));
      g[i] = GifByteType(qGreen(line[x]));
      b[i] = GifByteType(qBlue(line[x]));
    }
  }
  int size = limit;
  pal.colours.assign(256, GifColorType{0, 0, 0});
  pal.indices.resize(n);
  if (GifQuantizeBuffer(unsigned(w), unsigned(h), &size, r.data(), g.data(), b.data(), pal.indices.data(),
                        pal.colours.data()) != GIF_OK)
    return false;
  pal.colours.resize(size_t(size));
  return true;
}

}  // namespace

QByteArray EncodeGif(const QImage& picture) {
  if (picture.isNull() || picture.width() > 65535 || picture.height() > 65535) return {};
  const QImage img = picture.convertToFormat(QImage::Format_ARGB32);
  const bool hasTransparency = img.hasAlphaChannel() && [&] {
    for (int y = 0; y < img.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      for (int x = 0; x < img.width(); ++x)
        if (qAlpha(line[x]) < 128) return true;
    }
    return false;
  }();
  const int limit = hasTransparency ? 255 : 256;
  Palette pal;
  if (!ExactPalette(img, limit, pal) && !QuantisedPalette(img, limit, pal)) return {};
  if (hasTransparency) {
    pal.transparent = int(pal.colours.size());
    pal.colours.push_back({0, 0, 0});
    const int w = img.width();
    for (int y = 0; y < img.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      for (int x = 0; x < w; ++x)
        if (qAlpha(line[x]) < 128) pal.indices[size_t(y) * size_t(w) + size_t(x)] = GifByteType(pal.transparent);
    }
  }
  // A colour map's size is a power of two of at least 2 entries.
  int bits = 1;
  while ((1 << bits) < int(pal.colours.size())) ++bits;
  pal.colours.resize(size_t(1) << bits, GifColorType{0, 0, 0});

  QByteArray out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToBuffer, &error);
  if (!gif) return {};
  ColorMapObject* map = GifMakeMapObject(1 << bits, pal.colours.data());
  bool ok = map != nullptr;
  if (ok) {
    EGifSetGifVersion(gif, true);
    ok = EGifPutScreenDesc(gif, img.width(), img.height(), bits, 0, map) == GIF_OK;
  }
  if (ok && pal.transparent >= 0) {
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, pal.transparent};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK;
  }
  if (ok) ok = EGifPutImageDesc(gif, 0, 0, img.width(), img.height(), false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < img.height(); ++y)
    ok = EGifPutLine(gif, pal.indices.data() + size_t(y) * size_t(img.width()), img.width()) == GIF_OK;
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  GifFreeMapObject(map);
  return ok ? out : QByteArray();
}

}  // namespace Imaging

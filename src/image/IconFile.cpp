#include "image/IconFile.h"

#include <QIcon>
#include <QMimeDatabase>
#include <cstdio>
#include <cstring>

#include "app/FileTypes.h"
#include "platform/fileio/RegularFile.h"

namespace {

constexpr uint16_t RES_ICON = 1;
constexpr uint16_t RES_CURSOR = 2;
// Icon images are at most 256 pixels square; anything far larger is a damaged header.
constexpr int32_t MAX_ICON_SIDE = 4096;
constexpr int SHELL_ICON_SIZE = 32;

uint32_t LE16(const std::string& s, size_t off) {
  if (off > s.size() || s.size() - off < 2) return 0;
  return uint32_t(uint8_t(s[off])) | uint32_t(uint8_t(s[off + 1])) << 8;
}
uint32_t LE32(const std::string& s, size_t off) {
  if (off > s.size() || s.size() - off < 4) return 0;
  return LE16(s, off) | LE16(s, off + 2) << 16;
}
uint32_t BE32(const std::string& s, size_t off) {
  if (off > s.size() || s.size() - off < 4) return 0;
  return uint32_t(uint8_t(s[off])) << 24 | uint32_t(uint8_t(s[off + 1])) << 16 |
         uint32_t(uint8_t(s[off + 2])) << 8 | uint32_t(uint8_t(s[off + 3]));
}

bool IsPng(const std::string& bytes) {
  return bytes.size() >= 24 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
}

bool ReadImages(const std::string& file, std::vector<IconImage>& images, uint16_t type) {
  images.clear();
  if (file.size() < 6 || LE16(file, 0) != 0 || LE16(file, 2) != type) return false;
  const uint32_t count = LE16(file, 4);
  if (count == 0 || file.size() - 6 < 16 * size_t(count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = 6 + 16 * size_t(i);
    const uint32_t size = LE32(file, entry + 8), offset = LE32(file, entry + 12);
    if (offset > file.size() || file.size() - offset < size) return false;
    IconImage img;
    img.bytes = file.substr(offset, size);
    if (IsPng(img.bytes)) {
      // An embedded PNG carries its size in the IHDR chunk; it is always drawn with alpha.
      img.nWidth = BE32(img.bytes, 16);
      img.nHeight = BE32(img.bytes, 20);
      img.nColorDepth = 32;
    } else {
      img.nWidth = LE32(img.bytes, 4);
      img.nHeight = LE32(img.bytes, 8) / 2;
      img.nColorDepth = LE16(img.bytes, 12) * LE16(img.bytes, 14);
    }
    images.push_back(std::move(img));
  }
  return true;
}

QImage PictureOfFile(const std::string& path, uint16_t type) {
  std::string file;
  std::vector<IconImage> images;
  if (!Imaging::ReadFileBytes(path, file) || !ReadImages(file, images, type)) return {};
  const int chosen = ChooseIconImage(images);
  return chosen < 0 ? QImage() : IconImageToPicture(images[size_t(chosen)]);
}

}  // namespace

bool ReadIconImages(const std::string& file, std::vector<IconImage>& images) {
  return ReadImages(file, images, RES_ICON);
}

int ChooseIconImage(const std::vector<IconImage>& images) {
  int best = -1;
  for (size_t i = 0; i < images.size(); ++i) {
    if (best < 0 || images[i].nWidth > images[size_t(best)].nWidth) best = int(i);
  }
  if (best < 0) return -1;
  const uint32_t width = images[size_t(best)].nWidth;
  for (size_t i = 0; i < images.size(); ++i)
    if (images[i].nWidth == width && images[i].nColorDepth > images[size_t(best)].nColorDepth) best = int(i);
  return best;
}

QImage IconImageToPicture(const IconImage& image) {
  const std::string& b = image.bytes;
  if (IsPng(b)) return Imaging::CImage::FromMemory(b).Picture().convertToFormat(QImage::Format_ARGB32);

  const uint32_t headerSize = LE32(b, 0);
  const int32_t width = int32_t(LE32(b, 4));
  const int32_t height = int32_t(LE32(b, 8)) / 2;
  const uint32_t bits = LE16(b, 14), compression = LE32(b, 16), used = LE32(b, 32);
  if (headerSize < 40 || headerSize > b.size() || width <= 0 || height <= 0 || width > MAX_ICON_SIDE ||
      height > MAX_ICON_SIDE || compression != 0)
    return {};
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return {};

  const size_t paletteCount = bits <= 8 ? (used && used < (1u << bits) ? used : (1u << bits)) : 0;
  const size_t paletteOff = headerSize;
  const size_t colourOff = paletteOff + 4 * paletteCount;
  const size_t stride = ((size_t(width) * bits + 31) / 32) * 4;
  const size_t maskStride = ((size_t(width) + 31) / 32) * 4;
  const size_t maskOff = colourOff + stride * size_t(height);
  if (maskOff > b.size()) return {};
  // Some 32-bit icons leave out the transparency mask; their alpha channel is enough then.
  const bool hasMask = b.size() - maskOff >= maskStride * size_t(height);

  auto byteAt = [&](size_t off) { return uint8_t(b[off]); };
  QImage out(width, height, QImage::Format_ARGB32);
  if (out.isNull()) return {};
  bool anyAlpha = false;
  for (int32_t y = 0; y < height; ++y) {
    // Rows are stored bottom-up.
    const size_t row = colourOff + stride * size_t(height - 1 - y);
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int32_t x = 0; x < width; ++x) {
      QRgb px = 0;
      if (bits <= 8) {
        const size_t bitPos = size_t(x) * bits;
        const uint32_t v = (byteAt(row + bitPos / 8) >> (8 - bits - bitPos % 8)) & ((1u << bits) - 1);
        if (v < paletteCount) {
          const size_t p = paletteOff + 4 * size_t(v);
          px = qRgb(byteAt(p + 2), byteAt(p + 1), byteAt(p));
        } else {
          px = qRgb(0, 0, 0);
        }
      } else if (bits == 16) {
        const uint32_t v = LE16(b, row + 2 * size_t(x));
        px = qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
      } else if (bits == 24) {
        const size_t p = row + 3 * size_t(x);
        px = qRgb(byteAt(p + 2), byteAt(p + 1), byteAt(p));
      } else {
        const size_t p = row + 4 * size_t(x);
        px = qRgba(byteAt(p + 2), byteAt(p + 1), byteAt(p), byteAt(p + 3));
        if (byteAt(p + 3)) anyAlpha = true;
      }
      line[x] = px;
    }
  }
  // The mask decides transparency unless a 32-bit image brings its own alpha.
  const bool useMask = !(bits == 32 && anyAlpha);
  for (int32_t y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    const size_t row = maskOff + maskStride * size_t(height - 1 - y);
    for (int32_t x = 0; x < width; ++x) {
      if (!useMask) continue;
      const bool transparent = hasMask && (byteAt(row + size_t(x) / 8) >> (7 - x % 8)) & 1;
      line[x] = transparent ? qRgba(0, 0, 0, 0) : (line[x] | 0xFF000000u);
    }
  }
  return out;
}

QImage LoadIconFile(const std::string& path) {
  return PictureOfFile(path, RES_ICON);
}

QImage GetShellFileIcon(const std::string& path) {
  if (GetFileKind(path) & FT_CURSOR) {
    QImage cursor = PictureOfFile(path, RES_CURSOR);
    if (!cursor.isNull()) return cursor;
  }
  static QMimeDatabase mimes;
  // Only a regular file is sniffed for its type; a pipe or device goes by its name.
  const QMimeType mime = mimes.mimeTypeForFile(QString::fromLocal8Bit(path.c_str()), IsRegularFile(path)
                                                                                          ? QMimeDatabase::MatchDefault
                                                                                          : QMimeDatabase::MatchExtension);
  QIcon icon = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
  if (icon.isNull()) return {};
  return icon.pixmap(SHELL_ICON_SIZE, SHELL_ICON_SIZE).toImage().convertToFormat(QImage::Format_ARGB32);
}

int BitsPerPixelOf(Imaging::PixelFormat format) {
  using Imaging::PixelFormat;
  switch (format) {
    case PixelFormat::Indexed1: return 1;
    case PixelFormat::Indexed4: return 4;
    case PixelFormat::Indexed8: return 8;
    case PixelFormat::Grey16:
    case PixelFormat::RGB555:
    case PixelFormat::RGB565:
    case PixelFormat::ARGB1555: return 16;
    case PixelFormat::RGB24: return 24;
    case PixelFormat::RGB32:
    case PixelFormat::ARGB32:
    case PixelFormat::PARGB32: return 32;
    case PixelFormat::RGB48: return 48;
    case PixelFormat::ARGB64:
    case PixelFormat::PARGB64: return 64;
    default: return 0;
  }
}

std::string GetImageInfoText(const Imaging::CImage& image) {
  return GetImageInfoText(image.Width(), image.Height(), image.Format());
}

std::string GetImageInfoText(int width, int height, Imaging::PixelFormat format) {
  char text[64];
  std::snprintf(text, sizeof text, "%dx%dx%db", width, height, BitsPerPixelOf(format));
  return text;
}

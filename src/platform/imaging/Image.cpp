#include "platform/imaging/Image.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fileio/AtomicFile.h"
#include "platform/imaging/GifEncoder.h"
#include "platform/imaging/ImageHeader.h"
#include "platform/imaging/JpegCodec.h"
#include "platform/imaging/TgaCodec.h"

namespace Imaging {
namespace {

// Qt refuses, before allocating, any decode whose picture would exceed this many megabytes.
constexpr int ALLOCATION_LIMIT_MB = 1024;
// Files larger than this are not read into memory at all.
constexpr long long MAX_FILE_BYTES = 1LL << 31;

QImage ForDisplay(QImage img) {
  if (img.isNull()) return img;
  const QImage::Format target = img.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  if (img.format() != target) img.convertTo(target);
  return img;
}

bool TooLarge(const ImageHeader& h) {
  return h.width > 0 && h.height > 0 && h.width * h.height > MAX_DECODE_PIXELS;
}

const char* QtFormatName(FileFormat kind) {
  switch (kind) {
    case FileFormat::Png: return "png";
    case FileFormat::Jpeg: return "jpeg";
    case FileFormat::Gif: return "gif";
    case FileFormat::Bmp: return "bmp";
    case FileFormat::Tiff: return "tiff";
    case FileFormat::Tga: return "tga";
    case FileFormat::Ico: return "ico";
    default: return nullptr;
  }
}

// The whole picture of any format: libjpeg-turbo for JPEG, Qt's readers for the rest.
QImage DecodeBytes(const unsigned char* data, size_t size, const ImageHeader& h) {
  if (size == 0 || size > size_t(INT_MAX) || TooLarge(h)) return {};
  if (h.kind == FileFormat::Jpeg) {
    QImage img = DecodeJpeg(data, size);
    if (!img.isNull()) return img;
  }
  if (h.kind == FileFormat::Tga) return ForDisplay(DecodeTga(data, size));
  static std::once_flag once;
  std::call_once(once, [] { QImageReader::setAllocationLimit(ALLOCATION_LIMIT_MB); });
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, QtFormatName(h.kind));
  reader.setAutoTransform(false);
  QSize declared = reader.size();
  if (declared.isValid() && qint64(declared.width()) * declared.height() > MAX_DECODE_PIXELS) return {};
  QImage img;
  if (!reader.read(&img)) return {};
  // Qt hands out a palette-based picture for some formats; everything here draws as 32 bits.
  return ForDisplay(std::move(img));
}

PixelFormat FormatOfPicture(const QImage& img) {
  return img.hasAlphaChannel() ? PixelFormat::ARGB32 : PixelFormat::RGB32;
}

SaveStatus WriteAtomically(const std::string& path, const QByteArray& bytes) {
  return WriteFileAtomically(path, std::string_view(bytes.constData(), size_t(bytes.size()))) == 0
             ? SaveStatus::Ok
             : SaveStatus::WriteFailed;
}

QImage ScaledTo(const QImage& img, int width, int height) {
  return img.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

namespace {

// Opens a regular file for reading. A FIFO or device is refused without waiting for a writer.
int OpenRegularFile(const std::string& path, struct stat& st) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  const bool statted = ::fstat(fd, &st) == 0;
  if (!statted || !S_ISREG(st.st_mode) || st.st_size > MAX_FILE_BYTES) {
    const int err = !statted ? errno : S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? EFBIG : EINVAL;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

// Reads from offset on into out, which already has the room; returns the bytes read or -1.
template <typename Buffer>
ssize_t ReadAt(int fd, Buffer& out, size_t offset) {
  size_t done = offset;
  while (done < size_t(out.size())) {
    const ssize_t n = ::pread(fd, out.data() + done, size_t(out.size()) - done, off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += size_t(n);
  }
  return ssize_t(done);
}

// The whole regular file into a buffer (std::string or QByteArray), without a second copy.
template <typename Buffer>
bool ReadWholeFile(const std::string& path, Buffer& out) {
  out.clear();
  struct stat st {};
  const int fd = OpenRegularFile(path, st);
  if (fd < 0) return false;
  out.resize(decltype(out.size())(st.st_size));
  const ssize_t done = ReadAt(fd, out, 0);
  const int err = errno;
  ::close(fd);
  if (done < 0) {
    out.clear();
    errno = err;
    return false;
  }
  out.resize(decltype(out.size())(done));  // a file that shrank while read keeps what was there
  return true;
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::string& out) { return ReadWholeFile(path, out); }

CImage CImage::FromMemory(const void* data, size_t size) {
  CImage image;
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (!bytes || size == 0) return image;
  const ImageHeader h = ParseImageHeader(bytes, size);
  image.m_picture = DecodeBytes(bytes, size, h);
  image.m_format = h.format != PixelFormat::Undefined ? h.format : FormatOfPicture(image.m_picture);
  return image;
}

CImage CImage::FromFile(const std::string& path) {
  CImage image;
  QByteArray bytes;
  if (!ReadWholeFile(path, bytes) || bytes.isEmpty()) return image;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
  const ImageHeader h = ParseImageHeader(data, size_t(bytes.size()));
  if (TooLarge(h)) return image;
  if (h.kind == FileFormat::Unknown || h.width <= 0 || h.height <= 0 || h.format == PixelFormat::Undefined)
    return FromMemory(data, size_t(bytes.size()));
  image.m_source = std::move(bytes);
  image.m_bPending = true;
  image.m_nWidth = int(h.width);
  image.m_nHeight = int(h.height);
  image.m_format = h.format;
  return image;
}

CImage CImage::FromIcon(const QImage& icon) {
  return FromQImage(icon, PixelFormat::ARGB32);
}

CImage CImage::FromQImage(const QImage& picture, PixelFormat format) {
  CImage image;
  image.m_picture = ForDisplay(picture);
  image.m_format = format;
  return image;
}

CImage CImage::NewBitmap(int width, int height, PixelFormat format) {
  CImage image;
  if (width <= 0 || height <= 0 || qint64(width) * height > MAX_DECODE_PIXELS) return image;
  const bool alpha = format == PixelFormat::ARGB32 || format == PixelFormat::PARGB32 ||
                     format == PixelFormat::ARGB64 || format == PixelFormat::PARGB64 ||
                     format == PixelFormat::ARGB1555;
  image.m_picture = QImage(width, height, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  if (image.m_picture.isNull()) return image;
  image.m_picture.fill(alpha ? Qt::transparent : Qt::black);
  image.m_format = format;
  return image;
}

void CImage::Decode() const {
  if (!m_bPending) return;
  const auto* data = reinterpret_cast<const unsigned char*>(m_source.constData());
  const ImageHeader h = ParseImageHeader(data, size_t(m_source.size()));
  m_picture = DecodeBytes(data, size_t(m_source.size()), h);
  m_source = QByteArray();
  m_bPending = false;
}

const QImage& CImage::Picture() const {
  Decode();
  return m_picture;
}

CImage CImage::Thumbnail(int width, int height) const {
  CImage thumb;
  if (width <= 0 || height <= 0 || IsEmpty()) return thumb;
  if (m_bPending) {
    const auto* data = reinterpret_cast<const unsigned char*>(m_source.constData());
    const size_t size = size_t(m_source.size());
    if (ParseImageHeader(data, size).kind == FileFormat::Jpeg) {
      size_t off = 0, len = 0;
      QImage small;
      if (FindExifThumbnail(data, size, off, len)) {
        small = DecodeJpeg(data + off, len);
        if (small.width() < width || small.height() < height) small = QImage();
      }
      if (small.isNull()) small = DecodeJpeg(data, size, width, height);
      if (!small.isNull()) return FromQImage(ScaledTo(small, width, height), m_format);
    }
  }
  const QImage& full = Picture();
  if (full.isNull()) return thumb;
  return FromQImage(ScaledTo(full, width, height), m_format);
}

CImage CImage::Scaled(int width, int height) const {
  if (width <= 0 || height <= 0 || IsEmpty() || qint64(width) * height > MAX_DECODE_PIXELS) return {};
  if (m_bPending && 2LL * width <= m_nWidth && 2LL * height <= m_nHeight) {
    const auto* data = reinterpret_cast<const unsigned char*>(m_source.constData());
    const size_t size = size_t(m_source.size());
    if (ParseImageHeader(data, size).kind == FileFormat::Jpeg) {
      QImage reduced = DecodeJpeg(data, size, width, height);
      if (!reduced.isNull())
        return FromQImage(reduced.size() == QSize(width, height) ? reduced : ScaledTo(reduced, width, height), m_format);
    }
  }
  const QImage& full = Picture();
  if (full.isNull()) return {};
  return FromQImage(ScaledTo(full, width, height), m_format);
}

CImage CImage::ThumbnailFromFile(const std::string& path, int width, int height) {
  return FromFile(path).Thumbnail(width, height);
}

namespace {

// The bytes an EXIF preview is looked for in.
constexpr size_t PREVIEW_PREFIX_BYTES = 64 * 1024;

// The size a picture has once fitted into a square, never enlarged.
QSize FitInSquare(int width, int height, int side) {
  if (width <= 0 || height <= 0 || side <= 0) return {};
  if (width <= side && height <= side) return QSize(width, height);
  return QSize(width, height).scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// An embedded preview serves when it is at least the wanted size and has the picture's shape
// (cameras often letterbox the preview of a 3:2 photo into 4:3).
bool PreviewServes(const QImage& preview, QSize want, int width, int height) {
  if (preview.isNull() || preview.width() + 1 < want.width() || preview.height() + 1 < want.height()) return false;
  const double shape = double(width) / height;
  const double previewShape = double(preview.width()) / preview.height();
  return std::abs(previewShape / shape - 1.0) < 0.03;
}

QImage Fitted(const QImage& picture, QSize want) {
  if (picture.isNull() || want.isEmpty()) return {};
  return ForDisplay(picture.size() == want ? picture : ScaledTo(picture, want.width(), want.height()));
}

// Opens a regular file and reads its first bytes, where headers and EXIF previews are. Returns
// the open descriptor (for reading on), or -1 when there is nothing to read.
int OpenWithPrefix(const std::string& path, struct stat& st, QByteArray& bytes) {
  const int fd = OpenRegularFile(path, st);
  if (fd < 0) return -1;
  bytes.resize(qsizetype(std::min<long long>(st.st_size, PREVIEW_PREFIX_BYTES)));
  const ssize_t got = ReadAt(fd, bytes, 0);
  if (got <= 0) {
    ::close(fd);
    return -1;
  }
  bytes.resize(got);
  return fd;
}

}  // namespace

Preview ProbeFile(const std::string& path) {
  Preview probe;
  struct stat st {};
  QByteArray bytes;
  const int fd = OpenWithPrefix(path, st, bytes);
  if (fd < 0) return probe;
  ::close(fd);
  const ImageHeader h = ParseImageHeader(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()));
  if (h.width <= 0 || h.height <= 0 || h.width > INT_MAX || h.height > INT_MAX || h.format == PixelFormat::Undefined)
    return probe;
  probe.width = int(h.width);
  probe.height = int(h.height);
  probe.format = h.format;
  probe.reducedDecode = h.kind == FileFormat::Jpeg;
  return probe;
}

Preview PreviewFromFile(const std::string& path, int boxSide) {
  Preview preview;
  struct stat st {};
  QByteArray bytes;
  const int fd = OpenWithPrefix(path, st, bytes);
  if (fd < 0) return preview;
  auto data = [&] { return reinterpret_cast<const unsigned char*>(bytes.constData()); };
  ImageHeader h = ParseImageHeader(data(), size_t(bytes.size()));
  if (h.kind == FileFormat::Jpeg && h.width > 0 && h.height > 0 && !TooLarge(h)) {
    size_t off = 0, len = 0;
    if (FindExifThumbnail(data(), size_t(bytes.size()), off, len)) {
      const QSize want = FitInSquare(int(h.width), int(h.height), boxSide);
      const QImage small = DecodeJpeg(data() + off, len);
      if (PreviewServes(small, want, int(h.width), int(h.height))) {
        ::close(fd);
        preview.picture = Fitted(small, want);
        preview.width = int(h.width);
        preview.height = int(h.height);
        preview.format = h.format;
        return preview;
      }
    }
  }

  // No usable preview: the rest of the file.
  if (st.st_size > bytes.size()) {
    const qsizetype prefix = bytes.size();
    bytes.resize(qsizetype(st.st_size));
    const ssize_t got = ReadAt(fd, bytes, size_t(prefix));
    bytes.resize(got < 0 ? prefix : got);
  }
  ::close(fd);
  h = ParseImageHeader(data(), size_t(bytes.size()));
  if (TooLarge(h)) return preview;
  if (h.kind == FileFormat::Jpeg && h.width > 0 && h.height > 0 && h.format != PixelFormat::Undefined) {
    const QSize want = FitInSquare(int(h.width), int(h.height), boxSide);
    const QImage small = DecodeJpeg(data(), size_t(bytes.size()), want.width(), want.height());
    if (!small.isNull()) {
      preview.picture = Fitted(small, want);
      preview.width = int(h.width);
      preview.height = int(h.height);
      preview.format = h.format;
      return preview;
    }
  }
  const CImage image = CImage::FromMemory(data(), size_t(bytes.size()));
  const QImage& picture = image.Picture();
  if (picture.isNull()) return preview;
  preview.picture = Fitted(picture, FitInSquare(picture.width(), picture.height(), boxSide));
  preview.width = image.Width();
  preview.height = image.Height();
  preview.format = image.Format();
  return preview;
}

namespace {

// Enlarged far enough that only a few image pixels show, each one is a solid block: filling
// the blocks costs no more than copying a picture of the window's size.
bool DrawAsBlocks(QPainter& painter, const QImage& pic, const QRectF& dst, const QRectF& src) {
  constexpr double MIN_BLOCK = 4.0;
  constexpr double MAX_BLOCKS = 8192.0;
  const double kx = dst.width() / src.width(), ky = dst.height() / src.height();
  if (kx < MIN_BLOCK || ky < MIN_BLOCK || (src.width() + 2) * (src.height() + 2) > MAX_BLOCKS) return false;
  if (painter.transform().type() > QTransform::TxTranslate) return false;
  const int x0 = std::max(0, int(std::floor(src.left()))), y0 = std::max(0, int(std::floor(src.top())));
  const int x1 = std::min(pic.width(), int(std::ceil(src.right()))), y1 = std::min(pic.height(), int(std::ceil(src.bottom())));
  const QRect clip = dst.toAlignedRect();
  auto edgeX = [&](int i) { return int(std::lround(dst.left() + (i - src.left()) * kx)); };
  auto edgeY = [&](int j) { return int(std::lround(dst.top() + (j - src.top()) * ky)); };
  for (int j = y0; j < y1; ++j) {
    const int top = std::max(clip.top(), edgeY(j)), bottom = std::min(clip.bottom() + 1, edgeY(j + 1));
    if (bottom <= top) continue;
    const QRgb* line = reinterpret_cast<const QRgb*>(pic.constScanLine(j));
    for (int i = x0; i < x1; ++i) {
      const int left = std::max(clip.left(), edgeX(i)), right = std::min(clip.right() + 1, edgeX(i + 1));
      if (right <= left) continue;
      const QRgb px = line[i];
      const QColor colour = pic.hasAlphaChannel() ? QColor::fromRgba(qUnpremultiply(px)) : QColor::fromRgb(px);
      painter.fillRect(QRect(left, top, right - left, bottom - top), colour);
    }
  }
  return true;
}

}  // namespace

void CImage::Draw(QPainter& painter, const QRectF& dst, const QRectF& src) const {
  const QImage& pic = Picture();
  if (pic.isNull() || dst.isEmpty() || src.isEmpty()) return;
  if (DrawAsBlocks(painter, pic, dst, src)) return;
  const QRectF whole(0, 0, pic.width(), pic.height());
  const QSize target = dst.size().toSize();
  if (src == whole && target.width() < pic.width() && target.height() < pic.height() && !target.isEmpty() &&
      painter.transform().type() <= QTransform::TxTranslate) {
    // The whole picture shrunk: area averaging rather than point sampling.
    painter.drawImage(dst.topLeft(), pic.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return;
  }
  painter.save();
  // Shrinking is smoothed; enlarging keeps the pixels sharp, as a viewer zooming in should.
  const bool shrinking = dst.width() < src.width() || dst.height() < src.height();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, shrinking);
  painter.drawImage(dst, pic, src);
  painter.restore();
}

void CImage::DrawImage(const CImage& source, const QRectF& dst, const QRectF& src) {
  Decode();
  if (m_picture.isNull()) return;
  QPainter painter(&m_picture);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  const QImage& pic = source.Picture();
  if (!pic.isNull() && !dst.isEmpty() && !src.isEmpty()) painter.drawImage(dst, pic, src);
}

bool CImage::RotateFlip(int type) {
  if (type < 0 || type > 7) return false;
  Decode();
  if (m_picture.isNull()) return false;
  // Types 0-3 turn clockwise by a quarter each; 4-7 do the same and then mirror left to right.
  QImage turned = (type & 3) ? m_picture.transformed(QTransform().rotate(90.0 * (type & 3))) : m_picture;
  if (type >= 4) turned = turned.mirrored(true, false);
  if (turned.isNull()) return false;
  m_picture = ForDisplay(std::move(turned));
  return true;
}

void CShrinkCache::Clear() {
  m_shrunk = QImage();
  m_nKey = 0;
}

void CShrinkCache::Draw(QPainter& painter, const CImage& image, QSize display, const QRectF& dst, const QRectF& src) {
  // A copy beyond this many pixels costs more memory than the smoothing is worth.
  constexpr qint64 MAX_CACHE_PIXELS = 16'777'216;
  const QImage& pic = image.Picture();
  const bool shrinking = display.width() > 0 && display.height() > 0 && display.width() < pic.width() &&
                         display.height() < pic.height();
  if (pic.isNull() || !shrinking || qint64(display.width()) * display.height() > MAX_CACHE_PIXELS ||
      painter.transform().type() > QTransform::TxTranslate) {
    Clear();
    image.Draw(painter, dst, src);
    return;
  }
  if (m_nKey != pic.cacheKey() || m_shrunk.size() != display) {
    m_shrunk = pic.scaled(display, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_nKey = pic.cacheKey();
  }
  const double kx = double(display.width()) / pic.width(), ky = double(display.height()) / pic.height();
  const QRectF part(src.x() * kx, src.y() * ky, src.width() * kx, src.height() * ky);
  painter.drawImage(dst, m_shrunk, part);
}

const std::vector<EncoderInfo>& GetImageEncoders() {
  static const std::vector<EncoderInfo> encoders = {
      {"image/bmp", "BMP", "*.BMP;*.DIB;*.RLE"},
      {"image/jpeg", "JPEG", "*.JPG;*.JPEG;*.JPE;*.JFIF"},
      {"image/gif", "GIF", "*.GIF"},
      {"image/tiff", "TIFF", "*.TIF;*.TIFF"},
      {"image/png", "PNG", "*.PNG"},
  };
  return encoders;
}

bool HasEncoder(const std::string& mimeType) {
  for (const EncoderInfo& e : GetImageEncoders())
    if (e.mimeType == mimeType) return true;
  return false;
}

SaveStatus CImage::Save(const std::string& path, const std::string& mimeType, int quality) const {
  if (!HasEncoder(mimeType)) return SaveStatus::NoEncoder;
  const QImage& pic = Picture();
  if (pic.isNull()) return SaveStatus::NoImage;
  QByteArray bytes;
  if (mimeType == "image/gif") {
    bytes = EncodeGif(pic);
  } else {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QByteArray::fromStdString(mimeType.substr(6)));
    if (mimeType == "image/jpeg") writer.setQuality(std::clamp(quality, 0, 100));
    // JPEG and BMP hold no transparency: composite it over black, as the bitmap would show.
    QImage out = pic;
    if ((mimeType == "image/jpeg" || mimeType == "image/bmp") && out.hasAlphaChannel()) {
      QImage flat(out.size(), QImage::Format_RGB32);
      flat.fill(Qt::black);
      QPainter(&flat).drawImage(0, 0, out);
      out = flat;
    }
    if (!writer.write(out)) bytes.clear();
  }
  if (bytes.isEmpty()) return SaveStatus::EncodeFailed;
  return WriteAtomically(path, bytes);
}

}  // namespace Imaging

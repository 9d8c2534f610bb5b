#include "platform/imaging/Image.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fileio/AtomicFile.h"
#include "platform/fileio/RegularFile.h"
#include "platform/imaging/ColourProfile.h"
#include "platform/imaging/GifEncoder.h"
#include "platform/imaging/ImageHeader.h"
#include "platform/imaging/JpegCodec.h"
#include "platform/imaging/RawCodec.h"
#include "platform/imaging/TgaCodec.h"
#include "platform/imaging/VipsCodec.h"

namespace Imaging {

// A picture as decoded, before it becomes a CImage's.
struct DecodedPicture {
  std::vector<QImage> frames;  // held: upright, the file's colours and depth
  std::vector<int> delays;
  int loop = 0;
  PhotoMetadata meta;
  PixelFormat format = PixelFormat::Undefined;
  long long width = 0, height = 0;  // true size, upright
  int turn = 0;                     // the file's orientation, applied
  DecodeError error = DecodeError::None;
};

namespace {

std::atomic<long long> g_nDecodeBudget{DEFAULT_DECODE_BUDGET};
// A file whose data cannot hold the pixels its header claims is damaged: it gets this much.
constexpr long long TRUNCATED_BUDGET = 256LL << 20;
// Files larger than this are not read into memory at all.
constexpr long long MAX_FILE_BYTES = 1LL << 31;
// Non-JPEG pictures above this many pixels are decoded reduced when a window needs less.
constexpr long long LARGE_PICTURE_PIXELS = 50'000'000LL;
constexpr int MIN_FRAME_DELAY_MS = 10;

// The held form of a picture: 8-bit RGB32 / premultiplied ARGB32, or the 16-bit equivalents.
QImage ForHolding(QImage img) {
  if (img.isNull()) return img;
  QImage::Format target;
  if (img.depth() == 64 || img.format() == QImage::Format_Grayscale16)
    target = img.hasAlphaChannel() ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBX64;
  else
    target = img.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  if (img.format() != target) img.convertTo(target);
  return img;
}

QImage ForDisplay(QImage img) {
  if (img.isNull()) return img;
  const QImage::Format target = img.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  if (img.format() != target) img.convertTo(target);
  return img;
}

// Bit 2: mirror left to right first; bits 0-1: then that many quarter turns clockwise.
int TurnOfOrientation(int orientation) {
  static const int turns[9] = {0, 0, 4, 2, 6, 7, 1, 5, 3};
  return (orientation >= 1 && orientation <= 8) ? turns[orientation] : 0;
}

// The turn after applying a rotate-flip type (its quarter turns, then a mirror) to a turn.
int ComposeTurn(int turn, int type) {
  const int quarters = ((turn & 3) + (type & 3)) & 3;
  if (type < 4) return (turn & 4) | quarters;
  // A mirror after the turns equals the turns reversed after a mirror.
  return ((turn & 4) ^ 4) | ((4 - quarters) & 3);
}

// A turn (in the same mirror-then-quarters form) applied after another.
int ThenTurn(int turn, int next) {
  if (next & 4) turn = ComposeTurn(turn, 4);
  return ComposeTurn(turn, next & 3);
}

// A rectangle of a turned picture (w × h as turned) in the picture's stored coordinates.
QRect UnturnRect(QRect r, int turn, int w, int h) {
  for (int q = turn & 3; q > 0; --q) {  // one clockwise quarter undone
    r = QRect(r.top(), w - r.left() - r.width(), r.height(), r.width());
    std::swap(w, h);
  }
  if (turn & 4) r = QRect(w - r.left() - r.width(), r.top(), r.width(), r.height());
  return r;
}

QImage Turned(const QImage& img, int turn) {
  if (turn == 0 || img.isNull()) return img;
  QImage out = (turn & 4) ? img.mirrored(true, false) : img;
  if (turn & 3) out = out.transformed(QTransform().rotate(90.0 * (turn & 3)));
  return out;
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

// What the bytes hold, read from the headers only.
struct SourceInfo {
  const unsigned char* data = nullptr;  // the picture's own bytes (a RAW file's preview)
  size_t size = 0;
  std::string preview;                  // owns a RAW preview's JPEG bytes
  QImage previewBitmap;                 // or its pixels
  ImageHeader header;
  VipsHeader vips;
  bool hasVips = false;
  long long width = 0, height = 0;      // one frame as stored
  PixelFormat format = PixelFormat::Undefined;
  bool sixteen = false;
  int frames = 1;
  int orientation = 1;
  bool truncated = false;
  bool displayCopy = false;             // pixels need converting to sRGB for the screen
  // A camera RAW file developed from its sensor data (the file's bytes), with its preview when
  // that has the picture's shape; or, when LibRaw cannot develop it, the preview that this
  // picture is, owning the bytes data points into.
  const unsigned char* rawData = nullptr;
  size_t rawSize = 0;
  RawFile raw;
  std::shared_ptr<SourceInfo> rawPreview;
};

void ProbePicture(const unsigned char* data, size_t size, SourceInfo& s);

// A camera RAW file: the sensor data is the picture, its preview serving every decode that needs
// no more detail than the preview holds.
void ProbeRaw(const unsigned char* data, size_t size, SourceInfo& s) {
  RawFile raw;
  if (!OpenCameraRaw(data, size, raw)) return;
  auto preview = std::make_shared<SourceInfo>();
  if (!raw.bitmap.isNull()) {
    preview->previewBitmap = raw.bitmap;
    preview->width = raw.bitmap.width();
    preview->height = raw.bitmap.height();
    preview->format = PixelFormat::RGB24;
  } else if (!raw.jpeg.empty()) {
    preview->preview = std::move(raw.jpeg);
    ProbePicture(reinterpret_cast<const unsigned char*>(preview->preview.data()), preview->preview.size(), *preview);
  }
  // The camera's preview is stored as its sensor is; the file's orientation turns both.
  preview->orientation = raw.orientation;
  raw.jpeg.clear();
  raw.bitmap = QImage();
  const bool hasPreview = preview->width > 0 && preview->height > 0;
  if (raw.width <= 0) {
    if (!hasPreview) return;
    s = *preview;  // its pointers stay valid: the bytes live on with the shared preview
    s.preview.clear();
    s.rawPreview = std::move(preview);
    return;
  }
  s.rawData = data;
  s.rawSize = size;
  s.raw = raw;
  s.width = raw.width;
  s.height = raw.height;
  s.format = PixelFormat::RGB24;
  s.orientation = raw.orientation;
  // Cameras often letterbox the preview of a 3:2 sensor into 4:3: such a preview stands in for
  // nothing.
  const double shape = double(raw.width) / raw.height;
  if (hasPreview && std::abs(double(preview->width) / double(preview->height) / shape - 1.0) < 0.03)
    s.rawPreview = std::move(preview);
}

void ProbePicture(const unsigned char* data, size_t size, SourceInfo& s) {
  s.data = data;
  s.size = size;
  s.header = ParseImageHeader(data, size);
  s.hasVips = ReadVipsHeader(data, size, s.vips);
  if (s.header.kind != FileFormat::Unknown && s.header.width > 0 && s.header.height > 0) {
    s.width = s.header.width;
    s.height = s.header.height;
    s.format = s.header.format;
  }
  if (s.hasVips) {
    if (s.width <= 0) {
      s.width = s.vips.width;
      s.height = s.vips.height;
    }
    if (s.format == PixelFormat::Undefined) s.format = s.vips.format;
    s.sixteen = s.vips.sixteenBit;
    s.frames = (s.vips.loader == VipsLoader::Gif || s.vips.loader == VipsLoader::Webp) ? s.vips.frames : 1;
    s.orientation = s.vips.orientation;
  }
  s.truncated = s.header.minimumBytes > 0 && (long long)size < s.header.minimumBytes;
  s.displayCopy = s.sixteen || !IsSrgbProfile(s.vips.meta.icc);
}

SourceInfo Probe(const unsigned char* data, size_t size) {
  SourceInfo s;
  if (LooksLikeCameraRaw(data, size)) {
    ProbeRaw(data, size, s);
    if (s.width > 0) return s;
    s = SourceInfo{};
  }
  ProbePicture(data, size, s);
  return s;
}

// How a picture is decoded: at which scale, by which road.
struct DecodePlan {
  double scale = 1.0;
  bool viaVips = false;
  int frames = 1;
  DecodeError error = DecodeError::None;
  bool develop = false;  // a RAW file's sensor data, through LibRaw (else its preview)
};

long long Ceil(double v) { return (long long)std::ceil(v - 1e-9); }

// Memory a decode at this scale takes: the held frames, a turned copy of one, the display
// copies, and the decoder's own buffers.
long long DecodeCost(const SourceInfo& s, double scale, bool viaVips, int frames) {
  const long long w = std::max(1LL, Ceil(double(s.width) * scale)), h = std::max(1LL, Ceil(double(s.height) * scale));
  // Counted in floating point: the sides come from the file and their products may not fit.
  const double held = s.sixteen ? 8 : 4;
  const double pixels = double(w) * double(h);
  double cost = pixels * held * (frames + 1) + (s.displayCopy ? pixels * 4 * frames : 0);
  cost += double(s.header.decoderBytes);
  const double whole = double(s.width) * double(s.height) * held;
  if (!viaVips) {
    // Qt's readers hand out their own picture, converted once; TIFF strips may span it all.
    if (s.header.kind != FileFormat::Jpeg && s.header.kind != FileFormat::Tga) cost += pixels * held;
    if (s.header.kind == FileFormat::Tiff) cost += whole;
  } else if (VipsDecodesWholeFrame(s.vips.loader)) {
    cost += whole * (frames > 1 ? 2 : 1);
  }
  return cost >= double(LLONG_MAX) ? LLONG_MAX : (long long)cost;
}

bool OwnRoad(const SourceInfo& s) {
  return !s.previewBitmap.isNull() || (QtFormatName(s.header.kind) != nullptr && s.width == s.header.width);
}

// The part of a developed RAW picture its preview holds (0 without a preview).
double RawPreviewScale(const SourceInfo& s) {
  return s.rawPreview ? double(s.rawPreview->width) / double(s.width) : 0.0;
}

// A RAW file's road: the preview when it holds the detail wanted (a preview a little smaller
// than the sensor counts as whole), else the sensor data developed at half size (no
// interpolation, the cheap road) or at full size, the finest the budget allows and the detail
// asks for; the preview again when neither fits.
DecodePlan PlanRaw(const SourceInfo& s, double wanted) {
  const double previewScale = RawPreviewScale(s);
  const DecodePlan preview{previewScale, false, 1, DecodeError::None};
  if (previewScale > 0 && wanted <= previewScale * 1.02) return preview;
  auto fits = [&](bool half) {
    const double pixels = double(s.width) * double(s.height) / (half ? 4.0 : 1.0);
    // The held picture and a turned copy of it.
    return DevelopBytes(s.raw, half) + pixels * 8 <= double(DecodeBudget());
  };
  for (const bool half : {false, true}) {
    if (!half && wanted <= 0.5) continue;
    if (!fits(half)) continue;
    DecodePlan plan{half ? 0.5 : 1.0, false, 1, DecodeError::None};
    plan.develop = true;
    return plan;
  }
  if (previewScale > 0) return preview;
  DecodePlan refused;
  refused.error = DecodeError::OverBudget;
  return refused;
}

DecodePlan PlanDecode(const SourceInfo& s, double wanted) {
  if (s.rawData) return PlanRaw(s, wanted);
  DecodePlan plan;
  if (s.width <= 0 || s.height <= 0 || (!OwnRoad(s) && !s.hasVips)) {
    plan.error = DecodeError::Unreadable;
    return plan;
  }
  const long long budget = s.truncated ? std::min(TRUNCATED_BUDGET, DecodeBudget()) : DecodeBudget();
  const bool vector = s.hasVips && s.vips.loader == VipsLoader::Svg;
  const bool jpeg = s.header.kind == FileFormat::Jpeg || s.vips.loader == VipsLoader::Jpeg;
  const bool canShrink = jpeg || s.vips.loader == VipsLoader::Webp || vector ||
                         SaturatingProduct(s.width, s.height) > LARGE_PICTURE_PIXELS;
  double start = 1.0;
  if (vector) start = std::max(wanted, 1.0);
  else if (canShrink && wanted < 1.0) start = std::max(wanted, 1.0 / 1024);
  // Powers of two: the steps JPEG's own scaling takes.
  if (!vector) start = std::pow(2.0, std::ceil(std::log2(start) - 1e-9));
  for (int frames : {s.frames, 1}) {
    for (double scale = start; scale * double(std::max(s.width, s.height)) >= 1.0; scale /= 2) {
      const bool ownHere = OwnRoad(s) && (scale == 1.0 || s.header.kind == FileFormat::Jpeg) &&
                           scale >= 1.0 / 8 && frames == 1;
      if (ownHere && DecodeCost(s, scale, false, 1) <= budget) return {scale, false, 1, DecodeError::None};
      if (s.hasVips && DecodeCost(s, scale, true, frames) <= budget) return {scale, true, frames, DecodeError::None};
      if (!OwnRoad(s) && s.hasVips && VipsDecodesWholeFrame(s.vips.loader) && !vector) break;
    }
    if (frames == 1) break;
  }
  plan.error = s.truncated ? DecodeError::Truncated : DecodeError::OverBudget;
  return plan;
}

QImage DecodeOwn(const SourceInfo& s, double scale) {
  if (!s.previewBitmap.isNull()) return s.previewBitmap;
  if (s.size == 0 || s.size > size_t(INT_MAX)) return {};
  if (s.header.kind == FileFormat::Jpeg) {
    const int w = int(Ceil(double(s.width) * scale)), h = int(Ceil(double(s.height) * scale));
    return scale < 1.0 ? DecodeJpeg(s.data, s.size, w, h) : DecodeJpeg(s.data, s.size);
  }
  if (s.header.kind == FileFormat::Tga) return ForHolding(DecodeTga(s.data, s.size));
  QImageReader::setAllocationLimit(int(std::min<long long>(INT_MAX, DecodeBudget() >> 20)));
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(s.data), qsizetype(s.size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, QtFormatName(s.header.kind));
  reader.setAutoTransform(false);
  QImage img;
  if (!reader.read(&img)) return {};
  return ForHolding(std::move(img));
}

DecodedPicture DecodeSource(const SourceInfo& s, double wanted);

// A developed RAW picture, from its sensor data or from its preview; either way of the sensor's
// size, upright.
DecodedPicture DecodeRaw(const SourceInfo& s, double wanted) {
  const DecodePlan plan = PlanRaw(s, wanted);
  DecodedPicture out;
  if (plan.error != DecodeError::None) {
    out.error = plan.error;
    return out;
  }
  const int turn = TurnOfOrientation(s.orientation);
  if (plan.develop) {
    QImage developed = DevelopCameraRaw(s.rawData, s.rawSize, plan.scale < 1.0);
    if (!developed.isNull()) out.frames.push_back(Turned(developed, turn));
  }
  // The preview when it serves, or when the sensor data could not be developed.
  if (out.frames.empty() && s.rawPreview) {
    out = DecodeSource(*s.rawPreview, std::min(1.0, wanted / RawPreviewScale(s)));
    if (out.frames.empty()) return out;
  }
  if (out.frames.empty()) {
    out.error = DecodeError::Unreadable;
    return out;
  }
  out.turn = turn;
  out.format = s.format;
  const bool swap = (turn & 1) != 0;
  out.width = swap ? s.height : s.width;
  out.height = swap ? s.width : s.height;
  return out;
}

DecodedPicture DecodeSource(const SourceInfo& s, double wanted) {
  if (s.rawData) return DecodeRaw(s, wanted);
  DecodedPicture out;
  const DecodePlan plan = PlanDecode(s, wanted);
  if (plan.error != DecodeError::None) {
    out.error = plan.error;
    return out;
  }
  bool profileApplied = false;
  if (!plan.viaVips) {
    QImage img = DecodeOwn(s, plan.scale);
    if (!img.isNull()) out.frames.push_back(std::move(img));
  }
  if (out.frames.empty() && s.hasVips) {
    // Qt's reader failed (CMYK JPEG, a TIFF it cannot read): libvips gets its turn.
    const DecodePlan vipsPlan = plan.viaVips ? plan : DecodePlan{plan.scale, true, 1, DecodeError::None};
    if (plan.viaVips || DecodeCost(s, plan.scale, true, 1) <= DecodeBudget()) {
      VipsPicture picture;
      if (DecodeWithVips(s.data, s.size, s.vips.loader, vipsPlan.scale, vipsPlan.frames > 1, picture)) {
        out.frames = std::move(picture.frames);
        out.delays = std::move(picture.delays);
        out.loop = picture.loop;
        profileApplied = picture.profileApplied;
      }
    }
  }
  if (out.frames.empty()) {
    out.error = DecodeError::Unreadable;
    return out;
  }
  out.meta = s.vips.meta;
  if (profileApplied) out.meta.icc.clear();
  const int turn = TurnOfOrientation(s.orientation);
  for (QImage& frame : out.frames) frame = Turned(frame, turn);
  out.turn = turn;
  out.format = s.format != PixelFormat::Undefined ? s.format
               : out.frames[0].hasAlphaChannel()   ? PixelFormat::ARGB32
                                                   : PixelFormat::RGB32;
  const bool swap = (turn & 1) != 0;
  out.width = swap ? s.height : s.width;
  out.height = swap ? s.width : s.height;
  return out;
}

SaveStatus WriteAtomically(const std::string& path, const QByteArray& bytes) {
  return WriteFileAtomically(path, std::string_view(bytes.constData(), size_t(bytes.size()))) == 0
             ? SaveStatus::Ok
             : SaveStatus::WriteFailed;
}

QImage ScaledTo(const QImage& img, int width, int height) {
  return img.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The scale at which a picture of this size fills the box (above 1 for a small one).
double FitScale(long long width, long long height, QSize box) {
  if (!box.isValid() || box.isEmpty() || width <= 0 || height <= 0) return 1.0;
  return std::min(double(box.width()) / double(width), double(box.height()) / double(height));
}

}  // namespace

void SetDecodeBudget(long long bytes) { g_nDecodeBudget = std::max(64LL << 20, bytes); }
long long DecodeBudget() { return g_nDecodeBudget; }

namespace {

// Opens a regular file for reading (a FIFO or device is refused without waiting for a writer)
// when it is not too large to read into memory.
int OpenImageFile(const std::string& path, struct stat& st) {
  const int fd = OpenRegularFile(path);
  if (fd < 0) return -1;
  const bool statted = ::fstat(fd, &st) == 0;
  if (!statted || st.st_size > MAX_FILE_BYTES) {
    const int err = statted ? EFBIG : errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

// Reads from offset on into out, which already has the room; returns the bytes it then holds,
// or -1.
ssize_t ReadAt(int fd, std::string& out, size_t offset) {
  size_t done = offset;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += size_t(n);
  }
  return ssize_t(done);
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::string& out) {
  out.clear();
  struct stat st {};
  const int fd = OpenImageFile(path, st);
  if (fd < 0) return false;
  out.resize(size_t(st.st_size));
  const ssize_t done = ReadAt(fd, out, 0);
  const int err = errno;
  ::close(fd);
  if (done < 0) {
    out.clear();
    errno = err;
    return false;
  }
  out.resize(size_t(done));  // a file that shrank while read keeps what was there
  return true;
}

void CImage::TakeDecoded(DecodedPicture&& d) const {
  m_error = d.error;
  if (d.frames.empty()) {
    // Nothing decoded: the image reads as 0 × 0 from now on.
    m_picture = m_display = QImage();
    m_frames.clear();
    m_nWidth = 0;
    m_nHeight = 0;
    if (m_error == DecodeError::None) m_error = DecodeError::Unreadable;
    return;
  }
  m_meta = std::move(d.meta);
  m_nFileTurn = d.turn;
  m_region.reset();
  m_regionPicture = QImage();
  m_bRegionFailed = false;
  m_picture = d.frames[0];
  m_display = ToDisplayColours(m_picture, m_meta.icc);
  m_frames.clear();
  m_delays.clear();
  if (d.frames.size() > 1) {
    for (const QImage& frame : d.frames) m_frames.push_back(ToDisplayColours(frame, m_meta.icc));
    m_delays = std::move(d.delays);
    m_nLoop = d.loop;
  }
}

CImage CImage::FromMemory(const void* data, size_t size) {
  CImage image;
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (!bytes || size == 0) {
    image.m_error = DecodeError::Unreadable;
    return image;
  }
  DecodedPicture d = DecodeSource(Probe(bytes, size), 1.0);
  image.m_nWidth = d.frames.empty() ? 0 : int(d.width);
  image.m_nHeight = d.frames.empty() ? 0 : int(d.height);
  image.m_format = d.format;
  image.TakeDecoded(std::move(d));
  return image;
}

CImage CImage::FromBytes(std::shared_ptr<const std::string> bytes, QSize fitInto) {
  CImage image;
  if (!bytes || bytes->empty()) {
    image.m_error = DecodeError::Unreadable;
    return image;
  }
  const auto* data = reinterpret_cast<const unsigned char*>(bytes->data());
  const SourceInfo s = Probe(data, bytes->size());
  const bool swap = (TurnOfOrientation(s.orientation) & 1) != 0;
  const double wanted = swap ? FitScale(s.height, s.width, fitInto) : FitScale(s.width, s.height, fitInto);
  DecodedPicture d = DecodeSource(s, wanted);
  image.m_nWidth = d.frames.empty() ? 0 : int(d.width);
  image.m_nHeight = d.frames.empty() ? 0 : int(d.height);
  image.m_format = d.format;
  image.TakeDecoded(std::move(d));
  if (!image.IsEmpty()) image.m_bytes = std::move(bytes);
  return image;
}

CImage CImage::FromFile(const std::string& path) {
  CImage image;
  auto file = std::make_shared<std::string>();
  if (!ReadFileBytes(path, *file) || file->empty()) {
    image.m_error = DecodeError::Unreadable;
    return image;
  }
  const SourceInfo s = Probe(reinterpret_cast<const unsigned char*>(file->data()), file->size());
  if (s.width <= 0 || s.height <= 0 || s.width > INT_MAX || s.height > INT_MAX) {
    image.m_error = DecodeError::Unreadable;
    return image;
  }
  const bool swap = (TurnOfOrientation(s.orientation) & 1) != 0;
  image.m_bytes = std::move(file);
  image.m_bPending = true;
  if (s.truncated) {
    // A header that claims more than the data holds is not believed: decoding shows what
    // there is (cheaply, as the budget for damaged files is small).
    image.m_nWidth = int(swap ? s.height : s.width);
    image.m_nHeight = int(swap ? s.width : s.height);
    image.m_format = s.format;
    image.Decode();
    return image;
  }
  image.m_nWidth = int(swap ? s.height : s.width);
  image.m_nHeight = int(swap ? s.width : s.height);
  image.m_format = s.format;
  return image;
}

CImage CImage::FromIcon(const QImage& icon) {
  return FromQImage(icon, PixelFormat::ARGB32);
}

CImage CImage::FromQImage(const QImage& picture, PixelFormat format) {
  CImage image;
  if (picture.isNull()) image.m_error = DecodeError::Unreadable;
  image.m_picture = ForDisplay(picture);
  image.m_display = image.m_picture;
  image.m_nWidth = image.m_picture.width();
  image.m_nHeight = image.m_picture.height();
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
  image.m_display = image.m_picture;
  image.m_nWidth = width;
  image.m_nHeight = height;
  image.m_format = format;
  return image;
}

void CImage::Decode() const {
  if (!m_bPending) return;
  m_bPending = false;
  const auto* data = reinterpret_cast<const unsigned char*>(m_bytes->data());
  DecodedPicture d = DecodeSource(Probe(data, m_bytes->size()), 1.0);
  TakeDecoded(std::move(d));
  // The bytes stay only while a finer decode may still be asked for.
  if (m_picture.isNull() || m_picture.width() >= m_nWidth) m_bytes.reset();
}

const QImage& CImage::Picture() const {
  Decode();
  if (!m_frames.empty()) return m_frames[size_t(std::clamp(m_nFrame, 0, int(m_frames.size()) - 1))];
  return m_display;
}

double CImage::HeldScale() const {
  if (m_nWidth <= 0 || m_bPending) return 1.0;
  return double(Picture().width()) / double(m_nWidth);
}

bool CImage::EnsureScale(double scale) {
  if (!m_bytes || m_bPending || IsEmpty()) return false;
  const double held = HeldScale();
  const bool vector = SniffVipsLoader(reinterpret_cast<const unsigned char*>(m_bytes->data()), m_bytes->size()) ==
                      VipsLoader::Svg;
  const double wanted = vector ? scale : std::min(scale, 1.0);
  if (held >= wanted * 0.999) return false;
  const SourceInfo s = Probe(reinterpret_cast<const unsigned char*>(m_bytes->data()), m_bytes->size());
  // Only a plan for more detail than is held is worth a decode.
  const DecodePlan plan = PlanDecode(s, wanted);
  if (plan.error != DecodeError::None || plan.scale <= held * 1.001) return false;
  DecodedPicture d = DecodeSource(s, wanted);
  if (d.frames.empty() || d.width <= 0) return false;
  if (double(d.frames[0].width()) / double(d.width) <= held * 1.001) return false;
  const int turn = m_nTurn, frame = m_nFrame;
  m_nWidth = int(d.width);
  m_nHeight = int(d.height);
  TakeDecoded(std::move(d));
  m_nTurn = 0;
  Transform(turn);
  m_nFrame = frame;
  return true;
}

int CImage::FrameCount() const {
  Decode();
  return m_frames.empty() ? 1 : int(m_frames.size());
}

int CImage::LoopCount() const {
  Decode();
  return m_nLoop;
}

const PhotoMetadata& CImage::Metadata() const {
  Decode();
  return m_meta;
}

int CImage::FrameDelay(int frame) const {
  Decode();
  if (frame < 0 || size_t(frame) >= m_delays.size()) return 100;
  return std::max(MIN_FRAME_DELAY_MS, m_delays[size_t(frame)]);
}

void CImage::SetFrame(int frame) {
  if (!m_frames.empty()) m_nFrame = std::clamp(frame, 0, int(m_frames.size()) - 1);
}

bool CImage::HasAlpha() const {
  Decode();
  if (!m_picture.hasAlphaChannel()) return false;
  // A picture that could be transparent but is opaque everywhere has nothing to lose.
  const QImage argb = m_picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x)
      if (qAlpha(line[x]) != 255) return true;
  }
  return false;
}

bool CImage::IsSixteenBit() const {
  Decode();
  return m_picture.depth() == 64;
}

CImage CImage::Thumbnail(int width, int height) const {
  CImage thumb;
  if (width <= 0 || height <= 0 || IsEmpty()) return thumb;
  if (m_bPending) {
    const auto* data = reinterpret_cast<const unsigned char*>(m_bytes->data());
    const size_t size = m_bytes->size();
    const SourceInfo s = Probe(data, size);
    const int turn = TurnOfOrientation(s.orientation);
    size_t off = 0, len = 0;
    if (s.header.kind == FileFormat::Jpeg && s.data == data && FindExifThumbnail(data, size, off, len)) {
      QImage small = Turned(DecodeJpeg(data + off, len), turn);
      if (small.width() >= width && small.height() >= height)
        return FromQImage(ScaledTo(ToDisplayColours(small, s.vips.meta.icc), width, height), m_format);
    }
    const double wanted = std::max(double(width) / m_nWidth, double(height) / m_nHeight);
    DecodedPicture d = DecodeSource(s, wanted);
    if (d.frames.empty()) return thumb;
    return FromQImage(ScaledTo(ToDisplayColours(d.frames[0], d.meta.icc), width, height), m_format);
  }
  const QImage& full = Picture();
  if (full.isNull()) return thumb;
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
bool PreviewServes(const QImage& preview, QSize want, long long width, long long height) {
  if (preview.isNull() || preview.width() + 1 < want.width() || preview.height() + 1 < want.height()) return false;
  const double shape = double(width) / double(height);
  const double previewShape = double(preview.width()) / preview.height();
  return std::abs(previewShape / shape - 1.0) < 0.03;
}

QImage Fitted(const QImage& picture, QSize want) {
  if (picture.isNull() || want.isEmpty()) return {};
  return ForDisplay(picture.size() == want ? picture : ScaledTo(picture, want.width(), want.height()));
}

// Opens a regular file and reads its first bytes, where headers and EXIF previews are. Returns
// the open descriptor (for reading on), or -1 when there is nothing to read.
int OpenWithPrefix(const std::string& path, struct stat& st, std::string& bytes) {
  const int fd = OpenImageFile(path, st);
  if (fd < 0) return -1;
  bytes.resize(size_t(std::min<long long>(st.st_size, PREVIEW_PREFIX_BYTES)));
  const ssize_t got = ReadAt(fd, bytes, 0);
  if (got <= 0) {
    ::close(fd);
    return -1;
  }
  bytes.resize(size_t(got));
  return fd;
}

// Reads the rest of a file whose first bytes are already in bytes.
void ReadRest(int fd, const struct stat& st, std::string& bytes) {
  if (st.st_size <= (long long)bytes.size()) return;
  const size_t prefix = bytes.size();
  bytes.resize(size_t(st.st_size));
  const ssize_t got = ReadAt(fd, bytes, prefix);
  bytes.resize(got < 0 ? prefix : size_t(got));
}

// The upright size and format the bytes declare.
bool UprightSize(const SourceInfo& s, Preview& out) {
  if (s.width <= 0 || s.height <= 0 || s.width > INT_MAX || s.height > INT_MAX) return false;
  const bool swap = (TurnOfOrientation(s.orientation) & 1) != 0;
  out.width = int(swap ? s.height : s.width);
  out.height = int(swap ? s.width : s.height);
  out.format = s.format != PixelFormat::Undefined ? s.format : PixelFormat::RGB32;
  out.reducedDecode = s.header.kind == FileFormat::Jpeg || s.vips.loader == VipsLoader::Jpeg;
  return true;
}

// A JPEG read by the program's own road, without the general reader: its header, its EXIF
// orientation and its colour profile, all from the segments before the image data.
struct QuickJpeg {
  ImageHeader header;
  int orientation = 1;
  std::string icc;
  int turn = 0;
  bool Read(const unsigned char* data, size_t size) {
    header = ParseImageHeader(data, size);
    if (header.kind != FileFormat::Jpeg || header.width <= 0 || header.height <= 0 || header.width > INT_MAX ||
        header.height > INT_MAX || header.format == PixelFormat::Undefined)
      return false;
    if (!ReadJpegTags(data, size, orientation, icc)) return false;
    turn = TurnOfOrientation(orientation);
    return true;
  }
  // The upright size and the format, as a preview reports them.
  void Describe(Preview& out) const {
    const bool swap = (turn & 1) != 0;
    out.width = int(swap ? header.height : header.width);
    out.height = int(swap ? header.width : header.height);
    out.format = header.format;
    out.reducedDecode = true;
  }
};

}  // namespace

Preview ProbeFile(const std::string& path) {
  Preview probe;
  struct stat st {};
  std::string bytes;
  const int fd = OpenWithPrefix(path, st, bytes);
  if (fd < 0) return probe;
  auto data = [&] { return reinterpret_cast<const unsigned char*>(bytes.data()); };
  QuickJpeg jpeg;
  if (jpeg.Read(data(), bytes.size())) {
    ::close(fd);
    jpeg.Describe(probe);
    return probe;
  }
  const bool whole = (long long)bytes.size() >= st.st_size;
  // Most headers sit in the first bytes; camera RAW files and some others need the whole file.
  if (!UprightSize(Probe(data(), bytes.size()), probe) && !whole) {
    ReadRest(fd, st, bytes);
    UprightSize(Probe(data(), bytes.size()), probe);
  }
  ::close(fd);
  return probe;
}

Preview PreviewFromFile(const std::string& path, int boxSide) {
  Preview preview;
  struct stat st {};
  auto bytes = std::make_shared<std::string>();
  const int fd = OpenWithPrefix(path, st, *bytes);
  if (fd < 0) return preview;
  auto data = [&] { return reinterpret_cast<const unsigned char*>(bytes->data()); };
  QuickJpeg jpeg;
  if (jpeg.Read(data(), bytes->size())) {
    // Photos take the short road: the EXIF preview when it serves, else a decode reduced by
    // the decoder itself, turned upright and brought to sRGB.
    jpeg.Describe(preview);
    const QSize want = FitInSquare(preview.width, preview.height, boxSide);
    size_t off = 0, len = 0;
    if (FindExifThumbnail(data(), bytes->size(), off, len)) {
      const QImage small = Turned(DecodeJpeg(data() + off, len), jpeg.turn);
      if (PreviewServes(small, want, preview.width, preview.height)) {
        ::close(fd);
        preview.picture = Fitted(ToDisplayColours(small, jpeg.icc), want);
        return preview;
      }
    }
    ReadRest(fd, st, *bytes);
    const bool swap = (jpeg.turn & 1) != 0;
    const QSize stored = swap ? want.transposed() : want;
    const QImage reduced = DecodeJpeg(data(), bytes->size(), stored.width(), stored.height());
    if (!reduced.isNull()) {
      ::close(fd);
      preview.picture = Fitted(ToDisplayColours(Turned(reduced, jpeg.turn), jpeg.icc), want);
      return preview;
    }
    preview = Preview();  // not for this road (CMYK, damaged): the general reader tries
  } else {
    const SourceInfo s = Probe(data(), bytes->size());
    size_t off = 0, len = 0;
    if (s.header.kind == FileFormat::Jpeg && s.data == data() && UprightSize(s, preview) &&
        FindExifThumbnail(data(), bytes->size(), off, len)) {
      const QImage small = Turned(DecodeJpeg(data() + off, len), TurnOfOrientation(s.orientation));
      const QSize want = FitInSquare(preview.width, preview.height, boxSide);
      if (PreviewServes(small, want, preview.width, preview.height)) {
        ::close(fd);
        preview.picture = Fitted(ToDisplayColours(small, s.vips.meta.icc), want);
        return preview;
      }
    }
    preview = Preview();
  }
  // The whole file, decoded as finely as the square needs.
  ReadRest(fd, st, *bytes);
  ::close(fd);
  const CImage image = CImage::FromBytes(std::move(bytes), QSize(boxSide, boxSide));
  const QImage& picture = image.Picture();
  if (image.IsEmpty() || picture.isNull()) return preview;
  preview.picture = Fitted(picture, FitInSquare(image.Width(), image.Height(), boxSide));
  preview.width = image.Width();
  preview.height = image.Height();
  preview.format = image.Format();
  return preview;
}

CImage CImage::Scaled(int width, int height) const {
  CImage out;
  if (width <= 0 || height <= 0 || IsEmpty() || qint64(width) * height > MAX_DECODE_PIXELS) return out;
  QImage source;
  if (m_bPending) {
    // Decoded just fine enough for the copy, without keeping the full picture.
    const SourceInfo s = Probe(reinterpret_cast<const unsigned char*>(m_bytes->data()), m_bytes->size());
    DecodedPicture d = DecodeSource(s, std::max(double(width) / m_nWidth, double(height) / m_nHeight));
    if (d.frames.empty()) return out;
    source = std::move(d.frames[0]);
    out.m_meta = std::move(d.meta);
  } else {
    source = m_frames.empty() ? m_picture : Picture();
    out.m_meta = m_meta;
    if (!m_frames.empty()) out.m_meta.icc.clear();  // frames are held in sRGB
  }
  if (source.isNull()) return CImage();
  out.m_picture = source.size() == QSize(width, height) ? source : ScaledTo(source, width, height);
  if (out.m_picture.isNull()) return CImage();
  out.m_display = ToDisplayColours(out.m_picture, out.m_meta.icc);
  out.m_nWidth = width;
  out.m_nHeight = height;
  out.m_format = m_format;
  return out;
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

bool CImage::DrawRegion(QPainter& painter, const QRectF& dst, const QRectF& src) const {
  if (!m_bytes || m_bPending || !m_frames.empty() || m_bRegionFailed || src.isEmpty()) return false;
  const double held = HeldScale(), want = std::min(1.0, dst.width() / src.width());
  if (held >= 0.999 || want <= held * 1.01) return false;
  const auto* data = reinterpret_cast<const unsigned char*>(m_bytes->data());
  const QRect whole(0, 0, m_nWidth, m_nHeight);
  const QRect inSight = src.toAlignedRect() & whole;
  const int turn = ThenTurn(m_nFileTurn, m_nTurn);  // the file's orientation, then the user's turns
  const bool have = !m_regionPicture.isNull() && m_nRegionTurn == turn && m_regionRect.contains(inSight) &&
                    m_regionPicture.width() >= int(m_regionRect.width() * want * 0.999);
  if (!have) {
    if (!m_region && !LooksLikeCameraRaw(data, m_bytes->size()))
      m_region = OpenRegionSource(data, m_bytes->size(), SniffVipsLoader(data, m_bytes->size()));
    // The part in sight with a margin for panning.
    const QRect need = src.adjusted(-src.width() / 4, -src.height() / 4, src.width() / 4, src.height() / 4)
                           .toAlignedRect() & whole;
    QImage part = m_region ? FetchRegion(*m_region, UnturnRect(need, turn, m_nWidth, m_nHeight), want) : QImage();
    if (part.isNull()) {
      m_bRegionFailed = true;
      return false;
    }
    m_regionPicture = ToDisplayColours(Turned(part, turn), m_meta.icc);
    m_regionRect = need;
    m_nRegionTurn = turn;
  }
  const double kx = double(m_regionPicture.width()) / m_regionRect.width();
  const double ky = double(m_regionPicture.height()) / m_regionRect.height();
  const QRectF part((src.x() - m_regionRect.x()) * kx, (src.y() - m_regionRect.y()) * ky, src.width() * kx,
                    src.height() * ky);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, dst.width() < part.width());
  painter.drawImage(dst, m_regionPicture, part);
  painter.restore();
  return true;
}

void CImage::Draw(QPainter& painter, const QRectF& dst, const QRectF& src) const {
  const QImage& pic = Picture();
  if (pic.isNull() || dst.isEmpty() || src.isEmpty() || m_nWidth <= 0 || m_nHeight <= 0) return;
  if (DrawRegion(painter, dst, src)) return;
  // Source rectangles come in true pixels; the held picture may be smaller or larger.
  const double hx = double(pic.width()) / m_nWidth, hy = double(pic.height()) / m_nHeight;
  const QRectF held(src.x() * hx, src.y() * hy, src.width() * hx, src.height() * hy);
  if (DrawAsBlocks(painter, pic, dst, held)) return;
  const QRectF whole(0, 0, pic.width(), pic.height());
  const QSize target = dst.size().toSize();
  if (held == whole && target.width() < pic.width() && target.height() < pic.height() && !target.isEmpty() &&
      painter.transform().type() <= QTransform::TxTranslate) {
    // The whole picture shrunk: area averaging rather than point sampling.
    painter.drawImage(dst.topLeft(), pic.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return;
  }
  painter.save();
  // Shrinking is smoothed; enlarging keeps the pixels sharp, as a viewer zooming in should.
  const bool shrinking = dst.width() < held.width() || dst.height() < held.height();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, shrinking);
  painter.drawImage(dst, pic, held);
  painter.restore();
}

void CImage::DrawImage(const CImage& source, const QRectF& dst, const QRectF& src) {
  Decode();
  if (m_picture.isNull()) return;
  {
    QPainter painter(&m_picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!dst.isEmpty() && !src.isEmpty()) source.Draw(painter, dst, src);
  }
  m_display = ToDisplayColours(m_picture, m_meta.icc);
}

void CImage::Transform(int turn) {
  if (turn == 0) return;
  const bool shared = m_display.constBits() == m_picture.constBits();
  m_picture = Turned(m_picture, turn);
  m_display = shared ? m_picture : Turned(m_display, turn);
  for (QImage& frame : m_frames) frame = Turned(frame, turn);
  if (turn & 1) std::swap(m_nWidth, m_nHeight);
  // A later finer decode replays this.
  m_nTurn = ThenTurn(m_nTurn, turn);
}

bool CImage::RotateFlip(int type) {
  if (type < 0 || type > 7) return false;
  Decode();
  if (m_picture.isNull()) return false;
  // Types 0-3 turn clockwise by a quarter each; 4-7 do the same and then mirror left to right.
  auto apply = [type](const QImage& img) {
    QImage turned = (type & 3) ? img.transformed(QTransform().rotate(90.0 * (type & 3))) : img;
    return type >= 4 ? turned.mirrored(true, false) : turned;
  };
  QImage turned = apply(m_picture);
  if (turned.isNull()) return false;
  const bool shared = m_display.constBits() == m_picture.constBits();
  m_picture = std::move(turned);
  m_display = shared ? m_picture : apply(m_display);
  for (QImage& frame : m_frames) frame = apply(frame);
  if (type & 1) std::swap(m_nWidth, m_nHeight);
  m_nTurn = ComposeTurn(m_nTurn, type);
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
  // src is in true pixels.
  const double kx = double(display.width()) / image.Width(), ky = double(display.height()) / image.Height();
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
      {"image/webp", "WEBP", "*.WEBP"},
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
  const QImage& shown = Picture();
  if (shown.isNull()) return SaveStatus::NoImage;
  const std::string format = mimeType.substr(6);
  // JPEG and BMP hold no transparency: composite it over black, as the bitmap would show.
  auto flattened = [](const QImage& img) {
    if (!img.hasAlphaChannel()) return img;
    QImage flat(img.size(), img.depth() == 64 ? QImage::Format_RGBX64 : QImage::Format_RGB32);
    flat.fill(Qt::black);
    QPainter(&flat).drawImage(0, 0, img);
    return flat;
  };
  QByteArray bytes;
  if (format == "gif") {
    bytes = EncodeGif(shown);
  } else if (format == "bmp") {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "bmp").write(flattened(shown))) bytes.clear();
  } else {
    // The stored colours, depth and metadata; an animation saves the frame on show.
    QImage pixels = m_frames.empty() ? m_picture : shown;
    if (format == "jpeg") pixels = flattened(pixels);
    // Frames are held as shown, in sRGB: the stored profile no longer describes them.
    bytes = EncodeWithVips(pixels, m_frames.empty() ? m_meta : PhotoMetadata{m_meta.exif, m_meta.xmp, {}}, format,
                           std::clamp(quality, 0, 100));
  }
  if (bytes.isEmpty()) return SaveStatus::EncodeFailed;
  return WriteAtomically(path, bytes);
}

}  // namespace Imaging

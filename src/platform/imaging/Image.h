#pragma once
// The imaging layer: every decode, scale, turn, draw and encode of a picture goes through
// CImage. It is the only place that talks to the image libraries (Qt image I/O,
// libjpeg-turbo, giflib).
//
// A CImage always exists once asked for: a file that cannot be decoded gives an image of
// width 0, height 0 and PixelFormat::Undefined, and later steps draw and save nothing.

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QPainter;

namespace Imaging {

// The pixel formats a picture can report, read from the file's own header.
enum class PixelFormat {
  Undefined,
  Indexed1,
  Indexed4,
  Indexed8,
  Grey16,
  RGB555,
  RGB565,
  ARGB1555,
  RGB24,
  RGB32,
  ARGB32,
  PARGB32,
  RGB48,
  ARGB64,
  PARGB64,
};

// Rotate-flip types, numbered as the program's commands use them.
enum RotateFlipType : int {
  Rotate90FlipNone = 1,   // quarter turn clockwise
  Rotate270FlipNone = 3,  // quarter turn counter-clockwise
  Rotate180FlipX = 6,     // top to bottom
  Rotate270FlipX = 7,     // quarter turn counter-clockwise, then left to right
};

// Outcome of a save.
enum class SaveStatus {
  Ok,
  NoImage,         // the image is empty (0 × 0)
  NoEncoder,       // no encoder for that MIME type
  EncodeFailed,    // the encoder refused the picture
  WriteFailed,     // the target folder could not be written (rights, full disk, ...)
};

struct EncoderInfo {
  std::string mimeType;     // "image/jpeg"
  std::string description;  // "JPEG"
  std::string extensions;   // "*.jpg;*.jpeg;*.jpe;*.jfif"
};

// Refused before allocating: a header that claims more pixels than this decodes to an empty
// image (about 1 GiB at four bytes per pixel).
constexpr long long MAX_DECODE_PIXELS = 268'435'456LL;

class CImage {
public:
  CImage() = default;  // empty: 0 × 0, undefined format

  // Decoding. Only the first frame of a multi-frame file is decoded. The bytes are not kept:
  // the caller may free them once this returns.
  static CImage FromMemory(const void* data, size_t size);
  static CImage FromMemory(const std::string& bytes) { return FromMemory(bytes.data(), bytes.size()); }
  // Reads the file (byte path, any name the file system holds); the file is closed before
  // this returns. Size and format come from the header at once, the pixels are decoded on
  // first use, so a thumbnail of a photo never decodes it at full size. A file whose pixels
  // then fail to decode reads as 0 × 0 from that point on.
  static CImage FromFile(const std::string& path);
  // An icon's picture: transparency kept as alpha, reported as 32-bit ARGB.
  static CImage FromIcon(const QImage& icon);
  // A picture made by the program (screenshots, drawn bitmaps), with the format to report.
  static CImage FromQImage(const QImage& picture, PixelFormat format);
  // A new bitmap filled with transparent black; formats without alpha read as black.
  static CImage NewBitmap(int width, int height, PixelFormat format);

  bool IsEmpty() const { return Width() == 0; }
  int Width() const { return m_bPending ? m_nWidth : m_picture.width(); }
  int Height() const { return m_bPending ? m_nHeight : m_picture.height(); }
  PixelFormat Format() const { return Width() == 0 ? PixelFormat::Undefined : m_format; }

  // A new image of exactly width × height. A JPEG with an embedded EXIF thumbnail gives that
  // thumbnail scaled; other JPEGs are decoded at a reduced scale. Empty for an empty image or a
  // size below 1.
  CImage Thumbnail(int width, int height) const;
  // The same, straight from a file: the cheapest road for a folder of photos.
  static CImage ThumbnailFromFile(const std::string& path, int width, int height);
  // A copy of exactly width × height, resampled smoothly, in this image's pixel format. A JPEG
  // still waiting to be decoded is decoded reduced by the decoder when the copy is at most half
  // its size (never from an embedded thumbnail). Empty for an empty image or a size below 1.
  CImage Scaled(int width, int height) const;
  // Bytes the pixels of a width × height picture take in memory, decoded.
  static long long PixelBytes(long long width, long long height) { return width * height * 4; }

  // Draws the source rectangle (image pixels) into the destination rectangle (painter
  // units), scaling with smooth resampling when the picture shrinks.
  void Draw(QPainter& painter, const QRectF& dst, const QRectF& src) const;
  // Draws a source rectangle of another image into this one (a drawing surface on an image).
  void DrawImage(const CImage& source, const QRectF& dst, const QRectF& src);

  // Turns or mirrors in place; width and height swap after a quarter turn. False (and the
  // image unchanged) for an unknown type or an empty image.
  bool RotateFlip(int type);

  // Encodes to the path: written to a temporary file in the target folder and renamed over
  // the target only when complete, so a failed save leaves any existing file untouched.
  // quality (0-100) is honoured by the JPEG encoder.
  SaveStatus Save(const std::string& path, const std::string& mimeType, int quality) const;

  // The decoded picture, for the toolkit (clipboard, print preview): RGB32, or premultiplied
  // ARGB32 when the picture has transparency.
  const QImage& Picture() const;

private:
  void Decode() const;

  mutable QImage m_picture;
  mutable QByteArray m_source;    // the file's bytes while the pixels wait to be decoded
  mutable bool m_bPending = false;
  int m_nWidth = 0, m_nHeight = 0;  // from the header, while pending
  PixelFormat m_format = PixelFormat::Undefined;
};

// A picture shown shrunk: the shrunk copy (area-averaged, so fine detail does not alias) is
// made once per picture and display size, and every paint only copies the visible part of it.
class CShrinkCache {
public:
  // display: the size the whole image is shown at; dst and src as for CImage::Draw.
  void Draw(QPainter& painter, const CImage& image, QSize display, const QRectF& dst, const QRectF& src);
  void Clear();

private:
  QImage m_shrunk;
  qint64 m_nKey = 0;
};

// What a thumbnail needs from a picture file: a reduced picture and the whole picture's own
// size and format.
struct Preview {
  QImage picture;  // fits the requested square; null when nothing could be decoded
  int width = 0;   // the whole picture, as the file declares it
  int height = 0;
  PixelFormat format = PixelFormat::Undefined;
  bool reducedDecode = false;  // the format decodes straight at a reduced scale (JPEG)
};

// Decodes a file for a thumbnail that fits a square of boxSide pixels, reading only what it
// needs: a JPEG's EXIF preview from the file's first 64 KB when it has the picture's shape and
// is large enough, else the file decoded at the smallest scale that still fills the square
// (DCT scaling for JPEG). Pictures smaller than the square keep their size. Only regular files
// are read. Safe to call from several threads at once.
Preview PreviewFromFile(const std::string& path, int boxSide);
// The size and format a picture file's header declares, from its first 64 KB only; no picture.
// Zero sizes when the header does not say (or the file is no regular file).
Preview ProbeFile(const std::string& path);

// Installed encoders: BMP, JPEG, GIF, TIFF and PNG.
const std::vector<EncoderInfo>& GetImageEncoders();
// True when some encoder's MIME type equals the text exactly.
bool HasEncoder(const std::string& mimeType);

// Reads a whole regular file by its byte path. False with errno set when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& out);

// The pixel format a file's header declares, without decoding it. Undefined when the bytes
// are no known image.
PixelFormat PixelFormatOfHeader(const void* data, size_t size);

}  // namespace Imaging

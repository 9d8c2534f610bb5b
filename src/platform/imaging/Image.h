#pragma once
// The imaging layer: every decode, scale, turn, draw and encode of a picture goes through
// CImage. It is the only place that talks to the image libraries (Qt image I/O,
// libjpeg-turbo, giflib, libvips, LibRaw, lcms2).
//
// A CImage always exists once asked for: a file that cannot be decoded gives an image of
// width 0, height 0 and PixelFormat::Undefined, and later steps draw and save nothing.
//
// Pictures are upright: the file's EXIF orientation is applied when decoding, so width,
// height, drawing, thumbnails and saving all see the picture as its camera meant it. They keep
// the file's own colours and depth (16-bit stays 16-bit) for saving; drawing and Picture()
// show them converted to sRGB. A picture may be held below its true size (too large for the
// memory budget, or decoded just large enough for the window); Width() and Height() stay the
// true size and Draw() takes source rectangles in true pixels.

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <memory>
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

// Why a picture is empty.
enum class DecodeError {
  None,
  Unreadable,   // not a picture this program knows, or damaged beyond decoding
  OverBudget,   // even its smallest decode would exceed the memory budget
  Truncated,    // the header claims far more pixels than the file's data can hold
};

// The metadata blocks of a photo as stored: EXIF (with its "Exif\0\0" header), XMP packet,
// ICC profile. Kept through turns and scaling and written with the saved file.
struct PhotoMetadata {
  std::string exif, xmp, icc;
};

struct EncoderInfo {
  std::string mimeType;     // "image/jpeg"
  std::string description;  // "JPEG"
  std::string extensions;   // "*.jpg;*.jpeg;*.jpe;*.jfif"
};

// Refused before allocating by the low-level readers and by bitmaps the program makes
// (about 1 GiB at four bytes per pixel). Decodes themselves are held to the memory budget.
constexpr long long MAX_DECODE_PIXELS = 268'435'456LL;

// Memory one decode may take: its pixels, the decoder's own buffers and the copies made on
// the way. A picture above it is decoded at the largest reduced scale that fits. Default 1 GiB.
constexpr long long DEFAULT_DECODE_BUDGET = 1LL << 30;
void SetDecodeBudget(long long bytes);
long long DecodeBudget();

struct VipsRegionSource;

class CImage {
public:
  CImage() = default;  // empty: 0 × 0, undefined format

  // Decoding. All frames of an animated GIF or WebP are decoded; of other multi-frame files
  // the first. The bytes are not kept: the caller may free them once this returns.
  static CImage FromMemory(const void* data, size_t size);
  static CImage FromMemory(const std::string& bytes) { return FromMemory(bytes.data(), bytes.size()); }
  // Decodes shared bytes, kept so that EnsureScale can decode more detail later. With a box,
  // a decoder that can reduce stops at the detail the picture needs to fit that box.
  static CImage FromBytes(std::shared_ptr<const std::string> bytes, QSize fitInto = QSize());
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
  int Width() const { return m_nWidth; }
  int Height() const { return m_nHeight; }
  PixelFormat Format() const { return Width() == 0 ? PixelFormat::Undefined : m_format; }
  DecodeError Error() const { return m_error; }

  // Held pixels per true pixel: below 1 for a picture held reduced, above 1 for a vector
  // picture rendered finer than its nominal size.
  double HeldScale() const;
  // Decodes again with at least this much detail (held pixels per true pixel, at most 1 for
  // rasters) when the bytes are still at hand and the budget allows; turns made so far are
  // applied again. True when the held picture changed.
  bool EnsureScale(double scale);

  // Animation: the frames of an animated GIF or WebP, their delays (milliseconds, at least
  // 10 as browsers play them) and how often it plays (0: for ever). One frame otherwise.
  int FrameCount() const;
  int FrameDelay(int frame) const;
  int LoopCount() const;
  int CurrentFrame() const { return m_nFrame; }
  // Chooses the frame that Draw and Picture show.
  void SetFrame(int frame);

  const PhotoMetadata& Metadata() const;
  // Some pixel is not fully opaque.
  bool HasAlpha() const;
  bool IsSixteenBit() const;

  // A new image of exactly width × height, upright and in sRGB. A JPEG with an embedded EXIF
  // thumbnail gives that thumbnail scaled; other pictures are decoded at a reduced scale.
  // Empty for an empty image or a size below 1.
  CImage Thumbnail(int width, int height) const;
  // The same, straight from a file: the cheapest road for a folder of photos.
  static CImage ThumbnailFromFile(const std::string& path, int width, int height);
  // A copy of exactly width × height, resampled smoothly, keeping the pixel format, depth,
  // alpha and metadata (of an animation, the frame on show). A picture still waiting to be
  // decoded is decoded reduced where the decoder can (never from an embedded thumbnail).
  // Empty for an empty image or a size below 1.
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
  // quality (0-100) is honoured by the JPEG and WebP encoders. JPEG, PNG, TIFF and WebP keep
  // the metadata (orientation written as 1); PNG and TIFF keep 16 bits per channel.
  SaveStatus Save(const std::string& path, const std::string& mimeType, int quality) const;

  // The held picture as shown (the current frame, in sRGB), for the toolkit (clipboard, print
  // preview): RGB32, or premultiplied ARGB32 when the picture has transparency.
  const QImage& Picture() const;

private:
  void Decode() const;
  void TakeDecoded(struct DecodedPicture&& decoded) const;
  void Transform(int turn);
  // Draws from a part decoded at more detail than is held, when the zoom asks for it.
  bool DrawRegion(QPainter& painter, const QRectF& dst, const QRectF& src) const;

  mutable QImage m_picture;       // held: upright, the file's colours and depth
  mutable QImage m_display;       // m_picture in sRGB, 8-bit (shares m_picture when equal)
  mutable std::vector<QImage> m_frames;  // an animation's frames as shown
  mutable std::vector<int> m_delays;
  mutable int m_nLoop = 0;
  int m_nFrame = 0;
  mutable PhotoMetadata m_meta;
  mutable std::shared_ptr<const std::string> m_bytes;  // the file's bytes, for a pending or finer decode
  mutable bool m_bPending = false;
  mutable int m_nWidth = 0, m_nHeight = 0;  // true size, upright (0 once a decode failed)
  int m_nTurn = 0;                   // turns since decoding: bit 2 mirror first, bits 0-1 quarter turns
  mutable int m_nFileTurn = 0;       // the file's orientation, as such a turn
  // A part of a picture held reduced, decoded at the detail the zoom asks for.
  mutable std::shared_ptr<VipsRegionSource> m_region;
  mutable QImage m_regionPicture;    // as shown
  mutable QRect m_regionRect;        // which part, in true pixels as shown
  mutable int m_nRegionTurn = -1;    // the turn it was fetched for
  mutable bool m_bRegionFailed = false;
  mutable DecodeError m_error = DecodeError::None;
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

// Installed encoders: BMP, JPEG, GIF, TIFF, PNG and WebP.
const std::vector<EncoderInfo>& GetImageEncoders();
// True when some encoder's MIME type equals the text exactly.
bool HasEncoder(const std::string& mimeType);

// Starts the image libraries. Called once at start-up, before any other thread runs: libvips
// sets environment variables as it starts, which threads reading them at that moment crash on.
void StartImaging();

// Reads a whole regular file by its byte path. False with errno set when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& out);

// The pixel format a file's header declares, without decoding it. Undefined when the bytes
// are no known image.
PixelFormat PixelFormatOfHeader(const void* data, size_t size);

}  // namespace Imaging

// The imaging layer: decoding with the header's pixel format, refusal of oversized headers,
// damaged files, thumbnails, turns, drawing and saving.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <sys/stat.h>
#include <unistd.h>

#include "image/IconFile.h"
#include "platform/imaging/Image.h"
#include "support/TestSupport.h"

using Imaging::CImage;
using Imaging::PixelFormat;

namespace {

std::string Encode(const QImage& img, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  EXPECT_TRUE(writer.write(img)) << format;
  return bytes.toStdString();
}

// A picture with a horizontal gradient and a distinct top-left corner.
QImage Gradient(int w, int h, QImage::Format format = QImage::Format_RGB32) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), 80));
  img.setPixel(0, 0, qRgb(255, 0, 0));
  return img.convertToFormat(format);
}

QImage Palette(int w, int h, int colours) {
  QImage img(w, h, QImage::Format_Indexed8);
  img.setColorCount(colours);
  for (int i = 0; i < colours; ++i) img.setColor(i, qRgb(i * 255 / colours, 255 - i * 255 / colours, 40));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, uint((x + y) % colours));
  return img;
}

std::string Tga(int w, int h, int depth, int type) {
  std::string b(18, '\0');
  b[2] = char(type);
  b[12] = char(w & 0xFF);
  b[13] = char(w >> 8);
  b[14] = char(h & 0xFF);
  b[15] = char(h >> 8);
  b[16] = char(depth);
  b[17] = char(depth == 32 ? 0x28 : 0x20);  // top-left origin, alpha bits
  for (int i = 0; i < w * h; ++i)
    for (int c = 0; c < depth / 8; ++c) b += char(c == 0 ? 0xC0 : 0x30);
  return b;
}

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// A PNG written chunk by chunk: Qt's writer never makes 2- or 4-bit palette files.
std::string BigEndian32(uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// One PNG chunk: length, type, data and the CRC over type and data.
std::string PngChunk(const char* type, const std::string& data) {
  const std::string body = std::string(type, 4) + data;
  return BigEndian32(uint32_t(data.size())) + body + BigEndian32(Crc32(body));
}

std::string Png(int w, int h, int depth, int colourType, const std::string& palette = {}) {
  auto be32 = BigEndian32;
  auto chunk = PngChunk;
  const int channels = colourType == 2 ? 3 : colourType == 6 ? 4 : colourType == 4 ? 2 : 1;
  const size_t rowBytes = (size_t(w) * size_t(depth) * size_t(channels) + 7) / 8;
  std::string raw;
  for (int y = 0; y < h; ++y) raw += '\0' + std::string(rowBytes, char(0x12));
  const QByteArray z = qCompress(QByteArray::fromStdString(raw)).mid(4);  // the zlib stream alone
  std::string ihdr = be32(uint32_t(w)) + be32(uint32_t(h));
  ihdr += char(depth);
  ihdr += char(colourType);
  ihdr += std::string(3, '\0');
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + (palette.empty() ? "" : chunk("PLTE", palette)) +
         chunk("IDAT", z.toStdString()) + chunk("IEND", "");
}

std::string GifBytes(const QImage& img) {
  test::TempDir dir;
  EXPECT_EQ(CImage::FromQImage(img, PixelFormat::Indexed8).Save(dir.File("g.gif"), "image/gif", 0),
            Imaging::SaveStatus::Ok);
  return test::ReadFile(dir.File("g.gif"));
}

// The photo with an EXIF block whose IFD1 points at the thumbnail.
std::string WithExifThumbnail(const std::string& photo, const std::string& thumb) {
  auto le16 = [](uint32_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
  auto le32 = [&](uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); };
  std::string tiff = std::string("II*\0", 4) + le32(8);
  tiff += le16(0) + le32(14);  // IFD0: no entries, IFD1 at 14
  const uint32_t thumbOffset = 14 + 2 + 2 * 12 + 4;
  tiff += le16(2) + le16(0x0201) + le16(4) + le32(1) + le32(thumbOffset) + le16(0x0202) + le16(4) + le32(1) +
          le32(uint32_t(thumb.size())) + le32(0);
  tiff += thumb;
  const std::string app1 = std::string("Exif\0\0", 6) + tiff;
  const size_t len = app1.size() + 2;
  const std::string withExif =
      photo.substr(0, 2) + "\xFF\xE1" + char(len >> 8) + char(len & 0xFF) + app1 + photo.substr(2);
  return withExif;
}

std::string Info(const std::string& bytes) { return GetImageInfoText(CImage::FromMemory(bytes)); }

}  // namespace

TEST(Imaging, DescriptionFollowsTheFilesOwnHeader) {
  struct Row {
    const char* name;
    std::string bytes;
    const char* info;
  } rows[] = {
      {"24-bit JPEG", Encode(Gradient(640, 480), "jpeg"), "640x480x24b"},
      {"grey JPEG", Encode(Gradient(64, 48, QImage::Format_Grayscale8), "jpeg"), "64x48x8b"},
      {"4-bit palette PNG", Png(30, 20, 4, 3, std::string(48, '\x40')), "30x20x4b"},
      {"2-bit palette PNG", Png(30, 20, 2, 3, std::string(12, '\x40')), "30x20x4b"},
      {"1-bit grey PNG", Png(30, 20, 1, 0), "30x20x1b"},
      {"16-bit grey PNG", Png(30, 20, 16, 0), "30x20x16b"},
      {"16-bit RGBA PNG", Png(30, 20, 16, 6), "30x20x64b"},
      {"8-bit palette PNG", Encode(Palette(30, 20, 200), "png"), "30x20x8b"},
      {"RGBA PNG", Encode(Gradient(30, 20, QImage::Format_ARGB32), "png"), "30x20x32b"},
      {"RGB PNG", Encode(Gradient(30, 20, QImage::Format_RGB888), "png"), "30x20x24b"},
      {"16-bit RGB PNG", Encode(Gradient(30, 20, QImage::Format_RGBX64), "png"), "30x20x48b"},
      {"1-bit BMP", Encode(Gradient(33, 7, QImage::Format_Mono), "bmp"), "33x7x1b"},
      {"8-bit BMP", Encode(Palette(30, 20, 200), "bmp"), "30x20x8b"},
      {"24-bit BMP", Encode(Gradient(30, 20), "bmp"), "30x20x24b"},
      {"TIFF", Encode(Gradient(30, 20, QImage::Format_RGB888), "tiff"), "30x20x24b"},
      {"24-bit TGA", Tga(5, 4, 24, 2), "5x4x24b"},
      {"grey TGA", Tga(5, 4, 8, 3), "5x4x8b"},
      {"32-bit TGA", Tga(5, 4, 32, 2), "5x4x32b"},
      {"empty", "", "0x0x0b"},
      {"text", "hello, this is no picture at all", "0x0x0b"},
  };
  for (const Row& r : rows) EXPECT_EQ(Info(r.bytes), r.info) << r.name;
}

TEST(Imaging, PaletteGifDescribesEightBitsAndDecodesItsFirstFrame) {
  CImage src = CImage::FromQImage(Palette(40, 30, 5), PixelFormat::Indexed8);
  test::TempDir dir;
  const std::string path = dir.File("p.gif");
  ASSERT_EQ(src.Save(path, "image/gif", 0), Imaging::SaveStatus::Ok);
  CImage back = CImage::FromFile(path);
  EXPECT_EQ(GetImageInfoText(back), "40x30x8b");
  // Five colours keep their exact values.
  EXPECT_EQ(back.Picture().pixel(3, 0), src.Picture().pixel(3, 0));
  EXPECT_EQ(back.Picture().pixel(17, 11), src.Picture().pixel(17, 11));
}

TEST(Imaging, HugeHeadersAreRefusedBeforeAllocating) {
  // PNG IHDR claiming 100,000 × 100,000 pixels, and one claiming the largest sides a 32-bit
  // field holds (their product overflows 64 bits), each with a scrap of data after it.
  auto png = [](uint32_t side) {
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           PngChunk("IHDR", BigEndian32(side) + BigEndian32(side) + std::string("\x08\x02\0\0\0", 5)) +
           std::string(64, '\x11');
  };
  std::string bmp = Encode(Gradient(4, 4), "bmp");
  for (int i : {18, 22}) {  // width and height fields
    bmp[size_t(i)] = char(0xa0);
    bmp[size_t(i) + 1] = char(0x86);
    bmp[size_t(i) + 2] = char(0x01);
  }
  for (const std::string& bytes : {png(100000), png(0xFFFFFFFFu), bmp}) {
    EXPECT_EQ(Info(bytes), "0x0x0b");
    test::TempDir dir;
    EXPECT_EQ(GetImageInfoText(CImage::FromFile(dir.Write("huge", bytes))), "0x0x0b");
  }
}

TEST(Imaging, DamagedAndTruncatedFilesNeverCrash) {
  const std::string files[] = {
      Encode(Gradient(64, 48), "jpeg"), Encode(Gradient(64, 48), "png"), GifBytes(Palette(64, 48, 50)),
      Encode(Gradient(64, 48), "bmp"),  Encode(Gradient(64, 48), "tiff"), Tga(16, 16, 24, 2),
  };
  for (const std::string& file : files) {
    for (size_t cut : {size_t(0), size_t(3), size_t(12), size_t(30), file.size() / 2, file.size() - 1}) {
      const CImage img = CImage::FromMemory(file.substr(0, cut));
      EXPECT_GE(img.Width(), 0);
      EXPECT_LE(img.Width(), 64);
    }
    std::string damaged = file;
    for (size_t i = 20; i < damaged.size(); i += 7) damaged[i] = char(damaged[i] ^ 0x5A);
    const CImage img = CImage::FromMemory(damaged);
    EXPECT_LE(img.Width(), 65535);
  }
  // A missing file and a folder decode to nothing.
  test::TempDir dir;
  EXPECT_EQ(GetImageInfoText(CImage::FromFile(dir.File("missing.png"))), "0x0x0b");
  EXPECT_EQ(GetImageInfoText(CImage::FromFile(dir.Path())), "0x0x0b");
}

TEST(Imaging, LazyFileDecodeFallsToEmptyWhenThePixelsAreDamaged) {
  test::TempDir dir;
  // A valid PNG header followed by garbage: the header's size first, nothing once decoded.
  std::string png = Encode(Gradient(20, 10), "png").substr(0, 33) + std::string(40, '\x7f');
  CImage img = CImage::FromFile(dir.Write("bad.png", png));
  EXPECT_TRUE(img.Picture().isNull());
  EXPECT_EQ(GetImageInfoText(img), "0x0x0b");
}

TEST(Imaging, NonUtf8FileNamesOpen) {
  test::TempDir dir;
  const std::string path = dir.Write("pic \xff\xfe 'q\".png", Encode(Gradient(7, 5), "png"));
  EXPECT_EQ(GetImageInfoText(CImage::FromFile(path)), "7x5x24b");
}

TEST(Imaging, RotateFlipTypes) {
  // 3 × 2 with the red marker at the top-left.
  const CImage start = CImage::FromQImage(Gradient(3, 2), PixelFormat::RGB24);
  const QRgb red = qRgb(255, 0, 0);
  struct Row {
    std::vector<int> types;
    int w, h;
    QPoint red;  // where the marker ends up
  } rows[] = {
      {{1}, 2, 3, {1, 0}},     // clockwise: top-left goes top-right
      {{3}, 2, 3, {0, 2}},     // counter-clockwise: top-left goes bottom-left
      {{6}, 3, 2, {0, 1}},     // top to bottom
      {{7}, 2, 3, {1, 2}},     // counter-clockwise, then left to right
      {{7, 3}, 3, 2, {2, 0}},  // together a left-right mirror
      {{3, 3, 3, 3}, 3, 2, {0, 0}},
      {{1, 3}, 3, 2, {0, 0}},
      {{7, 3, 7, 3}, 3, 2, {0, 0}},
  };
  for (const Row& r : rows) {
    CImage img = start;
    for (int t : r.types) ASSERT_TRUE(img.RotateFlip(t));
    ASSERT_EQ(img.Width(), r.w);
    ASSERT_EQ(img.Height(), r.h);
    EXPECT_EQ(img.Picture().pixel(r.red), red) << r.types.size() << " turns from " << r.types[0];
    EXPECT_EQ(img.Format(), PixelFormat::RGB24);
  }
  CImage empty;
  EXPECT_FALSE(empty.RotateFlip(1));
  CImage img = start;
  EXPECT_FALSE(img.RotateFlip(9));
  EXPECT_EQ(img.Picture(), start.Picture());
}

TEST(Imaging, FourTurnsGiveBackEveryPixel) {
  const CImage start = CImage::FromQImage(Gradient(31, 17), PixelFormat::RGB24);
  CImage img = start;
  for (int i = 0; i < 4; ++i) img.RotateFlip(Imaging::Rotate270FlipNone);
  EXPECT_EQ(img.Picture(), start.Picture());
}

TEST(Imaging, ThumbnailUsesTheEmbeddedExifPicture) {
  // A red photo whose EXIF data carries a blue thumbnail.
  QImage red(320, 240, QImage::Format_RGB32);
  red.fill(qRgb(255, 0, 0));
  QImage blue(160, 120, QImage::Format_RGB32);
  blue.fill(qRgb(0, 0, 255));
  const std::string photo = Encode(red, "jpeg", 90), thumb = Encode(blue, "jpeg", 90);
  const std::string withExif = WithExifThumbnail(photo, thumb);
  test::TempDir dir;
  const CImage img = CImage::FromFile(dir.Write("exif.jpg", withExif));
  EXPECT_EQ(GetImageInfoText(img), "320x240x24b");
  const CImage small = img.Thumbnail(100, 75);
  ASSERT_EQ(small.Width(), 100);
  ASSERT_EQ(small.Height(), 75);
  EXPECT_GT(qBlue(small.Picture().pixel(50, 37)), 200);
  // Larger than the embedded picture: the photo itself, reduced by the decoder.
  const CImage large = img.Thumbnail(200, 150);
  ASSERT_EQ(large.Width(), 200);
  EXPECT_GT(qRed(large.Picture().pixel(100, 75)), 200);
  // Without EXIF: the photo at the requested size.
  const CImage plain = CImage::ThumbnailFromFile(dir.Write("plain.jpg", photo), 50, 30);
  EXPECT_EQ(plain.Width(), 50);
  EXPECT_EQ(plain.Height(), 30);
  EXPECT_GT(qRed(plain.Picture().pixel(25, 15)), 200);
  EXPECT_TRUE(CImage().Thumbnail(10, 10).IsEmpty());
}

TEST(Imaging, DrawingASourceRectangleIntoAnImage) {
  CImage target = CImage::NewBitmap(20, 10, PixelFormat::RGB24);
  EXPECT_EQ(GetImageInfoText(target), "20x10x24b");
  EXPECT_EQ(target.Picture().pixel(5, 5), qRgb(0, 0, 0));
  const CImage src = CImage::FromQImage(Gradient(4, 4), PixelFormat::RGB24);
  // The red corner pixel, enlarged to fill the left half.
  target.DrawImage(src, QRectF(0, 0, 10, 10), QRectF(0, 0, 1, 1));
  EXPECT_EQ(target.Picture().pixel(5, 5), qRgb(255, 0, 0));
  EXPECT_EQ(target.Picture().pixel(15, 5), qRgb(0, 0, 0));
  EXPECT_TRUE(CImage::NewBitmap(0, 5, PixelFormat::RGB24).IsEmpty());
  EXPECT_TRUE(CImage::NewBitmap(100000, 100000, PixelFormat::RGB24).IsEmpty());
}

TEST(Imaging, EncodersByMimeType) {
  for (const char* mime : {"image/bmp", "image/jpeg", "image/gif", "image/tiff", "image/png"})
    EXPECT_TRUE(Imaging::HasEncoder(mime)) << mime;
  for (const char* mime : {"image/x-icon", "image/tga", "image/jpg", "image/x-emf", ""})
    EXPECT_FALSE(Imaging::HasEncoder(mime)) << mime;
}

TEST(Imaging, SavedFilesDecodeBackInTheirFormat) {
  test::TempDir dir;
  const CImage src = CImage::FromQImage(Gradient(60, 40), PixelFormat::RGB24);
  struct Row {
    const char* mime;
    const char* name;
    bool exact;
  } rows[] = {{"image/png", "a.png", true}, {"image/bmp", "a.bmp", true}, {"image/tiff", "a.tif", true},
              {"image/jpeg", "a.jpg", false}, {"image/gif", "a.gif", false}};
  for (const Row& r : rows) {
    const std::string path = dir.File(r.name);
    ASSERT_EQ(src.Save(path, r.mime, 90), Imaging::SaveStatus::Ok) << r.mime;
    const CImage back = CImage::FromFile(path);
    ASSERT_EQ(back.Width(), 60) << r.mime;
    if (r.exact) {
      EXPECT_EQ(back.Picture().convertToFormat(QImage::Format_RGB32), src.Picture()) << r.mime;
      continue;
    }
    // Lossy, and the GIF palette is a reduction of a 2,400-colour gradient: close on average.
    double error = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) {
        const QRgb a = src.Picture().pixel(x, y), b = back.Picture().pixel(x, y);
        error += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
      }
    EXPECT_LT(error / (60 * 40 * 3), 6.0) << r.mime;
  }
  EXPECT_EQ(src.Save(dir.File("a.ico"), "image/x-icon", 90), Imaging::SaveStatus::NoEncoder);
  EXPECT_EQ(CImage().Save(dir.File("e.png"), "image/png", 90), Imaging::SaveStatus::NoImage);
}

TEST(Imaging, JpegQualityIsHonoured) {
  test::TempDir dir;
  const CImage src = CImage::FromQImage(Gradient(200, 150), PixelFormat::RGB24);
  ASSERT_EQ(src.Save(dir.File("low.jpg"), "image/jpeg", 5), Imaging::SaveStatus::Ok);
  ASSERT_EQ(src.Save(dir.File("high.jpg"), "image/jpeg", 98), Imaging::SaveStatus::Ok);
  EXPECT_LT(test::ReadFile(dir.File("low.jpg")).size() * 3, test::ReadFile(dir.File("high.jpg")).size());
}

TEST(Imaging, AFailedSaveLeavesTheTargetAndFolderAsTheyWere) {
  test::TempDir dir;
  const CImage src = CImage::FromQImage(Gradient(10, 10), PixelFormat::RGB24);
  const std::string existing = dir.Write("keep.png", "precious bytes");
  // Nothing to encode: the old file stays.
  EXPECT_EQ(CImage().Save(existing, "image/png", 90), Imaging::SaveStatus::NoImage);
  // A folder in the way of the target.
  const std::string folder = dir.MakeDir("taken.png");
  EXPECT_EQ(src.Save(folder, "image/png", 90), Imaging::SaveStatus::WriteFailed);
  // A folder without write rights (skipped when running with rights over everything).
  const std::string locked = dir.MakeDir("locked");
  const std::string inside = dir.Write("locked/old.png", "old");
  ::chmod(locked.c_str(), 0555);
  if (::access(locked.c_str(), W_OK) != 0) {
    EXPECT_EQ(src.Save(inside, "image/png", 90), Imaging::SaveStatus::WriteFailed);
    EXPECT_EQ(test::ReadFile(inside), "old");
  }
  ::chmod(locked.c_str(), 0755);
  EXPECT_EQ(test::ReadFile(existing), "precious bytes");
  // No temporary file is left behind, and a good save replaces the old file whole.
  ASSERT_EQ(src.Save(existing, "image/png", 90), Imaging::SaveStatus::Ok);
  EXPECT_EQ(GetImageInfoText(CImage::FromFile(existing)), "10x10x24b");
  int entries = 0;
  for (const char* name : {"keep.png", "taken.png", "locked"}) entries += ::access(dir.File(name).c_str(), F_OK) == 0;
  EXPECT_EQ(entries, 3);
  EXPECT_EQ(std::system(("test $(ls -A '" + dir.Path() + "' | wc -l) -eq 3").c_str()), 0);
}

TEST(Imaging, SaveKeepsTheModeOfTheFileItReplaces) {
  test::TempDir dir;
  const std::string path = dir.Write("shared.png", "x");
  ::chmod(path.c_str(), 0640);
  ASSERT_EQ(CImage::FromQImage(Gradient(4, 4), PixelFormat::RGB24).Save(path, "image/png", 90),
            Imaging::SaveStatus::Ok);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(Imaging, GifKeepsTransparency) {
  QImage img(8, 8, QImage::Format_ARGB32);
  img.fill(qRgba(0, 0, 0, 0));
  img.setPixel(2, 2, qRgba(10, 200, 30, 255));
  test::TempDir dir;
  ASSERT_EQ(CImage::FromQImage(img, PixelFormat::ARGB32).Save(dir.File("t.gif"), "image/gif", 0),
            Imaging::SaveStatus::Ok);
  const QImage back = CImage::FromFile(dir.File("t.gif")).Picture();
  EXPECT_EQ(qAlpha(back.pixel(0, 0)), 0);
  EXPECT_EQ(back.pixel(2, 2), qRgb(10, 200, 30));
}

TEST(Imaging, EnlargedDrawingShowsEachPixelAsASharpBlock) {
  const CImage src = CImage::FromQImage(Gradient(6, 5), PixelFormat::RGB24);
  struct Row {
    QRectF dst, src;
  } rows[] = {
      {{0, 0, 60, 50}, {0, 0, 6, 5}},         // every pixel, ten times
      {{0, 0, 100, 80}, {1.5, 0.3, 2, 1.6}},   // a panned part at fifty times
      {{3, 7, 12, 10}, {0, 0, 6, 5}},          // twice: the general road
  };
  for (const Row& r : rows) {
    QImage out(120, 100, QImage::Format_RGB32);
    out.fill(Qt::white);
    {
      QPainter p(&out);
      src.Draw(p, r.dst, r.src);
    }
    const double kx = r.dst.width() / r.src.width(), ky = r.dst.height() / r.src.height();
    for (int y = int(r.dst.top()) + 1; y < int(r.dst.bottom()) - 1; y += 3)
      for (int x = int(r.dst.left()) + 1; x < int(r.dst.right()) - 1; x += 3) {
        const int sx = int(r.src.left() + (x + 0.5 - r.dst.left()) / kx);
        const int sy = int(r.src.top() + (y + 0.5 - r.dst.top()) / ky);
        ASSERT_EQ(out.pixel(x, y), src.Picture().pixel(sx, sy)) << x << "," << y << " scale " << kx;
      }
    EXPECT_EQ(out.pixel(int(r.dst.right()) + 1, int(r.dst.bottom()) + 1), qRgb(255, 255, 255));
  }
}

TEST(Imaging, AMultiFrameGifShowsItsFirstFrame) {
  // Our encoder's single frame, repeated as a second frame with a local palette of other colours.
  const std::string one = GifBytes(Palette(8, 6, 4));
  const size_t globalTable = size_t(3) << ((uint8_t(one[10]) & 7) + 1);
  const size_t frame = 13 + globalTable;
  ASSERT_EQ(one[frame], ',');
  ASSERT_EQ(one.back(), ';');
  std::string second = one.substr(frame, one.size() - 1 - frame);
  second[9] = char(0x80 | (uint8_t(one[10]) & 7));  // a local colour table of the same size
  second.insert(10, std::string(globalTable, '\xEE'));
  const std::string two = one.substr(0, one.size() - 1) + second + ";";
  {  // the fixture really holds a second frame of that colour
    QByteArray bytes = QByteArray::fromStdString(two);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    QImage frame1, frame2;
    ASSERT_TRUE(reader.read(&frame1));
    ASSERT_TRUE(reader.read(&frame2));
    ASSERT_EQ(frame2.pixel(1, 1), qRgb(0xEE, 0xEE, 0xEE));
  }
  const CImage img = CImage::FromMemory(two);
  ASSERT_EQ(GetImageInfoText(img), "8x6x8b");
  const QImage first = CImage::FromMemory(one).Picture();
  EXPECT_EQ(img.Picture(), first);
  EXPECT_NE(img.Picture().pixel(1, 1), qRgb(0xEE, 0xEE, 0xEE));
}

TEST(Imaging, AnExifThumbnailClaimingAHugeSizeIsPassedOver) {
  QImage red(320, 240, QImage::Format_RGB32);
  red.fill(qRgb(255, 0, 0));
  const std::string photo = Encode(red, "jpeg", 90);
  std::string thumb = Encode(Gradient(160, 120), "jpeg", 90);
  const size_t sof = thumb.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  thumb.replace(sof + 5, 4, "\xEA\x60\xEA\x60");  // 60,000 × 60,000
  test::TempDir dir;
  const CImage small = CImage::FromFile(dir.Write("lying.jpg", WithExifThumbnail(photo, thumb))).Thumbnail(100, 75);
  ASSERT_EQ(small.Width(), 100);
  EXPECT_GT(qRed(small.Picture().pixel(50, 37)), 200) << "made from the photo itself";
}

TEST(Imaging, TgaPixelsInEveryStorage) {
  auto header = [](int type, int mapType, int mapLength, int depth, int descriptor) {
    std::string h(18, '\0');
    h[1] = char(mapType);
    h[2] = char(type);
    h[5] = char(mapLength);
    h[7] = char(mapType ? 24 : 0);
    h[12] = 3;  // 3 × 2
    h[14] = 2;
    h[16] = char(depth);
    h[17] = char(descriptor);
    return h;
  };
  const std::string red("\x00\x00\xFF", 3), blue("\xFF\x00\x00", 3);
  struct Row {
    const char* name;
    std::string file;
    QRgb topLeft, bottomRight;
  } rows[] = {
      // Bottom-up rows (the default): the first pixel stored is the bottom-left one.
      {"raw, bottom-up", header(2, 0, 0, 24, 0) + red + red + red + blue + blue + blue, qRgb(0, 0, 255), qRgb(255, 0, 0)},
      {"raw, top-down", header(2, 0, 0, 24, 0x20) + red + red + red + blue + blue + blue, qRgb(255, 0, 0), qRgb(0, 0, 255)},
      {"run-length", header(10, 0, 0, 24, 0x20) + "\x82" + red + "\x02" + blue + blue + blue, qRgb(255, 0, 0), qRgb(0, 0, 255)},
      {"colour-mapped", header(1, 1, 2, 8, 0x20) + red + blue + std::string("\0\0\0\1\1\1", 6), qRgb(255, 0, 0), qRgb(0, 0, 255)},
      {"grey", header(3, 0, 0, 8, 0x20) + std::string("\x10\x10\x10\x80\x80\x80", 6), qRgb(16, 16, 16), qRgb(128, 128, 128)},
      {"cut short", header(2, 0, 0, 24, 0x20) + red + red, qRgb(255, 0, 0), qRgb(0, 0, 0)},
  };
  for (const Row& r : rows) {
    const CImage img = CImage::FromMemory(r.file);
    ASSERT_EQ(img.Width(), 3) << r.name;
    EXPECT_EQ(img.Picture().pixel(0, 0), r.topLeft) << r.name;
    EXPECT_EQ(img.Picture().pixel(2, 1), r.bottomRight) << r.name;
  }
}

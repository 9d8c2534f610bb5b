// One image converted: the MIME table, the size decision, the order of mirrors and turns,
// the written file and the ways a save fails without losing anything.

#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>
#include <sys/stat.h>

#include "ConvertHelpers.h"
#include "convert/ConvertImage.h"
#include "support/TestSupport.h"

using namespace convert_test;

TEST(ConvertEngine, MimeTypesOfExtensions) {
  const struct {
    const char* ext;
    const char* mime;
    bool encoder;
  } rows[] = {
      {"jpg", "image/jpeg", true}, {"jpeg", "image/jpeg", true}, {"bmp", "image/bmp", true},
      {"png", "image/png", true},  {"gif", "image/gif", true},   {"tif", "image/tiff", true},
      {"exi", "image/exif", false}, {"ico", "image/x-icon", false}, {"icon", "image/x-icon", false},
      {"emf", "image/x-emf", false}, {"wmf", "image/x-wmf", false}, {"JPG", "image/JPG", false},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(GetMimeTypeForExtension(r.ext), r.mime) << r.ext;
    EXPECT_EQ(FindEncoder(GetMimeTypeForExtension(r.ext)), r.encoder) << r.ext;
  }
}

TEST(ConvertEngine, SizeDecision) {
  const struct {
    int w, h;
    bool bySize;
    int percent, tw, th;
    bool scale;
    int ow, oh;
  } rows[] = {
      {101, 75, false, 50, 0, 0, true, 50, 37},
      {101, 75, false, 100, 0, 0, false, 101, 75},
      {100, 100, false, 70, 0, 0, true, 70, 70},
      {10, 10, false, 1, 0, 0, true, 0, 0},
      {1024, 768, true, 100, 1024, 768, false, 1024, 768},
      {1024, 769, true, 100, 1024, 768, true, 1024, 768},
      {1024, 768, true, 50, 1024, 768, false, 1024, 768},  // size mode ignores the percentage
  };
  for (const auto& r : rows) {
    const ScaleDecision d = DecideScale(r.w, r.h, r.bySize, float(r.percent) * 0.01f, r.tw, r.th);
    EXPECT_EQ(d.bScale, r.scale) << r.w << "x" << r.h << " " << r.percent;
    EXPECT_EQ(d.nWidth, r.ow) << r.w << "x" << r.h << " " << r.percent;
    EXPECT_EQ(d.nHeight, r.oh) << r.w << "x" << r.h << " " << r.percent;
  }
  // Fitting inside the box keeps the shape; the other side is rounded and at least 1.
  const struct {
    int w, h, bw, bh;
    bool scale;
    int ow, oh;
  } fits[] = {
      {4000, 3000, 800, 600, true, 800, 600},  {3000, 4000, 800, 600, true, 450, 600},
      {800, 600, 800, 600, false, 800, 600},   {1000, 1, 10, 10, true, 10, 1},
      {101, 75, 50, 50, true, 50, 37},         {40, 30, 400, 400, true, 400, 300},
  };
  for (const auto& f : fits) {
    const ScaleDecision d = DecideScale(f.w, f.h, true, 1.0f, f.bw, f.bh, true);
    EXPECT_EQ(d.bScale, f.scale) << f.w << "x" << f.h;
    EXPECT_EQ(d.nWidth, f.ow) << f.w << "x" << f.h;
    EXPECT_EQ(d.nHeight, f.oh) << f.w << "x" << f.h;
  }
  EXPECT_EQ(NormalizeTurns(-1), 3);
  EXPECT_EQ(NormalizeTurns(-6), 2);
  EXPECT_EQ(NormalizeTurns(5), 1);
}

TEST(ConvertEngine, MirrorsComeBeforeTurns) {
  // Start: r b / g g. Corners clockwise from the top left.
  const struct {
    bool h, v;
    int turns;
    const char* corners;
  } rows[] = {
      {false, false, 0, "rbgg"},
      {true, false, 0, "brgg"},
      {false, true, 0, "ggbr"},
      {false, false, 1, "grbg"},
      {false, false, 3, "bggr"},  // one turn to the left
      {true, false, 1, "gbrg"},   // mirrored first, then turned
      {true, true, 2, "rbgg"},
  };
  for (const auto& r : rows) {
    Imaging::CImage img = Imaging::CImage::FromQImage(Quarters(40, 20), Imaging::PixelFormat::RGB24);
    ApplyTransforms(img, r.h, r.v, r.turns);
    EXPECT_EQ(Corners(img.Picture()), r.corners) << r.h << r.v << r.turns;
    EXPECT_EQ(img.Width(), r.turns % 2 ? 20 : 40);
  }
}

TEST(ConvertEngine, WritesTheFormatOfTheExtensionAtTheDecidedSize) {
  test::TempDir dir;
  const struct {
    const char* name;
    const char* format;
    bool bySize;
    int percent, w, h;
    int ow, oh;
  } rows[] = {
      {"a.png", "png", false, 100, 0, 0, 101, 75},
      {"b.jpg", "jpeg", false, 50, 0, 0, 50, 37},
      {"c.bmp", "bmp", true, 100, 30, 20, 30, 20},
      {"d.gif", "gif", false, 200, 0, 0, 202, 150},
      {"e.TIF", "tiff", false, 100, 0, 0, 101, 75},
  };
  for (const auto& r : rows) {
    Imaging::CImage src = Imaging::CImage::FromQImage(Quarters(101, 75), Imaging::PixelFormat::RGB24);
    const std::string out = dir.File(r.name);
    ASSERT_EQ(ConvertImage(out, r.bySize, float(r.percent) * 0.01f, r.w, r.h, false, false, 1, src, 80),
              ConvertStatus::Ok)
        << r.name;
    QImageReader reader(QString::fromStdString(out));
    EXPECT_EQ(reader.format(), QByteArray(r.format)) << r.name;
    const QImage back = reader.read();
    // One right turn: the sizes swap.
    EXPECT_EQ(back.size(), QSize(r.oh, r.ow)) << r.name;
    EXPECT_EQ(Corners(back), "grbg") << r.name;
    // The source is turned in place only when no scaling was needed.
    const bool scaled = r.bySize || r.percent != 100;
    EXPECT_EQ(src.Width(), scaled ? 101 : 75) << r.name;
  }
}

TEST(ConvertEngine, FailuresWriteNothingAndKeepWhatWasThere) {
  test::TempDir dir;
  Imaging::CImage src = Imaging::CImage::FromQImage(Quarters(20, 20), Imaging::PixelFormat::RGB24);
  auto convert = [&](const std::string& path) { return ConvertImage(path, false, 1.0f, 0, 0, false, false, 0, src, 60); };
  EXPECT_EQ(convert(dir.File("noext")), ConvertStatus::NoExtension);
  // A dot in a folder's name is no extension.
  dir.MakeDir("a.b");
  EXPECT_EQ(convert(dir.File("a.b/name")), ConvertStatus::NoExtension);
  EXPECT_EQ(convert(dir.File("x.ico")), ConvertStatus::NoEncoder);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.File("x.ico"))));
  Imaging::CImage empty;
  EXPECT_EQ(ConvertImage(dir.File("e.png"), false, 1.0f, 0, 0, false, false, 0, empty, 60), ConvertStatus::NoImage);
  EXPECT_EQ(ConvertImage(dir.File("z.png"), false, 0.01f, 0, 0, false, false, 0, src, 60), ConvertStatus::NoImage);

  const std::string locked = dir.MakeDir("locked");
  const std::string old = dir.Write("locked/keep.png", "old bytes");
  ::chmod(locked.c_str(), 0555);
  {
    test::AsOrdinaryUser user;
    if (!user.Active()) GTEST_SKIP() << "rights cannot be checked here";
    EXPECT_EQ(convert(old), ConvertStatus::WriteFailed);
    EXPECT_EQ(convert(dir.File("locked/new.png")), ConvertStatus::WriteFailed);
  }
  ::chmod(locked.c_str(), 0755);
  EXPECT_EQ(test::ReadFile(old), "old bytes");
}
